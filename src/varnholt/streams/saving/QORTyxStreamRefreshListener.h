#pragma once

#include "varnholt/platform/components/QORPLMEngines.h"
#include "varnholt/platform/errors/Incidents.h"

/// Hands the errors of the save that refreshes visualisation streams to an incident collector.
class QORTyxStreamRefreshListener : public QORPLMEngineListenerAdaptor {
    QOR_CLASS(QORTyxStreamRefreshListener, QORPLMEngineListenerAdaptor);

public:
    explicit QORTyxStreamRefreshListener(QORIRuzIncidentCollector_var collector);

    [[nodiscard]] HRESULT ReportErrors(const std::vector<QORError*>& errors,
                                       const QORUnicodeString& operation) override;

private:
    QORIRuzIncidentCollector_var m_collector;
};
