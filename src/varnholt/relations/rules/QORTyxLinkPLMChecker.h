#pragma once

#include "varnholt/relations/rules/QORLinkNamePLMChecker.h"

class QORTyxLinkInterface;

/// Checks one link object.
class QORTyxLinkPLMChecker : public QORLinkNamePLMChecker {
public:
    QORTyxLinkPLMChecker(const QORTyxLinkInterface& link, CheckPhase phase)
        : QORLinkNamePLMChecker(phase)
        , m_link(&link)
    {
    }

    [[nodiscard]] HRESULT GlobalAnalysis() override;
    QORComponentId GetPointingComponentId() const override;
    QORTyxLinkInfoDumper GetLinkInfoDumper() const override;

    /// For a caller that has found that what it read does not agree with the component's relations: raises the incident
    /// "ERR_101" ("ERR_103" for a component inside an owner), and always answers 0x8004D18E.
    [[nodiscard]] static HRESULT CheckPointingComponent(const QORComponentId& component, std::uint32_t relationId = 0);

private:
    const QORTyxLinkInterface* m_link;
};

namespace varnholt {

/// Records an incident of the opening of links and relations.
void RaiseOpenIncident(const char* key, const QORComponentId& component, const QORComponentId& owner = {});

}  // namespace varnholt
