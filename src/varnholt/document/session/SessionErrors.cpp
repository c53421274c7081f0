// The two extensions through which the session keeps errors.

#include "varnholt/base/diagnostics/QORTyxXmlTraces.h"
#include "varnholt/base/reporting/QORReporter.h"
#include "varnholt/document/session/QORISaveLoadError.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/platform/errors/Incidents.h"
#include "varnholt/platform/object/Registration.h"

namespace {

/// Shows every error that reaches the incident collector of the process.
class QORSessionReporter : public QORTyxReporterBase {
    QOR_CLASS(QORSessionReporter, QORTyxReporterBase);

public:
    QORSessionReporter()
        : QORTyxReporterBase(QORRuzIncidentCollectorFactory::GetIncidentCollector())
    {
    }
};

QOR_DEFINE_EXTENSION(QORSessionReporter, "QORSession", QORExtensionKind::Data);
QOR_ANSWERS(QORSessionReporter, QORIReporter);

// Keeps a single error for the session: the first one given, until a graver one displaces a
// warning or a null clears it.
class QORSessionSaveLoadExt : public QORISaveLoadError {
    QOR_CLASS(QORSessionSaveLoadExt, QORISaveLoadError);

public:
    void SetSaveLoadError(QORSaveLoadError* error) override;
    QORSaveLoadError* GetSaveLoadError() override { return m_error.Get(); }

private:
    QORRef<QORSaveLoadError> m_error;
};

QOR_DEFINE_EXTENSION(QORSessionSaveLoadExt, "QORSession", QORExtensionKind::Data);
QOR_ANSWERS(QORSessionSaveLoadExt, QORISaveLoadError);

bool IsWarning(const QORError& error)
{
    return error.GetInformationOnErrorType() == QORErrorType::Warning;
}

void QORSessionSaveLoadExt::SetSaveLoadError(QORSaveLoadError* error)
{
    // The reference that the caller detached is taken over here, so the early return below
    // releases it as well.
    const auto given = QORRef<QORSaveLoadError>::Adopt(error);
    if (!given || IsNull()) {  // a dead session's errors would go to the collector of the next one
        m_error = nullptr;
        return;
    }

    if (QORFepXmlTraces::IsActive()) {
        QORTyxXmlTraces::GetTyxXmlTracer("Document Stream/Unstream", varnholt::trace::kError, InfoMessage(), 0,
                                         varnholt::trace::kLibraryTag)
            << QORFepXmlTraces::RemoveInvalidChar(given->GetNLSMessage()) << EndXmlMessage;
    }
    // Each error goes to the collector, even one that m_error will not keep.
    if (const QORIRuzIncidentCollector_var collector = QORRuzIncidentCollectorFactory::GetIncidentCollector())
        collector->AddError(given);

    // This test has to come before the assignment below, after which m_error is set and the first
    // error can no longer be told from a later one.
    if (!m_error)
        // Only kept as the last error; its code is not needed here.
        static_cast<void>(QORError::QORSetLastError(given));
    // Given a warning W, then errors E1 and E2, m_error goes from W to E1 and stays there: E1 is
    // no warning, so E2 does not replace it.
    if (!m_error || (IsWarning(*m_error) && !IsWarning(*given)))
        m_error = given;
}

}  // namespace

// Detach hands the reference to the keeper, which adopts it. Without a session nothing is
// detached, and the parameter releases the error on return.
void varnholt::SetSaveLoadError(QORRef<QORSaveLoadError> error)
{
    if (const QORISaveLoadError_var keeper = QORSession::GetPtrSession())
        keeper->SetSaveLoadError(error.Detach());
}

void varnholt::ClearSaveLoadError()
{
    SetSaveLoadError(nullptr);
}

// Gives the keeper's own pointer; a caller that holds on to it needs a reference of its own, since
// the next set or clear may drop m_error.
QORSaveLoadError* varnholt::GetSaveLoadError()
{
    const QORISaveLoadError_var keeper = QORSession::GetPtrSession();
    return keeper ? keeper->GetSaveLoadError() : nullptr;
}
