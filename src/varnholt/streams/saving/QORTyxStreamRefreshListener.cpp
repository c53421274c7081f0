/*
 * Passes each non-null error it is given on to the collector received at construction, ignores the
 * operation name and answers S_OK, whether or not there were errors.
 */
#include "varnholt/streams/saving/QORTyxStreamRefreshListener.h"

#include "varnholt/platform/object/Registration.h"

QOR_ANSWERS(QORTyxStreamRefreshListener, QORIPLMEngineListener);

QORTyxStreamRefreshListener::QORTyxStreamRefreshListener(QORIRuzIncidentCollector_var collector)
    : m_collector(std::move(collector))
{
}

HRESULT QORTyxStreamRefreshListener::ReportErrors(const std::vector<QORError*>& errors, const QORUnicodeString&)
{
    for (QORError* const error : errors) {
        if (error)
            m_collector->AddError(error);
    }
    return S_OK;
}
