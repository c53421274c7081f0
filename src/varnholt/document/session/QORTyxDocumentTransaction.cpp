/*
 * Keeps one time stamp in which 0 means that no save was reported; a query in that state leaves
 * its output argument untouched.
 */
#include "varnholt/document/session/QORTyxDocumentTransaction.h"

#include "varnholt/platform/system/QORTime.h"

HRESULT QORTyxDocumentTransaction::ContainerHasBeenSaved(const QORIContainer_var& /*container*/)
{
    if (m_lastModification == 0)
        m_lastModification = QORTime::GetCurrentTime().Gettime_t();
    return S_OK;
}

HRESULT QORTyxDocumentTransaction::LastTimeModificationOfDocument(std::int64_t& time) const
{
    if (m_lastModification == 0)
        return E_FAIL;
    time = m_lastModification;
    return S_OK;
}
