#include "varnholt/base/reporting/QORTyxErrorContext.h"

#include "varnholt/base/diagnostics/QORTyxXmlTraces.h"
#include "varnholt/base/reporting/TransitionResults.h"
#include "varnholt/base/support/StreamFormatNames.h"
#include "varnholt/document/identity/QORDocIdServices.h"
#include "varnholt/platform/cache/QORRuzSessionRecordServices.h"
#include "varnholt/platform/components/QORIZogSwitchEngine.h"
#include "varnholt/platform/components/QORIxoStreamDescriptorsMediator.h"
#include "varnholt/platform/errors/SystemMessages.h"
#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/platform/text/QORQuvRegex.h"
#include "varnholt/platform/vault/QORHovURLConnection.h"
#include "varnholt/streams/descriptors/QORTyxLoadableDataUniqueKey.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kPrefix = "TYX|";

struct CodeText {
    HRESULT code;
    const char* text;
};

constexpr CodeText kStorageMessageKeys[] = {
    {STG_E_FILENOTFOUND, "ERR_TYX_1004"},     {STG_E_ACCESSDENIED, "ERR_TYX_0005"},
    {STG_E_SHAREVIOLATION, "ERR_TYX_0052"},   {STG_E_LOCKVIOLATION, "ERR_TYX_0053"},
    {STG_E_MEDIUMFULL, "ERR_TYX_0070"},       {STG_E_INVALIDHEADER, "ERR_TYX_0055"},
    {STG_E_INVALIDNAME, "ERR_TYX_0006"},      {STG_E_DOCFILECORRUPT, "ERR_TYX_0054"},
    {MakeResult(0x80040A51), "ERR_TYX_1006"}, {MakeResult(0x80040A52), "ERR_TYX_1005"},
};

constexpr CodeText kSwitchCodeNames[] = {
    {E_TYX_TransitionNotAllowed, "E_TYX_TransitionNotAllowed"},
    {E_TYX_ModeNotAllowedOnType, "E_TYX_ModeNotAllowedOnType"},
    {E_TYX_InvalidComponent, "E_TYX_InvalidComponent"},
    {E_TYX_CannotUnloadLockedDocument, "E_TYX_CannotUnloadLockedDocument"},
    {E_TYX_CannotUnloadDirtyDocument, "E_TYX_CannotUnloadDirtyDocument"},
    {E_TYX_MissingSD, "E_TYX_MissingSD"},
    {E_TYX_UnsynchronizedSD, "E_TYX_UnsynchronizedSD"},
    {E_TYX_PickMode, "E_TYX_PickMode"},
    {E_TYX_NotPickMode, "E_TYX_NotPickMode"},
    {E_TYX_PartialLoadNotAllowed, "E_TYX_PartialLoadNotAllowed"},
};

const char* TextOf(std::span<const CodeText> table, HRESULT code)
{
    const auto row = std::ranges::find(table, code, &CodeText::code);
    return row == table.end() ? nullptr : row->text;
}

/// Without a name when the lock bytes tell nothing.
STATSTG ReadStatus(QORILockBytes2& lockBytes)
{
    STATSTG status;
    try {
        const HRESULT result = lockBytes.Stat(&status, STATFLAG_DEFAULT);
        varnholt::LockBytesOpening opening;
        if (FAILED(result) && result != STG_E_INVALIDHANDLE && SUCCEEDED(opening.Open(lockBytes, STGM_READ)))
            // A stream that still has no status leaves its name out.
            static_cast<void>(lockBytes.Stat(&status, STATFLAG_DEFAULT));
    } catch (const QORError&) {
        return status;  // the name only decorates another error
    }
    return status;
}

/// Visits the stream descriptors of a component, in their order, through the interface that the platform declares for
/// them, since errors are raised on every floor.
template <class Visit>
void ForEachStream(const QORComponentId& component, Visit visit)
{
    const QORIVrimIterator_var streams = QORPLMStreamAccess::GetIterator(component);
    QORIVrimStreamDescriptorStreamAccess_var stream;
    while (streams && SUCCEEDED(streams->Next(stream)))
        visit(*stream);
}

std::unique_ptr<QORHovURLConnection> ConnectionOf(QORIVrimStreamDescriptorStreamAccess& stream)
{
    QORHovURLConnection* connection = nullptr;
    int stamp = 0;
    const HRESULT result = stream.GetURLConnectionAndStamp(connection, stamp);
    std::unique_ptr<QORHovURLConnection> owned(connection);
    return SUCCEEDED(result) ? std::move(owned) : nullptr;
}

/// Empty when the component has no stream of that size, or several.
QORUnicodeString NameOfOnlyStreamOfSize(const QORComponentId& component, std::uint64_t size)
{
    std::optional<QORUnicodeString> name;
    bool several = false;
    ForEachStream(component, [&](QORIVrimStreamDescriptorStreamAccess& stream) {
        const std::unique_ptr<QORHovURLConnection> connection = ConnectionOf(stream);
        QORRef<QORILockBytes2> lockBytes;
        if (several || !connection || FAILED(connection->GetILockBytes2(lockBytes)))
            return;
        STATSTG status = ReadStatus(*lockBytes);
        if (status.cbSize != size)
            return;
        several = name.has_value();
        name = status.TakeName();
    });
    return several ? QORUnicodeString() : name.value_or(QORUnicodeString());
}

QORUnicodeString WithoutCacheLocation(const QORUnicodeString& path)
{
    if (!path.Contains("PLM_CACHE_R"))
        return path;
    QORQuvRegex pattern;
    pattern.Compile("(.*PLM_CACHE_R)([0-9]+)(.*)");
    return pattern.Replace(path, "PLM_CACHE_R\\2\\3");
}

QORUnicodeString PhysicalIdOrNone(const QORComponentId& component)
{
    const QORUnicodeString id = QORTyxXmlTraces::ReturnPhysicalIdFromComponentId(component);
    return id.IsEmpty() ? "None" : id;
}

QORUnicodeString DescribeSwitchCode(HRESULT code)
{
    if (SUCCEEDED(code) || code == E_FAIL)
        return {};
    char digits[sizeof "ffff"];
    std::snprintf(digits, sizeof digits, "%x", static_cast<std::uint16_t>(code));
    const char* name = TextOf(kSwitchCodeNames, code);
    return QORUnicodeString("Hres:") + (name ? name : digits) + " ";
}

QORUnicodeString DescribeCurrentMode(const QORComponentId& component, const QORZogSwitchOperation& operation)
{
    QORIxoStreamDescriptorsMediator* const streams = QORIxoStreamDescriptorsMediator::Search(component);
    QORUnicodeString mode;
    if (!streams || FAILED(streams->GetCurrentLoadingMode(mode)))
        return "undef";
    if (mode == operation.GetSourceLoadingMode())
        return "From";
    return mode == operation.GetTargetLoadingMode() ? "To" : mode;
}

QORIncidentParameters DescribeCause(const QORRef<QORError>& cause)
{
    if (!cause)
        return {.diagnostic = {""}, .advice = {""}};
    const QORUnicodeString text = cause->HasNLSMessage() ? cause->GetNLSMessage() : cause->GetNLSDiagnostic();
    return {.diagnostic = {QORUnicodeString("[") + cause->GetMsgId() + "] " + text}, .advice = {cause->GetNLSAdvice()}};
}

}  // namespace

QORTyxErrorContext::QORTyxErrorContext(const QORComponentId& component, const QORUnicodeString& path,
                                       const QORUnicodeString& dataName)
    : m_component(component)
    , m_dataName(dataName)
    , m_path(path)
{
}

QORTyxErrorContext::QORTyxErrorContext(const QORComponentId& component, QORILockBytes2* lockBytes,
                                       QORIDocId* documentId)
{
    // The file of a plain document has no component, and its errors are wanted all the same.
    if (component)
        m_component = component;

    const QORRuzIncidentInhibitor silence;
    STATSTG status = lockBytes ? ReadStatus(*lockBytes) : STATSTG();
    QORUnicodeString name = status.TakeName();
    if (name.IsEmpty() && lockBytes)
        name = NameOfOnlyStreamOfSize(component, status.cbSize);

    m_dataName = name;
    if (name.IsEmpty() && documentId) {
        name = varnholt::IdentifierOf(*documentId);
        m_dataName = varnholt::TypeOf(*documentId);
    }
    if (!name.IsEmpty())
        m_dataText = "Data:" + WithoutCacheLocation(name);
}

QORTyxErrorContext::QORTyxErrorContext(ErrorIn::Function function, const QORUnicodeString& path)
    : m_function(function)
    , m_path(path)
{
}

QORIRuzIncidentCollector_var QORTyxErrorContext::Collector() const
{
    return m_component && !*m_component ? nullptr : QORRuzIncidentCollectorFactory::GetIncidentCollector();
}

QORRef<QORError> QORTyxErrorContext::Log(const char* key, const char* catalog, QORErrorType type,
                                         const QORUnicodeString& callText, QORIncidentParameters parameters)
{
    const QORIRuzIncidentCollector_var collector = Collector();
    if (!key || !collector)
        return nullptr;
    return collector->AddIncident(key, varnholt::ViewOf(catalog), type, kPrefix + m_dataText + callText,
                                  std::move(parameters));
}

QORRef<QORError> QORTyxErrorContext::LogTyxError(const char* key, const char* catalog, QORErrorType type,
                                                 QORIncidentParameters parameters)
{
    return Log(key, catalog, type, {}, std::move(parameters));
}

QORRef<QORError> QORTyxErrorContext::LogIOError(HRESULT code)
{
    if (const std::string_view systemText = FormatMessageW(code); !systemText.empty())
        m_dataText = QORUnicodeString("Win:") + systemText;
    if (!m_path.IsEmpty())
        m_dataText += "\nPath:<" + m_path + ">";

    if (code == STG_E_INVALIDFLAG)
        code = STG_E_FILENOTFOUND;
    else if (code == STG_E_FILEALREADYEXISTS)
        code = STG_E_INVALIDHEADER;
    const bool isOleLinkFailure = code == E_OUTOFMEMORY && m_function == ErrorIn::Function::CreateOleLinkToFile;
    const char* key = isOleLinkFailure ? "ERR_TYX_0600" : TextOf(kStorageMessageKeys, code);

    QORIncidentParameters parameters;
    if (!m_dataName.IsEmpty())
        parameters.message = {m_dataName};
    QORRef<QORError> error = LogTyxError(key, "QORDVSaveLoadError", QORErrorType::Error, std::move(parameters));
    if (error)
        error->SetReturnCode(code);
    return error;
}

QORRef<QORError> QORTyxErrorContext::LogExternalError(const QORError& error, const QORUnicodeString& text)
{
    const QORIRuzIncidentCollector_var collector = Collector();
    return collector ? collector->AddError(error.CloneSelf(), kPrefix + m_dataText + text) : nullptr;
}

HRESULT QORTyxErrorContext::LogSDError(HRESULT code, const QORTyxLoadableDataUniqueKey& streamKey,
                                       const QORUnicodeString& objectText, const QORUnicodeString& operation,
                                       const char* key, QORErrorType type, const QORUnicodeString& text)
{
    constexpr const char* kCatalog = "QORTyxSessionErrors";
    const QORUnicodeString operationText = QORMsgCatalog::BuildMessage(kCatalog, operation);
    Log(key, kCatalog, type, text,
        {.message = {operationText},
         .diagnostic = {operationText, streamKey.GetFormat().GetName(), streamKey.GetRole(),
                        streamKey.GetPersistencyName(), objectText}});
    return code;
}

HRESULT QORTyxErrorContext::DumpSDError(HRESULT code, const QORTyxLoadableDataUniqueKey& streamKey,
                                        const QORUnicodeString& objectText, const QORUnicodeString& operation,
                                        const char* key, QORErrorType type, const QORUnicodeString& text)
{
    QORRuzIncidentGroup group;
    LogSDError(code, streamKey, objectText, operation, key, type, text);
    group.Empty();
    return code;
}

QORRef<QORError> QORTyxErrorContext::LogLoadRuleError(const char* key, const char* catalog, QORErrorType type,
                                                      const QORUnicodeString& text)
{
    const QORComponentId component = Component();
    QORUnicodeString callText = text + "[PhysicalId=" + PhysicalIdOrNone(component) + " SDs:";
    ForEachStream(component, [&](QORIVrimStreamDescriptorStreamAccess& stream) {
        callText += QORUnicodeString("(") + varnholt::StreamFormatName(stream.GetFormat().View()) + ","
                    + stream.GetRole() + "," + stream.GetPersistencyName() + "," + stream.GetLateType() + ")";
    });
    return Log(key, catalog, type, callText + "]", {});
}

QORRef<QORError> QORTyxErrorContext::LogSwitchError(HRESULT code, QORZogSwitchOperation& operation,
                                                    QORRuzIncidentGroup* group, const char* key, const char* catalog,
                                                    QORErrorType type, bool revertFailed)
{
    const QORComponentId component = Component();
    if (!key || !component)
        return nullptr;

    const QORUnicodeString text = QORUnicodeString(kPrefix) + " PhysicalId=" + PhysicalIdOrNone(component) + " "
                                  + (revertFailed ? " fails reverting! " : "") + DescribeSwitchCode(code) + "From:"
                                  + operation.GetSourceLoadingMode() + " To:" + operation.GetTargetLoadingMode()
                                  + " Cur=" + DescribeCurrentMode(component, operation);
    const QORIncidentParameters parameters = DescribeCause(group ? group->GetFirstIncident() : nullptr);

    QORRef<QORError> error = group ? group->Summarize(key, catalog, type, text, parameters) : nullptr;
    if (const QORIRuzIncidentCollector_var collector = Collector(); !error && collector)
        error = collector->AddIncident(key, catalog, type, text, parameters);
    if (!error)
        return nullptr;

    if (FAILED(code))
        error->SetReturnCode(code);
    operation.SetAssociatedError(error.Get());
    return error;
}

HRESULT QORTyxErrorContext::UpdateSwitchError(QORZogSwitchOperation& operation, const char* key, const char* catalog)
{
    QORError* error = operation.GetAssociatedError();
    if (!Component() || !error)
        return E_FAIL;
    const QORMessageParameters& diagnostic = error->GetNLSParametersArray(QORErrorText::Diagnostic);
    if (diagnostic.size() != 1 || error->GetNLSParametersArray(QORErrorText::Advice).size() != 1)
        return E_FAIL;

    error->SetNLSDiagnosticParams({diagnostic.front() + "\n" + QORMsgCatalog::BuildMessage(catalog, key)});
    return S_OK;
}

void QORTyxErrorContext::AddLogInfosToQORRuzSessionRecordServices(const char* key, const char* catalog,
                                                                  const QORMessageParameters& texts)
{
    QORRuzSessionRecordServices::AddLogInfos(key, catalog, texts);
}
