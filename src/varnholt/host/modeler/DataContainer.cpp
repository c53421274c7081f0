#include "varnholt/host/modeler/DataContainer.h"

#include "varnholt/base/reporting/QORTyxErrorContext.h"
#include "varnholt/base/support/QORStreamArea.h"
#include "varnholt/base/support/QORStreamDefinition.h"
#include "varnholt/base/support/SlotPool.h"
#include "varnholt/document/containers/ApplicativeContainers.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORTyxDocUpdateStampServices.h"
#include "varnholt/loading/services/ContainerLoading.h"
#include "varnholt/platform/collections/CORBAAny.h"
#include "varnholt/platform/storage/QORStorage.h"
#include "varnholt/platform/text/Utf8.h"
#include "varnholt/storage/properties/QORIProperty.h"
#include "varnholt/storage/properties/QORStorageProperty.h"
#include "varnholt/undo/recording/QORTyxSessionRecorder.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <utility>

VARNHOLT_DEFINE_POOLED(varnholt::host::DataContainer);

namespace varnholt::host {
namespace {

/// Version 2 gives each feature of a FeatureContainer its generation; a plain container reads both alike.
constexpr std::uint16_t kStreamVersion = 2;
constexpr const char* kPropertySet = "HostContainer";
constexpr const char* kUserIdProperty = "UserId";
constexpr const char* kSaveLoadCatalog = "QORDVSaveLoadError";

std::unordered_map<const QORMetaClass*, DataContainer::Maker>& Makers()
{
    static std::unordered_map<const QORMetaClass*, DataContainer::Maker> makers;
    return makers;
}

bool IsControl(char octet)
{
    const auto code = static_cast<unsigned char>(octet);
    return code < 0x20 || code == 0x7F;
}

/// Whether a container may have been given that user identifier, or a stored one is another that damage made. A user
/// identifier is a name; a program names a container after its late type, in any case of its letters, or otherwise,
/// but not after its late type with one octet changed into another than the same letter in the other case.
bool MayBeGiven(std::string_view userId, std::string_view lateType)
{
    if (!DataContainer::MayBeAName(userId))
        return false;
    if (userId.size() != lateType.size())
        return true;
    const auto folded = [](char octet) {
        return octet >= 'A' && octet <= 'Z' ? static_cast<char>(octet - 'A' + 'a') : octet;
    };
    std::size_t differing = 0;
    for (std::size_t i = 0; i < userId.size(); ++i)
        differing += folded(userId[i]) != folded(lateType[i]);
    return differing != 1;
}

/// A stored user identifier as a sentence can show it: an octet that is a control character, or no UTF-8, as \xNN.
QORUnicodeString Shown(std::string_view userId)
{
    std::string shown;
    const bool utf8 = IsValidUtf8(userId);
    for (const char octet : userId) {
        if (IsControl(octet) || (!utf8 && static_cast<unsigned char>(octet) >= 0x80)) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(octet));
            shown += escaped;
        } else {
            shown += octet;
        }
    }
    return QORUnicodeString(shown);
}

class ExchangeMementoFactory : public QORTyxUndoRedoMementoFactory {
public:
    ExchangeMementoFactory(const char* kind, DataContainer::PendingExchange& exchange)
        : QORTyxUndoRedoMementoFactory(TYX_MODIFYING | TYX_DIRTY)
        , m_kind(kind)
        , m_exchange(exchange)
    {
    }

    const char* GetType() const override { return m_kind; }
    [[nodiscard]] HRESULT BuildMemento(QORTyxUndoRedoMemento*& memento) const override
    {
        memento = m_exchange.Kept(GetAllFlags());
        return S_OK;
    }

private:
    const char* m_kind;
    DataContainer::PendingExchange& m_exchange;
};

}  // namespace

bool DataContainer::MayBeAName(std::string_view text)
{
    return IsValidUtf8(text) && std::ranges::none_of(text, IsControl);
}

/// What a save writes of the container's storage besides its data depends on nothing but these, the container's uuid
/// and its late type, which stays.
struct DataContainer::SavedProperties {
    QORRef<QORStorageProperty> property;
    QORUnicodeString userId;
    bool projectFlags = false;
    /// That of the data's stream, which the uuid gives.
    QORUnicodeString streamName;
};

DataContainer::DataContainer(std::string_view lateType)
    : Container(lateType)
{
}

DataContainer::~DataContainer() = default;

void DataContainer::DefineType(std::string_view lateType, Maker maker)
{
    Makers()[DefType(lateType, kType)] = maker;
}

QORRef<DataContainer> DataContainer::Make(std::string_view lateType, std::string_view superType)
{
    if (superType.empty())
        superType = kType;
    if (lateType.empty() || !QORObjectMetaType::IsAKindOf(superType, kType))
        return nullptr;
    const QORMetaClass* type = DefType(lateType, superType);
    if (!type->IsAKindOf(kType))
        return nullptr;

    for (; type; type = type->GetParent()) {
        if (const auto maker = Makers().find(type); maker != Makers().end())
            return maker->second(lateType);
    }
    return QORMakeRef<DataContainer>(lateType);
}

DataContainer* DataContainer::Create(QORDocument& document, const char* lateType, const QORUnicodeString& userId)
{
    // One that a later read would take for damaged is given to no container.
    if (!userId.IsEmpty() && !MayBeGiven(userId.View(), lateType))
        return nullptr;
    QORHandle<DataContainer> container;
    // A failure leaves no container, which the next lines take as none.
    static_cast<void>(QORCreateApplicativeContainer(container.Out(), &document, lateType, ClassId(), kType, userId));
    if (container) {
        container->Init(true);
        // The history's refusal is warned of, and the container stays.
        static_cast<void>(QORTyxPerformAfterContainerCreation(container.Get()));
    }
    return container.Get();
}

DataContainer* DataContainer::Open(QORDocument& document, const QORUnicodeString& userId)
{
    QORHandle<DataContainer> container;
    static_cast<void>(QORGetApplicativeContainer(container.Out(), &document, ClassId(), userId));  // checked below
    return container && SUCCEEDED(container->Load()) ? container.Get() : nullptr;
}

HRESULT DataContainer::SetData(QORBinary data)
{
    return Change(
        "Data", [self = ExchangedObject(*this), other = std::move(data)]() mutable { std::swap(self->m_data, other); });
}

HRESULT DataContainer::ExchangeMemento::Undo(QORTyxSessionUndoContext& context, TyxUndoRedoErrorId& error)
{
    if (!m_abandoned)
        Exchange();
    static_cast<void>(QORTyxUndoRedoMemento::Undo(context, error));  // for its undone mark; it answers E_NOTIMPL
    return S_OK;
}

HRESULT DataContainer::ExchangeMemento::Redo(QORTyxSessionUndoContext& context, TyxUndoRedoErrorId& error)
{
    if (!m_abandoned)
        Exchange();
    static_cast<void>(QORTyxUndoRedoMemento::Redo(context, error));  // for its redone mark; it answers E_NOTIMPL
    return S_OK;
}

DataContainer::ExchangeMemento* DataContainer::PendingExchange::Kept(std::uint8_t flags)
{
    if (!m_kept)
        m_kept = QORRef<ExchangeMemento>::Adopt(m_keep(m_callable, flags));
    m_kept->AddRef();
    return m_kept.Get();
}

void DataContainer::PendingExchange::operator()()
{
    if (!m_kept)
        return m_run(m_callable);
    // An exchange that throws leaves its state as it was, as that of a link does when memory runs out: its memento,
    // which stays in the command, has nothing to undo or redo.
    try {
        m_kept->Exchange();
    } catch (...) {
        m_kept->Abandon();
        throw;
    }
}

bool DataContainer::IsUndoable(QORDocument& document)
{
    if (m_undoable == Undoable::Unknown)
        m_undoable = IsObservedDocumentType(document) ? Undoable::Yes : Undoable::No;
    return m_undoable == Undoable::Yes;
}

HRESULT DataContainer::Change(const char* kind, PendingExchange exchange)
{
    if (IsNull())
        return E_FAIL;
    if (m_state != QORContainerLoadState::Loaded)
        QOR_RETURN_IF_FAILED(Load());

    // Catalogs and clipboard documents take no part in undo, and a recorder would refuse them.
    QORDocument* const document = GetDocument();
    if (document && !(QORSessionUndoRunning && IsUndoable(*document))) {
        // A document whose stamps are off is left as it is.
        static_cast<void>(QORTyxDocUpdateStampServices::TouchNonUndoableUpdateStamp(document));
    } else {
        QORTyxMementoId id;
        QOR_RETURN_IF_FAILED(QORTyxSessionRecorder::RecordThroughKept(*this, document, m_record,
                                                                      ExchangeMementoFactory(kind, exchange), id));
    }
    exchange();
    return S_OK;
}

HRESULT DataContainer::RefusalOfChanges()
{
    if (IsNull())
        return E_FAIL;
    // As Change decides: a document outside undo records nothing, and refuses nothing.
    QORDocument* const document = GetDocument();
    if (document && !(QORSessionUndoRunning && IsUndoable(*document)))
        return S_OK;
    return QORTyxSessionRecorder::RefusalOfEveryMemento(*this, m_record);
}

QORBaseUnknown_var DataContainer::GetRootContainer(const char* interfaceName)
{
    QORDocument* document = GetDocument();
    return document ? document->GetRootContainer(interfaceName) : nullptr;
}

HRESULT DataContainer::IsDirty()
{
    QORDocument* document = GetDocument();
    return YesOrNo(document && document->Dirty());
}

HRESULT DataContainer::GetClassID(IID& classId)
{
    classId = GetMetaObject()->GetClassId();
    return S_OK;
}

HRESULT DataContainer::LoadProperties(QORStorage* storage)
{
    const HRESULT result = ReadProperties(storage);
    // A user identifier that damage changed may still read, as one that no program asks for: the one that it asks for
    // must not be made anew in its place.
    const bool damaged = SUCCEEDED(result) && !MayBeGiven(GetUserId().View(), IsA());
    if (damaged)
        ReportDamagedUserId();
    if (FAILED(result) || damaged) {
        // Nobody can ask for it, and what its storage holds stays as it is until a save carries it over.
        m_unidentified = true;
        SetUserId({});
        QORDocument* const document = GetDocument();
        if (const QORHandle<CompoundContainer> compound = document ? document->GetCompoundContainer() : nullptr)
            compound->HoldUnreadable();
    }
    return result;
}

HRESULT DataContainer::ReadProperties(QORStorage* storage)
{
    const auto property = QORMakeRef<QORStorageProperty>();
    QORIProperty_var set;
    QOR_RETURN_IF_FAILED(property->Load(storage));
    QOR_RETURN_IF_FAILED(property->GetPropertySet(kPropertySet, set));

    const CORBAAny value = set->get_property_value(kUserIdProperty);
    const auto* userId = value.Get<QORUnicodeString>();
    if (!userId)
        return E_FAIL;
    SetUserId(*userId);
    return S_OK;
}

HRESULT DataContainer::SaveProperties(QORStorage& storage)
{
    // Until this save has written it, no property passes for what it writes.
    std::unique_ptr<SavedProperties> saved = std::move(m_saved);
    const bool projectFlags = ActiveFlags != 0;
    if (saved && saved->userId == GetUserId() && saved->projectFlags == projectFlags
        && saved->property->GetObjectUuid() == *GetUuid()) {
        QOR_RETURN_IF_FAILED(saved->property->Save(&storage));
        m_saved = std::move(saved);
        return S_OK;
    }

    const auto property = QORMakeRef<QORStorageProperty>();
    // A container without project flags is refused only the set for them.
    static_cast<void>(QORStorageProperty::CreateContBasicProperties(property, this));
    QORIProperty_var set;
    QOR_RETURN_IF_FAILED(property->CreatePropertySet(kPropertySet, set));
    set->define_property(kUserIdProperty, CORBAAny(GetUserId()));
    // A container saved a second time is likely to be saved again and again; one saved once keeps nothing.
    const bool keep = std::exchange(m_savedBefore, true);
    if (keep)
        property->KeepWrittenSets();
    QOR_RETURN_IF_FAILED(property->Save(&storage));
    if (keep)
        m_saved = std::make_unique<SavedProperties>(SavedProperties{
            property, GetUserId(), projectFlags, GetStreamName(this, QORContainerStreamVersion::Current)});
    return S_OK;
}

HRESULT DataContainer::Load(QORStorage* storage)
{
    // The switch of mode that this may start loads the container too. One that fails may have taken the document
    // back to its mode anew, without this container.
    if (!storage && m_state == QORContainerLoadState::NotLoaded && GetDocument())
        QOR_RETURN_IF_FAILED(QORTyxSwitchEngineHookBeforeContainerLoading(*this, *GetDocument()));
    if (m_state == QORContainerLoadState::Loaded)
        return S_FALSE;
    if (m_state == QORContainerLoadState::Denied)
        return E_ACCESSDENIED;
    if (m_unidentified)
        return E_FAIL;

    const HRESULT result = ReadFrom(storage);
    if (FAILED(result) && m_state != QORContainerLoadState::Failed)
        ReportUnreadable();
    m_state = SUCCEEDED(result) ? QORContainerLoadState::Loaded : QORContainerLoadState::Failed;
    QOR_RETURN_IF_FAILED(result);

    if (!QORTyxRegisterDeferredContainerInit(this))
        Init(false);
    return S_OK;
}

void DataContainer::ReportUnreadable()
{
    const QORDocument* const document = GetDocument();
    QORTyxErrorContext().LogTyxError(
        "ERR_TYX_0013", kSaveLoadCatalog, QORErrorType::Error,
        {.message = {GetUserId(), document ? document->StorageName() : QORUnicodeString()}});
}

void DataContainer::ReportDamagedUserId()
{
    const QORDocument* const document = GetDocument();
    QORTyxErrorContext().LogTyxError(
        "ERR_TYX_0015", kSaveLoadCatalog, QORErrorType::Error,
        {.message = {Shown(GetUserId().View()), document ? document->StorageName() : QORUnicodeString()}});
}

HRESULT DataContainer::ReadFrom(QORStorage* storage)
{
    QORStreamArea* found = nullptr;
    QOR_RETURN_IF_FAILED(storage ? QORTyxReadContainerStream(storage, this, found)
                                 : GetStreamFromContainer(this, found));
    if (!found)
        return E_FAIL;
    const std::unique_ptr<QORStreamArea> area(found);
    const std::unique_ptr<std::uint8_t[]> bytes(static_cast<std::uint8_t*>(area->Get()));

    QORStreamDefinition stream(bytes.get(), area->length());
    stream.ReadHeader();
    const std::uint16_t version = stream.GetStreamVersion();
    if (version < 1 || version > kStreamVersion)
        return E_FAIL;
    QOR_RETURN_IF_FAILED(Read(stream));
    // Bytes that the container did not read are not its own: its stream is damaged, or holds a kind of container
    // that this program does not know, and a save would write back only the part that was read.
    return stream.GetBytesLeft() == 0 ? S_OK : E_FAIL;
}

HRESULT DataContainer::Save(QORStorage* storage, bool /*sameAsLoad*/)
{
    QORStreamDefinition image;
    image.WriteHeader(kStreamVersion);
    QOR_RETURN_IF_FAILED(Write(image));
    QOR_RETURN_IF_FAILED(SaveProperties(*storage));

    QORStreamPtr stream;
    // What the save keeps of the storage keeps the name of the data's stream too.
    const QORUnicodeString name =
        m_saved ? QORUnicodeString() : GetStreamName(this, QORContainerStreamVersion::Current);
    QOR_RETURN_IF_FAILED(storage->OpenStream(m_saved ? m_saved->streamName : name, STGM_READWRITE, stream));
    return stream->Write(image.GetBuffer(), image.GetLength(), nullptr);
}

HRESULT DataContainer::Read(QORStreamDefinition& stream)
{
    if (stream.ReadBinary(m_data).GetBytesLeft() != 0)
        stream.FailRead();
    if (stream.Failed())
        m_data = {};
    return stream.GetResult();
}

HRESULT DataContainer::Write(QORStreamDefinition& stream)
{
    return stream.WriteBinary(m_data).GetResult();
}

}  // namespace varnholt::host
