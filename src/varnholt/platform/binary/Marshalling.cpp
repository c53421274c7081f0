/*
 * Writes graphs of objects into a numbered archive and rebuilds them from it. A value starts with
 * a tag byte: null, object, back reference or text. An object is stored in full where it is first
 * met and takes the next index in the archive's records; later meetings store just that index,
 * which lets shared and cyclic references survive. QORMarshalReference picks how an object is
 * written, and UnmarshalReference peeks at the class name to pick a reader. Records nest, so begin
 * and end calls must pair. Failures are kept on the archive's byte stream, which callers test
 * after a chain of calls.
 */
#include "varnholt/platform/binary/Marshalling.h"

#include "varnholt/platform/binary/MarshalArchive.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/object/Instantiation.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

using varnholt::MarshalArchive;

namespace {

/// The byte with which a value begins, or a record ends.
enum class Tag : std::uint8_t { Null = 0, Object = 1, BackReference = 2, Text = 3, End = 0xFF };

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
// Writer and reader share this limit on open records: with 64 open, a 65th is refused, which
// bounds the recursion through nested objects.
constexpr int kMaximumDepth = 64;
constexpr std::size_t kLongestClassName = 255;
constexpr std::string_view kPlainTextClass = "QORString";
constexpr std::string_view kUnicodeTextClass = "QORUnicodeString";

/// What stands before the body of a value.
struct ValueHead {
    Tag tag = Tag::Null;
    std::string className;
    // Set for a back reference, null for the other tags.
    QORRef<QORBaseUnknown> knownObject;
};

QORWQuvBinaryStream& WriteTag(MarshalArchive& archive, Tag tag)
{
    return archive.bytes.WriteByte(static_cast<std::uint8_t>(tag));
}

Tag ReadTag(MarshalArchive& archive)
{
    std::uint8_t tag = 0;
    archive.bytes.ReadByte(tag);
    // The enum has a fixed underlying type, so a byte that names no tag is still a legal Tag
    // value; ReadHead rejects it because no case matches.
    return static_cast<Tag>(tag);
}

bool IsTextClass(std::string_view className)
{
    return className == kPlainTextClass || className == kUnicodeTextClass;
}

[[nodiscard]] bool ReadClassName(MarshalArchive& archive, std::string& className)
{
    archive.bytes.ReadCounted(className);
    // The null name is refused because callers recognise a null reference by that name alone: a
    // record that carried it would be taken for one.
    return !className.empty() && className.size() <= kLongestClassName && className != kQORNullPointerName
           && className.find('\0') == std::string::npos;
}

[[nodiscard]] bool ReadBackReference(MarshalArchive& archive, ValueHead& head)
{
    std::uint32_t identity = 0;
    archive.bytes.ReadUInt(identity);
    // An index is good once its record has been begun: with two records, 0 and 1 pass and 2 fails.
    if (identity >= archive.records.size())
        return false;
    head.className = archive.records[identity].className;
    head.knownObject = archive.records[identity].object;
    // A record whose reader has not registered its object yet has nothing to give, so a reference
    // back to it is a failed read.
    return static_cast<bool>(head.knownObject);
}

std::optional<ValueHead> ReadHead(MarshalArchive& archive)
{
    ValueHead head;
    head.tag = ReadTag(archive);
    bool valid = false;
    switch (head.tag) {
    case Tag::Null:
        head.className = kQORNullPointerName;
        valid = true;
        break;
    case Tag::Object:
    case Tag::Text:
        // Tag and class name must agree: a text tag with "Point" fails, and so does an object tag
        // with "QORString".
        valid = ReadClassName(archive, head.className) && IsTextClass(head.className) == (head.tag == Tag::Text);
        break;
    case Tag::BackReference:
        valid = ReadBackReference(archive, head);
        break;
    case Tag::End:
        break;
    }
    if (!valid)
        archive.bytes.FailRead();
    // The stream is tested even when the head looked valid: a tag that could not be read may still
    // be 0, which is Null and would otherwise pass.
    return archive.bytes.Failed() ? std::nullopt : std::optional(std::move(head));
}

/// Reads the head of the next value, which must be a text.
QORWQuvBinaryStream* BeginText(int number)
{
    MarshalArchive* archive = MarshalArchive::FindReading(number);
    if (!archive)
        return nullptr;
    // An unreadable head has already failed the stream, so the caller's next read reports it. Null
    // references and back references are refused here too.
    if (const std::optional<ValueHead> head = ReadHead(*archive); head && head->tag != Tag::Text)
        archive->bytes.FailRead();
    return &archive->bytes;
}

void StoreSerializable(QORBaseUnknown& object, QORSerialize& serializer, MarshalArchive& archive, int number)
{
    if (!QORMakeMarshalIdent(number, object.GetImpl()->IsA(), &object))
        return;
    QORMarshal stream(QORMarshalMode::Write, number);
    // A failed Store is noted on the archive, and the record is still ended below, so that depth
    // returns to its former value.
    if (const HRESULT result = serializer.Store(stream); FAILED(result))
        archive.bytes.FailWrite(result);
    QORMakeMarshalEnd(number);
}

template <class Interface>
QORHandle<Interface> FindByClassName(const std::string& className)
{
    return QORQueryLateType(className, Interface::ClassId());
}

enum class Outcome { Read, Failed, NoMarshaller };

Outcome UnmarshalObject(int archive, const std::string& className, QORRef<QORBaseUnknown>& object)
{
    // The marshaller goes before the creator, just as QORMarshalReference prefers
    // QORMarshallableCorba to QORSerialize when it writes.
    if (const QORMarshallableCorba_var marshaller = varnholt::FindMarshaller(className))
        object = QORUnmarshalCallAg(*marshaller, archive);
    else if (const QORCreateCorba_var creator = FindByClassName<QORCreateCorba>(className))
        object = QORUnmarshalCreateAg(*creator, archive);
    else
        return Outcome::NoMarshaller;
    return object ? Outcome::Read : Outcome::Failed;
}

}  // namespace

int QORMakeMarshalIdent(int number, std::string_view className, QORBaseUnknown* object)
{
    MarshalArchive* archive = MarshalArchive::FindWriting(number);
    if (!archive || archive->bytes.Failed())
        return 0;
    if (!object || archive->depth == kMaximumDepth) {
        archive->bytes.FailWrite(E_INVALIDARG);
        return 0;
    }

    // Identity goes by the implementation, so pointers that lead to the same one share a single
    // record.
    QORBaseUnknown* implementation = object->GetImpl();
    // The index is fixed before any field is written, which is what ends a cycle. If A holds B and
    // B refers to A, A gets 0, B gets 1, and the reference inside B becomes a back reference to 0.
    const auto [record, isNew] = archive->recordOfObject.try_emplace(implementation, archive->records.size());
    if (!isNew) {
        WriteTag(*archive, Tag::BackReference).WriteUInt(record->second);
        return 0;
    }
    // The reference held here keeps the object alive while the archive is open. Otherwise its
    // address could be reused by another object, which the map would mistake for this one.
    archive->records.push_back({std::string(className), QORRef<QORBaseUnknown>(implementation)});
    ++archive->depth;
    WriteTag(*archive, Tag::Object).WriteCounted(className);
    return 1;
}

// Call this only after QORMakeMarshalIdent returned 1. After a 0 no record was opened, and depth
// would drop once too often.
void QORMakeMarshalEnd(int number)
{
    if (MarshalArchive* archive = MarshalArchive::FindWriting(number)) {
        --archive->depth;
        WriteTag(*archive, Tag::End);
    }
}

int QORMarshalAggregate(const QORUnicodeString& text, int number)
{
    MarshalArchive* archive = MarshalArchive::FindWriting(number);
    return archive && !WriteTag(*archive, Tag::Text).WriteCounted(kUnicodeTextClass).WriteString(text).Failed();
}

int QORMarshalReference(QORBaseUnknown* object, int number)
{
    MarshalArchive* archive = MarshalArchive::FindWriting(number);
    if (!archive)
        return 0;

    if (!object) {
        WriteTag(*archive, Tag::Null);
    } else if (const QORMarshallableCorba_var marshaller(object); marshaller) {
        // The marshaller frames its own record through QORMakeMarshalIdent and QORMakeMarshalEnd,
        // so no tag is written here.
        if (const HRESULT result = marshaller->Marshal(number); FAILED(result))
            archive->bytes.FailWrite(result);
    } else if (const QORSerialize_var serializer(object); serializer) {
        StoreSerializable(*object, *serializer, *archive, number);
    } else {
        archive->bytes.FailWrite(E_NOINTERFACE);
    }
    return !archive->bytes.Failed();
}

// Can be called twice: for a top object of class "Point" a call without `name` sets nameLength to
// 5, and a second call with room for 5 copies the characters without a terminator.
int ImportMarshalBuffer(int number, int& nameLength, char* name)
{
    MarshalArchive* archive = MarshalArchive::FindReading(number);
    std::string className;
    if (!archive || !archive->SeekFirstValue() || QORUnmarshalGetClassName(number, className) != kSuccess)
        return kFailure;

    if (name) {
        // std::cmp_less compares by value, so a negative length counts as too small instead of
        // turning into a huge unsigned number. nameLength keeps its value on this failure.
        if (std::cmp_less(nameLength, className.size()))
            return kFailure;
        std::ranges::copy(className, name);
    }
    nameLength = static_cast<int>(className.size());
    return kSuccess;
}

int QORUnmarshalGetClassName(int number, std::string& className)
{
    className.clear();
    MarshalArchive* archive = MarshalArchive::FindReading(number);
    if (!archive)
        return kFailure;

    const std::uint64_t start = archive->bytes.GetCurrentPosition();
    std::optional<ValueHead> head = ReadHead(*archive);
    if (!head)
        return kFailure;
    // The reader of the value takes the head itself, so the position returns to it. A null
    // reference is nothing but its tag and stays consumed. For a back reference the name comes
    // from the earlier record, which leads the caller to a reader whose QORCreateBegin then gives
    // the known object.
    if (head->tag != Tag::Null)
        archive->bytes.AbsoluteSeek(start);
    className = std::move(head->className);
    return kSuccess;
}

QORRef<QORBaseUnknown> QORCreateBegin(int number, int& identity, QORBaseUnknown* object)
{
    // A null result has two meanings: with -1 here the call failed, with an index a new record was
    // begun.
    identity = -1;
    MarshalArchive* archive = MarshalArchive::FindReading(number);
    std::optional<ValueHead> head = archive ? ReadHead(*archive) : std::nullopt;
    if (!head)
        return {};
    if (head->tag == Tag::BackReference)
        return head->knownObject;
    if (head->tag != Tag::Object || archive->depth == kMaximumDepth) {
        archive->bytes.FailRead();
        return {};
    }

    ++archive->depth;
    identity = static_cast<int>(archive->records.size());
    // The record is added before its fields are read, so that nested records get the same indices
    // as on writing. Given a null object, it cannot be referred to until CreateUnmarshalIdent
    // fills it in.
    archive->records.push_back({std::move(head->className), QORRef<QORBaseUnknown>(object)});
    return {};
}

void CreateUnmarshalIdent(int number, int identity, QORBaseUnknown* object)
{
    MarshalArchive* archive = MarshalArchive::FindReading(number);
    // The -1 that QORCreateBegin leaves when it begins no record is ignored here.
    if (archive && identity >= 0 && std::cmp_less(identity, archive->records.size()))
        archive->records[identity].object = QORRef<QORBaseUnknown>(object);
}

int QORMakeUnmarshalEnd(int number)
{
    MarshalArchive* archive = MarshalArchive::FindReading(number);
    if (!archive)
        return kFailure;
    // A reader that took too few or too many bytes usually shows up here, because the next byte is
    // then not the End tag. A depth of 0 means that no record is open to be ended.
    if (ReadTag(*archive) != Tag::End || archive->depth == 0)
        archive->bytes.FailRead();
    if (archive->bytes.Failed())
        return kFailure;
    --archive->depth;
    return kSuccess;
}

QORRef<QORBaseUnknown> QORUnmarshalCallAg(QORMarshallableCorba& marshaller, int number)
{
    QORRef<QORBaseUnknown> object = marshaller.Unmarshal(number, nullptr);
    // A reader that gave up has left the position inside its record.
    if (MarshalArchive* archive = MarshalArchive::FindReading(number); archive && !object)
        archive->bytes.FailRead();
    return object;
}

QORRef<QORBaseUnknown> QORUnmarshalCreateAg(QORCreateCorba& creator, int number)
{
    int identity = 0;
    if (QORRef<QORBaseUnknown> known = QORCreateBegin(number, identity, nullptr))
        return known;
    QORMarshal stream(QORMarshalMode::Read, number);
    // Null from QORCreateBegin stands for a new record or a failure; the state of the stream tells
    // which.
    if (stream.Failed())
        return {};

    QORRef<QORBaseUnknown> object = creator.Create();
    // Registered before Load, because the fields may refer back to the object itself.
    CreateUnmarshalIdent(number, identity, object.Get());
    const QORSerialize_var serializer(object.Get());
    if (!serializer || FAILED(serializer->Load(stream)))
        MarshalArchive::Find(number)->bytes.FailRead();
    // A failed Load also ends here, since QORMakeUnmarshalEnd tests the stream; the partly filled
    // object is not returned.
    return QORMakeUnmarshalEnd(number) == kSuccess ? object : QORRef<QORBaseUnknown>();
}

int QORStringUnmarshalling(int archive, std::string& text)
{
    QORWQuvBinaryStream* bytes = BeginText(archive);
    return !bytes || bytes->ReadCounted(text).Failed() ? kFailure : kSuccess;
}

int QORUnicodeStringUnmarshalling(int archive, QORUnicodeString& text)
{
    QORWQuvBinaryStream* bytes = BeginText(archive);
    return !bytes || bytes->ReadString(text).Failed() ? kFailure : kSuccess;
}

void QORSysMshLogUnmarshalError(std::string_view what, std::string_view className, int number)
{
    const MarshalArchive* archive = MarshalArchive::Find(number);
    // For a class without a reader this is the start of its value, because
    // QORUnmarshalGetClassName moved back there.
    const std::uint64_t position = archive ? archive->bytes.GetCurrentPosition() : 0;
    QORSysLogError("Unmarshal error in " + std::string(className) + " at byte " + std::to_string(position) + ": "
                   + std::string(what));
}

namespace varnholt {

QORMarshallableCorba_var FindMarshaller(const std::string& className)
{
    return FindByClassName<QORMarshallableCorba>(className);
}

bool UnmarshalReference(int archive, std::string_view owner, QORRef<QORBaseUnknown>& object)
{
    object = {};
    std::string className;
    if (QORUnmarshalGetClassName(archive, className) != kSuccess) {
        QORSysMshLogUnmarshalError("reference", owner, archive);
        return false;
    }
    if (className == kQORNullPointerName)
        return true;
    // The text is read to get past it and then dropped, so `object` stays null.
    if (std::string text; IsTextClass(className))
        return QORStringUnmarshalling(archive, text) == kSuccess;

    const Outcome outcome = UnmarshalObject(archive, className, object);
    // A record stores no length, so one whose class has no reader cannot be skipped, and the
    // caller has to stop.
    if (outcome == Outcome::NoMarshaller) {
        QORSysLogError("UnmarshalReference NULL Unmarshal Pointer\nUnmarshalReference Unknown Interface: "
                       + std::string(owner));
        QORSysMshLogUnmarshalError("Unmarshaling interface not found", className, archive);
    }
    return outcome == Outcome::Read;
}

bool UnmarshalAggregate(int archive, std::string_view owner, QORUnicodeString& text)
{
    text = QORUnicodeString();
    std::string className;
    // The result tells only of a class without a reader. An unreadable head is logged and leaves
    // the text empty.
    if (QORUnmarshalGetClassName(archive, className) != kSuccess) {
        QORSysMshLogUnmarshalError("aggregate", owner, archive);
        return true;
    }
    if (className == kQORNullPointerName)
        return true;
    if (IsTextClass(className)) {
        QORUnicodeStringUnmarshalling(archive, text);
        return true;
    }

    QORRef<QORBaseUnknown> other;
    // An object in the place of a text is read and dropped, which brings the position to the value
    // after it.
    if (UnmarshalObject(archive, className, other) != Outcome::NoMarshaller)
        return true;
    QORSysLogError("UnmarshalAggregate DL_uuname_class:" + className
                   + "\nUnmarshalAggregateNULL pointer\nUnknown Unmarshalling Interface: " + std::string(owner));
    QORSysMshLogUnmarshalError("Unmarshalling interface not found", className, archive);
    return false;
}

}  // namespace varnholt
