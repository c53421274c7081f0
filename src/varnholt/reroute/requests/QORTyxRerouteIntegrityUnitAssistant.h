#pragma once

#include "varnholt/reroute/requests/QORTyxEntityRerouteManager.h"

/// Assistants whose relations depend on each other, so that their choices must be made together.
class QORTyxRerouteIntegrityUnitAssistant {
public:
    QORTyxRerouteIntegrityUnitAssistant() = default;
    /// A fake unit, for an assistant that depends on no other.
    explicit QORTyxRerouteIntegrityUnitAssistant(QORTyxEntityRerouteManager& alone);
    QORTyxRerouteIntegrityUnitAssistant(const QORTyxRerouteIntegrityUnitAssistant&) = delete;
    QORTyxRerouteIntegrityUnitAssistant& operator=(const QORTyxRerouteIntegrityUnitAssistant&) = delete;

    /// Adds what the selected proposals change, as explicit targets.
    void AddChoicesToRequest(QORTyxRerouteRequest& request) const;
    void GetDescription(QORUnicodeString& description) const { description = "Not Implemented"; }

    /// Lent; null after the last.
    QORTyxRerouteAssistant* NextAssistant() { return m_next < m_managers.size() ? m_managers[m_next++] : nullptr; }
    void ResetIterator() { m_next = 0; }

    /// From now on it counts as consistent.
    [[nodiscard]] HRESULT ForceConsistency();
    /// All its assistants reroute, or all keep what is.
    bool IsConsistent() const;

    bool IsFake() const { return m_fake; }
    void AddManager(QORTyxEntityRerouteManager& manager);

private:
    std::vector<QORTyxEntityRerouteManager*> m_managers;
    std::size_t m_next = 0;
    bool m_forced = false;
    bool m_fake = false;
};
