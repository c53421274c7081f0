#include "varnholt/base/reporting/QORReporter.h"

#include "varnholt/document/session/QORSession.h"
#include "varnholt/platform/object/QORIAlias.h"
#include "varnholt/platform/object/Registration.h"

#include <new>

QOR_ANSWERS(QORReporter, QORIReporter);
QOR_DEFINE_CLASS(QORSaveLoadError);
QOR_DEFINE_CLASS(QORReporterError);

namespace {

constexpr char kCollectorTag = 0;

class QORReporterInfoImpl : public QORIReporterInfo {
    QOR_CLASS(QORReporterInfoImpl, QORIReporterInfo);

public:
    [[nodiscard]] HRESULT CheckInfo(std::string_view key) override
    {
        const QORIRuzIncidentCell_var cell(this);
        return cell ? cell->CheckInfo(key) : E_FAIL;
    }

    int FillInfo(QORUnicodeString& report) override
    {
        const QORIRuzIncidentCell_var cell(this);
        return cell ? cell->FillInfo(report) : 0;
    }

    QORError* GiveInfo() override
    {
        const QORIRuzIncidentCell_var cell(this);
        return cell ? cell->GiveInfo() : nullptr;
    }
};
QOR_DEFINE_EXTENSION(QORReporterInfoImpl, "QORError", QORExtensionKind::Cache);
QOR_ANSWERS(QORReporterInfoImpl, QORIReporterInfo);

[[nodiscard]] HRESULT ReportToSession(QORError* error, const std::optional<QORUnicodeString>& name)
{
    QORSession* session = QORSession::GetPtrSession();
    if (!error || !session)
        return E_FAIL;
    const QORIReporter_var reporter(session);
    if (!reporter)
        return E_NOINTERFACE;

    QORIReporterInfo_var info;
    return reporter->ReportError(info, name.value_or(session->Get_Id_Session()), error);
}

}  // namespace

QORTyxReporterBase::QORTyxReporterBase(QORIRuzIncidentCollector_var collector)
    : m_collector(std::move(collector))
{
}

bool QORTyxReporterBase::Record(QORError* error)
{
    // A silenced collector keeps nothing, and the caller must not take the error for one that it can list later.
    QORIRuzIncidentCollector* collector = Collector();
    return collector && !QORRuzIncidentInhibitor::IsActive() && collector->AddError(error);
}

HRESULT QORTyxReporterBase::ReportError(QORIReporterInfo_var& info, const QORUnicodeString& name, QORError* error)
{
    if (!Record(error))
        return E_FAIL;
    if (const QORIRuzIncidentCell_var cell = error)
        cell->SetName(name);
    info = error;
    return info ? S_OK : E_FAIL;
}

HRESULT QORTyxReporterBase::ReportMessage(QORIReporterInfo_var& info, const QORUnicodeString& name, unsigned id,
                                          const char* key, const char* catalog)
{
    return ReportError(info, name, QORMakeRef<QORInternalError>(id, key, catalog).Get());
}

QORIReporterInfo_var QORTyxReporterBase::ReportErrorOn(QORBaseUnknown* object, QORError* error)
{
    if (!object)
        object = QORSession::GetPtrSession();
    if (!object || !Record(error))
        return nullptr;
    if (const QORIRuzIncidentCell_var cell = error)
        cell->SetObject(object);
    return error;
}

QORIReporterInfo_var QORTyxReporterBase::ReportMessageOn(QORBaseUnknown* object, unsigned id, const char* key,
                                                         const char* catalog)
{
    return ReportErrorOn(object, QORMakeRef<QORInternalError>(id, key, catalog).Get());
}

const QORListPtrQORIReporterInfo* QORTyxReporterBase::ListReportedInfos()
{
    m_listed.RemoveAll();
    if (QORIRuzIncidentCollector* collector = Collector()) {
        for (const QORRef<QORError>& error : collector->ListIncidents()) {
            if (QORIReporterInfo_var info(error.Get()); info)
                m_listed.Append(std::move(info));
        }
    }
    return &m_listed;
}

HRESULT QORTyxReporterBase::Clear()
{
    m_listed.RemoveAll();
    if (QORIRuzIncidentCollector* collector = Collector())
        collector->Clear();
    return S_OK;
}

QORReporter::QORReporter()
    : QORTyxReporterBase(QORRuzIncidentCollectorFactory::GetANewCollector(&kCollectorTag))
{
}

HRESULT QORReporterServices::CreateNewReporter(QORIReporter*& reporter)
{
    try {
        reporter = new QORReporter;
    } catch (const std::bad_alloc&) {
        reporter = nullptr;
        return E_FAIL;
    }
    return S_OK;
}

HRESULT QORReporterServices::CreateAndReportSaveLoadError(QORBaseUnknown* object, QORError* error)
{
    const QORIAlias_var alias(object);
    return ReportToSession(error, alias ? std::optional(alias->GetAlias()) : std::nullopt);
}

HRESULT QORPLMReporterServices::GetSessionReporter(QORIReporter*& reporter)
{
    QORSession* session = QORSession::GetPtrSession();
    reporter = QORIReporter_var(session).Detach();
    if (!session)
        return E_ACCESSDENIED;
    return reporter ? S_OK : E_NOINTERFACE;
}

void QORTyxReportLoadError(const char* key, QORMessageParameters parameters, bool severe,
                           const QORUnicodeString& documentName)
{
    constexpr unsigned kLoadErrorId = 1;
    const auto error = QORMakeRef<QORSaveLoadError>(kLoadErrorId, key, "QORDVLoadError");
    if (severe)  // Readers of the report know the damage that stops a load by this type.
        error->SetInformationOnErrorType(QORErrorType::Warning);
    error->SetNLSParameters(std::move(parameters));
    // Without a session there is nobody to tell.
    static_cast<void>(
        ReportToSession(error.Get(), documentName.IsEmpty() ? std::nullopt : std::optional(documentName)));
}
