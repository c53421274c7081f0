#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"

#include "varnholt/base/diagnostics/QORTyxXmlTraces.h"
#include "varnholt/base/reporting/QORTyxErrorContext.h"
#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/base/settings/QORTyxVariables.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/identity/QORPLMDocEnvToolBox.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/exchange/import_export/QORTyxImportExportParameters.h"
#include "varnholt/platform/cache/QORRuzBepAccess.h"
#include "varnholt/platform/cache/QORRuzBepUrlUsageCtx.h"
#include "varnholt/platform/cache/QORRuzExposedCacheServices.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/system/QORQuvMlkTracker.h"
#include "varnholt/streams/loading_modes/QORTyxSLDictionary.h"

using SD = QORTyxStreamDescriptorObjectImpl;

QOR_DEFINE_CLASS(QORTyxStreamDescriptorObjectImpl);

namespace {

constinit QORQuvMlkTracker tracker("QORTyxStreamDescriptorObjectImpl");

std::uint32_t NextSerialNumber()
{
    static std::uint32_t last = 0;
    return ++last;
}

void TraceInitialStamps(SD& descriptor)
{
    if (!QORTyxXmlTraces::IsActive() || !QORTyxXmlTraces::IsAliasRequested("SD_SYNCHRO_STAMPS"))
        return;
    QORTyxXmlTraces::GetTyxXmlTracer("SynchroStamp", varnholt::trace::kInfo, SDMessage(&descriptor))
        << "SDObjectImpl CTOR/ SynchroStamp  " << descriptor.GetSynchroStamp() << EndXmlMessage;
    QORTyxXmlTraces::GetTyxXmlTracer("SynchroStamp", varnholt::trace::kInfo, SDMessage(&descriptor))
        << "SDObjectImpl CTOR/ WatermarkStamp  " << descriptor.GetWatermarkStamp() << EndXmlMessage;
}

bool IsWrittenByItsDocument(const QORTyxLoadableDataUniqueKey& key)
{
    return key.GetFormat() == QORTyxStreamDescriptorFormat_Authoring ? key.GetRole() != tyx_cst().WebFormat
                                                                     : key.GetRole() == tyx_cst().Archive;
}

}  // namespace

QORTyxStreamDescriptorTmpData::QORTyxStreamDescriptorTmpData() = default;
QORTyxStreamDescriptorTmpData::~QORTyxStreamDescriptorTmpData() = default;

SD::QORTyxStreamDescriptorObjectImpl(const QORComponentId& component,
                                     const QORTyxStreamDescriptorDefinitionQualifiers& qualifiers,
                                     QORTyxStreamDescriptorDefinition& definition,
                                     const QORTyxStreamDescriptorObjectQualifiers& objectQualifiers)
    : m_component(component)
    , m_indexUrl(objectQualifiers.GetURL())
    , m_stamps(QORTyxSDModificationStatus::All(objectQualifiers.GetWatermarkStamp()))
    , m_synchroStamp(objectQualifiers.GetSynchroStamp())
    , m_storedSynchroStamp(objectQualifiers.GetSynchroStamp())
    , m_watermarkStamp(objectQualifiers.GetWatermarkStamp())
    , m_serialNumber(NextSerialNumber())
    , m_streamSize(objectQualifiers.GetStreamSize())
{
    tracker.ReportConstruction(this);
    Intern(qualifiers, definition, objectQualifiers.GetPersistencyType());
    if (const QORUnicodeString& md5 = objectQualifiers.GetWatermarkStampMD5(); !md5.IsEmpty())
        GetPrivateData().watermarkStampMD5 = md5.Uppered();
    if (!m_indexUrl.IsSet()) {
        // A fresh name cannot fail; the assertion below holds it.
        static_cast<void>(QORRuzExposedCacheServices::RetrieveAnUniqueUrlKey(m_indexUrl));
        QOR_ASSERT_TEXT(m_indexUrl.IsSet(), "_IndexUrl.IsSet()");
        m_synchroStamp = 0;
    }
    SetSaveAsIs(IsWrittenByItsDocument(GetKey()));

    TraceInitialStamps(*this);
    if (QORTyxAreDevelopmentChecksActive())
        CheckCoherence(objectQualifiers);
}

SD::~QORTyxStreamDescriptorObjectImpl()
{
    DropDocument();
    tracker.ReportDestruction(this);
}

void SD::CheckCoherence(const QORTyxStreamDescriptorObjectQualifiers& iObjectQualifiers) const
{
    QOR_ASSERT(GetDefinitionQualifiers().GetKey().GetPersistencyName() == iObjectQualifiers.GetPersistencyName());
    QOR_ASSERT(GetStreamDescriptorDefinition().GetFormat() == GetFormat()
               || (QORTyxVariables::StreamsOnEntities() && GetRole() == tyx_cst().Archive));
    QOR_ASSERT(GetStreamDescriptorDefinition().GetRole() == GetRole());
}

std::uint32_t SD::AddRef()
{
    const std::uint32_t count = QORTyxDocumentSD::AddRef();
    tracker.ReportAddRef(this, count - 1);
    return count;
}

std::uint32_t SD::Release()
{
    if (QORQuvMlkTracker::IsActive()) {
        QORTyxDocumentSD::AddRef();
        tracker.ReportRelease(this, QORTyxDocumentSD::Release());
    }
    return QORTyxDocumentSD::Release();
}

void SD::SetRemoved()
{
    QOR_ASSERT_TEXT(!HasFlag(Removed), "!_isRemoved");
    DropDocument();
    m_component = {};
    m_indexUrl = {};
    m_connection.reset();
    m_holder.Reset();
    m_stamps = {};
    m_privateData.reset();
    SetFlag(Removed);
}

void SD::Intern(const QORTyxStreamDescriptorDefinitionQualifiers& qualifiers,
                QORTyxStreamDescriptorDefinition& definition, const QORUnicodeString& persistencyType)
{
    m_record = QORTyxSLDictionary::Get().InternDefinitionQualifiers(qualifiers, definition, persistencyType);
    QOR_ASSERT_TEXT(m_record, "_DefinitionQualifiers");
}

void SD::SetPersistencyName(const QORUnicodeString& name)
{
    Intern({{GetFormat(), GetRole(), name}, GetLateType()}, GetStreamDescriptorDefinition(), GetPersistencyType());
}

void SD::SetPersistencyType(const QORUnicodeString& type)
{
    if (type != GetPersistencyType())
        Intern(GetDefinitionQualifiers(), GetStreamDescriptorDefinition(), type);
}

bool SD::MatchFormatAndRole(const QORTyxStreamDescriptorFormat& format, const QORUnicodeString& role) const
{
    return GetFormat() == format && GetKey().GetRole() == role;
}

bool SD::MatchKey(const QORTyxLoadableDataUniqueKey& key) const
{
    return GetKey().MatchFormatAndRole(key)
           && (GetPersistencyName() == key.GetPersistencyName()
               || (key.GetPersistencyName().IsEmpty() && key.IsPersistencyNameMeaningLess()));
}

bool SD::IsExtended() const
{
    return MatchFormatAndRole(QORTyxStreamDescriptorFormat_Authoring, tyx_cst().EXTENDED);
}

HRESULT SD::GetDocId(QORRef<QORIDocId>& documentId) const
{
    return QORPLMDocEnvToolBox::GetDocIdFromComponentId(m_component, GetFormat(), GetRole() + GetPersistencyName(),
                                                        GetLateType(), &documentId.Out());
}

SD::AdditionalStreamState SD::GetAdditionalStreamForLoadState() const
{
    return static_cast<AdditionalStreamState>(m_flags & (AdditionalStream | AlsoToLoad));
}

void SD::SetAdditionalStreamForLoadState(AdditionalStreamState state)
{
    SetFlag(AdditionalStream | AlsoToLoad, false);
    SetFlag(static_cast<std::uint32_t>(state));
}

QORTyxStreamDescriptorTmpData& SD::GetPrivateData()
{
    if (!m_privateData)
        m_privateData = std::make_unique<QORTyxStreamDescriptorTmpData>();
    return *m_privateData;
}

HRESULT SD::LogError(HRESULT code, const char* operation, const char* messageKey, QORErrorType type,
                     const QORUnicodeString& text) const
{
    return QORTyxErrorContext(m_component).LogSDError(code, GetKey(), GetLateType(), operation, messageKey, type, text);
}

void SD::GetIndexUrlAndStamp(QORHovUrl& url, int& stamp) const
{
    url = m_indexUrl;
    stamp = m_stamps.lastStream;
}

HRESULT SD::SetIndexUrl(const QORHovUrl& url)
{
    if (HasFlag(NewUrlPending))
        return E_UNEXPECTED;
    m_indexUrl = url;
    return S_OK;
}

HRESULT SD::SetCurrentSDStreamAccess(const QORHovURLConnection& connection)
{
    m_connection = connection.Clone();
    return S_OK;
}

std::unique_ptr<QORHovURLConnection> SD::GetURLConnection()
{
    return m_connection ? m_connection->Clone() : nullptr;
}

HRESULT SD::UnPlugURLConnection(bool /*release*/)
{
    m_connection.reset();
    return S_OK;
}

HRESULT SD::GetURLConnectionAndStamp(std::unique_ptr<QORHovURLConnection>& connection, int& stamp)
{
    connection = GetURLConnection();
    if (connection)
        stamp = m_stamps.lastStream;
    return S_OK;
}

HRESULT SD::GetOrOpenURLConnection(std::unique_ptr<QORHovURLConnection>& connection, int& stamp, bool open)
{
    if (open && !m_connection) {
        QORRuzBepUrlUsageLoadingCtx context(m_indexUrl, m_stamps.lastStream, GetLateType(),
                                            GetURLConnectionHolder(true));
        context.EnableLocalVaultCaching();

        QORRuzIncidentGroup incidents;
        if (const HRESULT result = QORRuzBepAccess::OpenConnection(context); FAILED(result)) {
            constexpr const char* kKey = "ERR_TYX_1011";
            constexpr const char* kCatalog = "QOROMSaveLoadError";
            const QORUnicodeString text = "Source Url: <" + (m_indexUrl.IsSet() ? m_indexUrl.ToString() : "---");
            if (!incidents.Summarize(kKey, kCatalog, QORErrorType::Error, text, {})) {
                if (const auto collector = QORRuzIncidentCollectorFactory::GetIncidentCollector())
                    collector->AddIncident(kKey, kCatalog, QORErrorType::Error, text);
            }
            return result;
        }
        if (!context.GetConnection())
            return E_UNEXPECTED;
        static_cast<void>(SetCurrentSDStreamAccess(*context.GetConnection()));  // always S_OK
    }
    return GetURLConnectionAndStamp(connection, stamp);
}

QORRuzHovURLConnectionHolder* SD::GetURLConnectionHolder(bool create)
{
    if (create && !m_holder)
        m_holder = QORMakeRef<QORRuzHovURLConnectionHolder>();
    return m_holder.Get();
}

void SD::SetURLConnectionHolder(QORRuzHovURLConnectionHolder* holder)
{
    m_holder = holder;
}
