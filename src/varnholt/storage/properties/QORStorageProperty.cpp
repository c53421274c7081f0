/*
 * Holds what identifies one stored object, its property sets and a handle to its link table, and
 * moves them to and from a storage. Load reads the record and then the sets; Save writes the
 * record, the link table and the sets, in that order. Two stores spare repeated work: record bytes
 * kept per thread by their fields, and the summary values of the last save. Sets that cannot be
 * read are held as raw bytes, which a save writes back as they were, and no set can be created
 * meanwhile.
 */
#include "varnholt/storage/properties/QORStorageProperty.h"

#include "varnholt/base/reporting/QORReporter.h"
#include "varnholt/base/settings/QORIQORBack.h"
#include "varnholt/base/settings/QORTyxKey.h"
#include "varnholt/document/containers/QORIContainer.h"
#include "varnholt/document/containers/QORIPersistStorage.h"
#include "varnholt/document/containers/QORIProjectFlag.h"
#include "varnholt/document/containers/QORIUuid.h"
#include "varnholt/document/identity/LeakTracking.h"
#include "varnholt/document/identity/QORDocIdServices.h"
#include "varnholt/document/identity/QORIDocEnvironment.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/session/GubTyxSession.h"
#include "varnholt/document/session/QORTyxDocumentTransaction.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/naming/link_table/QORIPointedSymbols.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/object/LifeCycleObject.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/storage/QORStorage.h"
#include "varnholt/platform/system/SoftwareLevel.h"
#include "varnholt/storage/properties/PropertyStreams.h"
#include "varnholt/storage/properties/QORTyxPropertyServices.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <typeinfo>
#include <vector>

using varnholt::PropertySetsStreamName;
using varnholt::StoragePropertyStreamName;

QOR_DEFINE_CLASS(QORStorageProperty);
QOR_ANSWERS(QORStorageProperty, QORIPersistStorage);
QOR_ANSWERS(QORStorageProperty, QORIStorageProperty);
QOR_ANSWERS(QORStorageProperty, LifeCycleObject);

int ActiveFlags = 1;

namespace {

constinit QORQuvMlkTracker tracker("QORStorageProperty");

/// A record and the fields that made it, which are all that it depends on.
struct KeptRecord {
    bool kept = false;
    bool older = false;
    std::uint8_t misses = 0;  ///< records of other fields that came to its place since it last served
    QORStorageType type = QORStorageType::Unset;
    QORUuid objectUuid = QORUuid::Null();
    QORUuid rootContainerUuid = QORUuid::Null();  ///< a document's alone
    QORUnicodeString objectType;
    QORUnicodeString objectUserId;
    std::vector<std::uint8_t> octets;
};

/// Records that this thread wrote, each in the place of its object uuid and type: a save writes those of the containers
/// of a document, of the document and of its file, which the next save of the unchanged document writes again. A record
/// keeps its place while it serves the saves that come there; a document of many more containers than places finds
/// some of them, and a record that no save wants any longer soon gives way to another.
struct KeptRecords {
    static constexpr std::size_t kPlaces = 64;
    static constexpr std::uint8_t kMissesBeforeReplacement = 8;

    // The type takes part so that objects of different types with the same uuid need not compete
    // for one place.
    static std::size_t PlaceOf(const QORUuid& uuid, QORStorageType type)
    {
        const QORUuid::Octets& octets = uuid.get();
        std::uint64_t first = 0;
        std::uint64_t second = 0;
        // Copied, since octets need not be aligned for a 64-bit read. The place depends on the
        // byte order of the machine, which does no harm, as the table is never stored.
        std::memcpy(&first, octets.data(), sizeof first);
        std::memcpy(&second, octets.data() + sizeof first, sizeof second);
        constexpr std::uint64_t kMixer = 0x9E3779B97F4A7C15;
        // The multiplication carries differences in low bits up to the high ones, and the shift
        // leaves the top six bits, a number from 0 to 63. If the three parts combine to 1 the
        // place is 39, if they combine to 2 it is 15.
        return static_cast<std::size_t>(((first ^ second ^ static_cast<std::uint64_t>(type)) * kMixer) >> 58);
    }

    std::array<KeptRecord, kPlaces> records;
};
// Ties the shift to the size of the table: with 32 places the same shift would reach past the end,
// with 128 half of them would stay unused.
static_assert(KeptRecords::kPlaces == std::size_t{1} << (64 - 58));

// One table for each thread, so that saves on several threads need no lock here.
thread_local KeptRecords t_keptRecords;

std::optional<std::int32_t> LastModificationOf(QORDocument& document)
{
    QORTyxDocumentTransaction* record = nullptr;
    // Checked below.
    static_cast<void>(
        GubTyxSession::GetSession()->GetTransactionMgr()->FindDocumentTransactionByIdentifierAndForDocument(
            GubTyxTransactionMgr::kZeroTransaction, &document, record));
    if (std::int64_t time = 0; record && SUCCEEDED(record->LastTimeModificationOfDocument(time)))
        return static_cast<std::int32_t>(time);
    // DefineSummary then leaves the document stamp in the summary as it is.
    return std::nullopt;
}

QORUnicodeString EnvironmentNameOf(QORDocument* document)
{
    QORRef<QORIDocEnvironment> environment;
    if (document)
        static_cast<void>(document->GetDocEnvironment(&environment.Out()));  // checked below
    // Without a document, or with one that names no environment, the file environment is recorded.
    return environment ? varnholt::LateTypeOf(*environment) : theQORTyxKey._FileEnv;
}

/// Whether the summary is noted by nothing but what a save records of itself: no release to save back to stamps it.
bool IsStampedByNothingElse()
{
    // With any other kind of property object, StampPropertySet may write values that SummaryValues
    // does not hold, so equal values would not prove an unchanged summary.
    return dynamic_cast<const QORTyxDefaultDwcProperty*>(QORTyxGetDwcProperty()) != nullptr;
}

}  // namespace

// Gathers the values without touching the summary, so that SaveProperties can compare them with
// those of the last save before it defines anything.
QORStorageProperty::SummaryValues QORStorageProperty::SummaryValuesOf(QORDocument* document)
{
    SummaryValues values;
    if (document)
        values.documentStamp = LastModificationOf(*document);
    values.environment = EnvironmentNameOf(document);
    values.buildLevel = QORUnicodeString(QORGetBuildLevel());
    const HRESULT result = QORTyxPropertyServices::ComputesLastSaveVersionPropertyValue(values.lastSaveVersion);
    QOR_ASSERT(SUCCEEDED(result));
    values.firstStreamed = document && !document->IsSaved();
    return values;
}

// The order of the definitions must stay the same from save to save, because a changed order of
// values counts as a change of the set.
void QORStorageProperty::DefineSummary(QORIProperty& summary, const SummaryValues& values)
{
    if (values.documentStamp)
        summary.define_property(theQORTyxKey._DocumentStamp, CORBAAny(*values.documentStamp));
    summary.define_property(theQORTyxKey._PDMPersistence, CORBAAny(values.environment));
    summary.define_property(theQORTyxKey._BuildLevel, CORBAAny(values.buildLevel));
    // E_NOTIMPL unless a release to save back to stamps it.
    static_cast<void>(QORTyxGetDwcProperty()->StampPropertySet(&summary));
    summary.define_property(theQORTyxKey._LastSaveVersion, CORBAAny(values.lastSaveVersion));
    // Left alone by the saves of a document that was saved before, so the version of the first
    // save stays in the summary.
    if (values.firstStreamed)
        summary.define_property("FirstStreamed", CORBAAny(values.lastSaveVersion));
}

QORStorageProperty::QORStorageProperty()
{
    tracker.ReportConstruction(this);
}

QORStorageProperty::~QORStorageProperty()
{
    tracker.ReportDestruction(this);
}

// Finds the property behind any object that stands for it. The marshalling extension, for one,
// passes itself and gets the property that it extends. Null comes back for objects of other
// classes.
QORStorageProperty* QORStorageProperty::Of(const QORBaseUnknown* object)
{
    if (!object)
        return nullptr;
    // The class is final: an object is one only as an object of this very class, which its type alone tells, at a
    // fraction of the cost of a cast.
    for (QORBaseUnknown* candidate :
         {const_cast<QORBaseUnknown*>(object), object->GetImpl(QORImplLevel::Answering), object->GetImpl()}) {
        // The test for null has to come first, since `typeid` of a dereferenced null pointer
        // throws.
        if (candidate && typeid(*candidate) == typeid(QORStorageProperty))
            return static_cast<QORStorageProperty*>(candidate);
    }
    return nullptr;
}

std::uint32_t QORStorageProperty::AddRef()
{
    return varnholt::TrackedAddRef(tracker, *this);
}

std::uint32_t QORStorageProperty::Release()
{
    return varnholt::TrackedRelease(tracker, *this);
}

HRESULT QORStorageProperty::Load(QORStorage* storage)
{
    // A second call after a success reads nothing. After a failure m_loaded stays false, and a new
    // call tries the record again.
    if (m_loaded)
        return S_OK;
    if (!storage)
        return E_FAIL;

    QORStreamPtr stream;
    HRESULT result = storage->OpenStream(StoragePropertyStreamName(), STGM_READ, stream);
    if (SUCCEEDED(result)) {
        result = LoadFromStream(stream.get());
        if (FAILED(result))
            ForgetRecord();
    }
    // The sets are read even when the record is missing or damaged. If both fail, the error of the
    // record is the answer; if only the sets fail, theirs is, and the property does not count as
    // loaded.
    if (const HRESULT sets = LoadProperties(storage); FAILED(sets) && SUCCEEDED(result))
        result = sets;
    m_loaded = SUCCEEDED(result);
    return result;
}

void QORStorageProperty::ForgetRecord()
{
    m_type = QORStorageType::Unset;
    m_objectType.Clear();
    m_objectUserId.Clear();
    m_objectUuid = QORUuid::Null();
    KeepRootContainerUuid(std::nullopt);
}

std::optional<QORUuid> QORStorageProperty::RootContainerUuid() const
{
    // A flag of its own tells whether there is a uuid, so a null uuid that was set stays distinct
    // from none at all.
    return m_hasRootContainerUuid ? std::optional(m_rootContainerUuid) : std::nullopt;
}

void QORStorageProperty::KeepRootContainerUuid(const std::optional<QORUuid>& uuid)
{
    m_hasRootContainerUuid = uuid.has_value();
    m_rootContainerUuid = uuid.value_or(QORUuid::Null());
}

HRESULT QORStorageProperty::LoadProperties(QORStorage* storage)
{
    const HRESULT result = m_propertySets.load(storage, QORPropertySet::LoadMode::Whole);
    // E_UNEXPECTED: they were read before, when the record could not be.
    if (FAILED(result) && result != E_UNEXPECTED && storage)
        KeepUnreadableSets(*storage);
    return result;
}

void QORStorageProperty::KeepUnreadableSets(QORStorage& storage)
{
    // What was read of them would pass for all there is, and a save would write the rest over.
    m_propertySets.purge();
    std::vector<std::uint8_t> bytes;
    if (QORStreamPtr stream; FAILED(storage.OpenStream(PropertySetsStreamName(), STGM_READ, stream))
                             || FAILED(varnholt::ReadPropertyStream(*stream, bytes)))
        bytes.clear();
    // Filled even when no byte could be read. An empty vector says that the stream is there but
    // unreadable, which SaveProperties treats differently from an optional without a value.
    m_unreadableSets = std::move(bytes);
}

// The first step that fails ends the save, and the parts after it stay in the storage as they
// were.
HRESULT QORStorageProperty::Save(QORStorage* storage, bool)
{
    if (!storage)
        return E_FAIL;

    QORStreamPtr stream;
    QOR_RETURN_IF_FAILED(storage->OpenStream(StoragePropertyStreamName(), STGM_READWRITE, stream));
    QOR_RETURN_IF_FAILED(SaveRecord(*stream));
    stream.reset();

    // Null for a file, a container or a removed property, which have no link table to write.
    if (QORDocumentProperty* linkTable = GetDocumentProperty())
        QOR_RETURN_IF_FAILED(
            linkTable->Marshalling(QORComponentId_Null, *storage, linkTable->GetMarshallingParameters()));
    return SaveProperties(storage);
}

bool QORStorageProperty::WritesOlderRecord()
{
    return QORTyxGetDwcProperty()->NeedsOlderRecord({}) == S_OK;
}

// A document's object type should equal its user id in plain form. A mismatch is only reported;
// the save goes on and writes the fields as they are.
void QORStorageProperty::ReportContradictoryHeader() const
{
    if (m_objectType == GetPlainObjectUserId())
        return;
    const QORUnicodeString name = m_document ? m_document->DisplayName() : QORUnicodeString();
    QORTyxReportLoadError("InvalidStreamHeader", {name, m_objectType, m_objectUserId}, true);
}

HRESULT QORStorageProperty::SaveRecord(QORStream& stream)
{
    static constexpr QORUuid kNoUuid = QORUuid::Null();
    const bool isDocument = m_type == QORStorageType::Document;
    // Other types never write this uuid, so the null uuid takes its place in the comparison.
    // Otherwise a leftover value could keep equal records from matching.
    const QORUuid& rootContainerUuid = isDocument ? m_rootContainerUuid : kNoUuid;
    // A place can hold the record of another object, so the fields are compared in full below
    // before its octets are used.
    KeptRecord& record = t_keptRecords.records[KeptRecords::PlaceOf(m_objectUuid, m_type)];
    const bool sameFields = record.kept && record.objectUuid == m_objectUuid && record.type == m_type
                            && record.rootContainerUuid == rootContainerUuid && record.objectType == m_objectType
                            && record.objectUserId == m_objectUserId;
    if (sameFields && record.older == WritesOlderRecord()) {
        record.misses = 0;
        // The kept octets bypass MarshalCurrentFormat, which would have made this report, so it is
        // repeated here.
        if (isDocument && !record.older)  // as the marshalling of the record does
            ReportContradictoryHeader();
        return WriteRecord(stream, record.octets);
    }
    // Another record holds the place. Starting from 0, seven misses in a row are written straight
    // to the stream, and the eighth takes the place over. With equal fields and only the layout
    // different, the record is replaced at once.
    if (record.kept && !sameFields && ++record.misses < KeptRecords::kMissesBeforeReplacement)
        return SaveInStream(&stream);

    // Nothing passes for the record while it is made and its fields are taken, which may run out of memory.
    record.kept = false;
    // The marshalling asks for the layout itself. Asking before and after it makes sure that the
    // flag kept with the octets describes them; if the two answers differ, the stream is written
    // but nothing is kept.
    const bool older = WritesOlderRecord();
    const HRESULT result = SaveInStream(stream, record.octets);
    if (FAILED(result) || older != WritesOlderRecord())
        return result;
    record.older = older;
    record.misses = 0;
    record.type = m_type;
    record.objectUuid = m_objectUuid;
    record.rootContainerUuid = rootContainerUuid;
    record.objectType = m_objectType;
    record.objectUserId = m_objectUserId;
    // Set last, when all copies are made, since copying a string may throw and would otherwise
    // leave new octets beside old fields.
    record.kept = true;
    return result;
}

HRESULT QORStorageProperty::SaveProperties(QORStorage* storage)
{
    if (!storage)
        return E_NOTIMPL;
    if (m_unreadableSets) {
        // A stream that could not be read at all is left as the storage holds it.
        return m_unreadableSets->empty()
                   ? S_OK
                   : varnholt::WritePropertyStream(*storage, PropertySetsStreamName(), *m_unreadableSets);
    }
    // SaveRemovals touches the storage only if a set was removed before, so a property that never
    // had sets writes no stream for them.
    if (m_propertySets.isEmpty() != 0)
        return m_propertySets.SaveRemovals(*storage);

    // The link table leads to the document whose values are recorded. Without it, or without a
    // summary set, the sets are saved as they stand, further down.
    if (QORIProperty_var summary;
        m_linkTable && m_propertySets.locate(theQORTyxKey._SummaryInformation, summary) == S_OK) {
        // Every save records itself in the summary. Defined again in the same order, the same values leave the sets
        // as the last save wrote them, where nothing changed them since: they are written as they were.
        SummaryValues values = SummaryValuesOf(m_linkTable->GetDocument());
        // The definitions are skipped only if an earlier save recorded the same values, no set
        // changed since and nothing else stamps the summary. If any of these does not hold, the
        // values are defined again.
        if (!m_kept || m_kept->writtenSummary != values || !m_propertySets.IsAsLastWritten()
            || !IsStampedByNothingElse())
            DefineSummary(*summary, values);
        // SetFileVersion shares this block. A new one is made only when there is none, as
        // replacing it would lose the file version.
        if (!m_kept)
            m_kept = std::make_unique<Kept>();
        m_kept->writtenSummary = std::move(values);
        return m_propertySets.save(storage, true);
    }
    return m_propertySets.save(storage, m_keepsWrittenSets);
}

QORUnicodeString QORStorageProperty::GetPlainObjectUserId() const
{
    QORUnicodeString userId = m_objectUserId;
    userId.ReplaceSubString("_1", "");
    return userId;
}

HRESULT QORStorageProperty::GetRootContainerUuid(QORUuid& uuid) const
{
    // A document whose root container is not known fails as well, and `uuid` stays untouched.
    if (m_type != QORStorageType::Document || !m_hasRootContainerUuid)
        return E_FAIL;
    uuid = m_rootContainerUuid;
    return S_OK;
}

HRESULT QORStorageProperty::SetRootContainerUuid(const QORUuid& uuid)
{
    if (m_type != QORStorageType::Document)
        return E_FAIL;
    KeepRootContainerUuid(uuid);
    return S_OK;
}

int QORStorageProperty::GetStorageTypeInInt() const
{
    // A type outside the range from File to SubDocument, such as Unset, is given as 0.
    return m_type >= QORStorageType::File && m_type <= QORStorageType::SubDocument ? static_cast<int>(m_type) : 0;
}

// Takes any number, as it may come from a stored record: one in the range from File to SubDocument
// is that type, -1 is Unset, and every other number is taken for a document.
void QORStorageProperty::SetStorageTypeAsInt(int type)
{
    constexpr int kStoredUnset = -1;
    if (type >= static_cast<int>(QORStorageType::File) && type <= static_cast<int>(QORStorageType::SubDocument))
        m_type = static_cast<QORStorageType>(type);
    else
        m_type = type == kStoredUnset ? QORStorageType::Unset : QORStorageType::Document;
}

bool QORStorageProperty::CarriesLinkTable() const
{
    return !m_removed && (m_type == QORStorageType::Document || m_type == QORStorageType::SubDocument);
}

QORDocumentProperty* QORStorageProperty::FindDocumentProperty() const
{
    return CarriesLinkTable() ? m_linkTable.Get() : nullptr;
}

QORDocumentProperty* QORStorageProperty::GetDocumentProperty() const
{
    // A document or subdocument that is not removed must have its link table by the time this is
    // called. The overload below makes no such demand and answers E_FAIL instead.
    QOR_ASSERT(m_linkTable || !CarriesLinkTable());
    return FindDocumentProperty();
}

HRESULT QORStorageProperty::GetDocumentProperty(QORIPointedSymbols_var& linkTable) const
{
    linkTable = FindDocumentProperty();
    return linkTable ? S_OK : E_FAIL;
}

void QORStorageProperty::SetDocumentProperty(QORDocumentProperty* linkTable)
{
    // Null is ignored, so a link table can be replaced here but not taken away; `remove` does
    // that.
    if (linkTable)
        m_linkTable = linkTable;
}

void QORStorageProperty::SetAssociatedData(QORDocument* document)
{
    m_document = document && !document->IsNull() ? document : nullptr;
    // SetDocumentProperty has to come first, with a link table of this same document.
    QOR_ASSERT(!m_document || (m_linkTable && m_linkTable->GetDocument() == m_document));
}

HRESULT QORStorageProperty::CreatePropertySet(const QORUnicodeString& name, QORIProperty_var& set)
{
    // While unreadable sets are kept, a save writes their raw bytes and not the collection, so a
    // new set would be lost without notice.
    set = m_unreadableSets ? nullptr : m_propertySets.create(name);
    return set ? S_OK : E_FAIL;
}

HRESULT QORStorageProperty::GetPropertySet(const QORUnicodeString& name, QORIProperty_var& set)
{
    // The collection answers S_FALSE for an unknown name, which passes for a success. Callers of
    // this class get E_FAIL, so a test with FAILED is enough.
    return m_propertySets.locate(name, set) == S_OK ? S_OK : E_FAIL;
}

HRESULT QORStorageProperty::RemovePropertySet(const QORUnicodeString& name)
{
    return m_propertySets.remove(name) == S_OK ? S_OK : E_FAIL;
}

HRESULT QORStorageProperty::ListPropertySets(QORListValQORUnicodeString& names, QORListValQORBaseUnknown_var& sets)
{
    return m_propertySets.list_properties(names, sets);
}

void QORStorageProperty::CreateDocBasicProperties()
{
    if (m_unreadableSets)
        return;
    // An existing summary stays as it is, since `create` adds nothing for a name that is taken.
    m_propertySets.create(theQORTyxKey._SummaryInformation);
    // The handle is empty when a preview exists already, so its thumbnail is not overwritten.
    if (const QORIProperty_var preview = m_propertySets.create(theQORTyxKey._Preview)) {
        preview->define_property(theQORTyxKey._ThumbnailFormat, CORBAAny(CORBAAny::Type::UShort));
        preview->define_property(theQORTyxKey._Thumbnail, CORBAAny(CORBAAny::Type::Octets));
    }
}

HRESULT QORStorageProperty::CreateContBasicProperties(const QORIStorageProperty_var& property,
                                                      const QORIContainer_var& container)
{
    auto* described = Of(property.Get());
    if (!described || !container)
        return E_FAIL;
    // Type and names, and further down the uuid, stay set even if a later step answers E_FAIL.
    described->m_type = QORStorageType::Container;
    described->m_objectType = described->m_objectUserId = container->GetImpl()->IsA();

    const QORIUuid_var identity = container;
    if (!identity || !identity->GetUuid())
        return E_FAIL;
    described->m_objectUuid = *identity->GetUuid();

    QORIProperty_var flags;
    // The set is created last in this chain, so a container without project flags gets no empty
    // one. E_FAIL from here does not mean that the container is undescribed: its type, names and
    // uuid are complete by now.
    if (ActiveFlags == 0 || !QORIProjectFlag_var(container)
        || FAILED(described->CreatePropertySet(theQORTyxKey._ProjectFlagsSet, flags)))
        return E_FAIL;
    flags->define_property(theQORTyxKey._ProjectFlags, CORBAAny(CORBAAny::Type::Flags));
    return S_OK;
}

std::optional<varnholt::FileStamp> QORStorageProperty::GetFileVersion() const
{
    return m_kept && m_kept->fileVersion ? std::optional(m_kept->fileVersion->stamp) : std::nullopt;
}

const QORUnicodeString& QORStorageProperty::GetVersionedFile() const
{
    // Lives as long as the program, so that the reference given back stays valid when there is no
    // file.
    static const QORUnicodeString none;
    return m_kept && m_kept->fileVersion ? m_kept->fileVersion->file : none;
}

void QORStorageProperty::SetFileVersion(const std::optional<varnholt::FileStamp>& version, const QORUnicodeString& file)
{
    // Only the version goes. The block stays, because it also holds the summary values of the last
    // save.
    if (!version) {
        if (m_kept)
            m_kept->fileVersion.reset();
        return;
    }
    if (!m_kept)  // a document saved again keeps its block
        m_kept = std::make_unique<Kept>();
    if (m_kept->fileVersion && m_kept->fileVersion->file == file)  // as after a save in place, with no copy of the path
        m_kept->fileVersion->stamp = *version;
    else
        m_kept->fileVersion = FileVersion{*version, file};
}

// The copy shares the link table and takes the fields of the record, but no property sets,
// document, unreadable bytes or kept values. As m_loaded is copied too, Load on the copy of a
// loaded property answers S_OK without reading its sets.
QORRef<QORStorageProperty> QORStorageProperty::Duplicate() const
{
    auto copy = QORMakeRef<QORStorageProperty>();
    copy->m_type = m_type;
    copy->m_removed = m_removed;
    copy->m_loaded = m_loaded;
    copy->m_objectType = m_objectType;
    copy->m_objectUserId = m_objectUserId;
    copy->m_objectUuid = m_objectUuid;
    copy->m_hasRootContainerUuid = m_hasRootContainerUuid;
    copy->m_rootContainerUuid = m_rootContainerUuid;
    copy->m_linkTable = m_linkTable;
    return copy;
}

// Lets go of the document, the link table and all sets, including unreadable ones, but keeps the
// type and the names. A second call does nothing.
void QORStorageProperty::remove(int)
{
    if (m_removed)
        return;
    // From here on CarriesLinkTable is false, so GetDocumentProperty gives null without its
    // assertion failing over the released link table.
    m_removed = true;
    m_loaded = false;
    m_document = nullptr;
    m_linkTable.Reset();
    KeepRootContainerUuid(std::nullopt);
    m_propertySets.purge();
    m_unreadableSets.reset();
}
