#pragma once

#include "varnholt/reroute/requests/QORTyxRerouteIntegrityUnitAssistant.h"
#include "varnholt/reroute/requests/RerouteManagers.h"

/// A request that has been launched. Make a choice for each assistant, then commit; until then no link changes.
///
///     std::unique_ptr<QORTyxRerouteAssistantManagerAccess> reroute;
///     QOR_RETURN_IF_FAILED(QORTyxRerouteAssistantManagerAccess::LaunchRerouteOperation(request, reroute));
///     while (QORTyxRerouteAssistant* assistant = ++*reroute)
///         Choose(*assistant);
///     return reroute->Commit();
class QORTyxRerouteAssistantManagerAccess {
public:
    /// Checks the explicit targets against the dictionary: E_FAIL for a violation, which `error` (with a reference)
    /// describes; E_INVALIDARG for a request that is not consistent. Only with integrity units may it have several
    /// relation targets (E_NOTIMPL), or be valid under a condition (S_FALSE).
    [[nodiscard]] static HRESULT IsRerouteRequestValid(const QORTyxRerouteRequest& request, QORError*& error);

    /// Computes and simulates the proposals. With `ufoPreProcessing`, the request first receives the targets that the
    /// log of user actions knows. E_INVALIDARG for a request that is not consistent; after a later failure `launched`
    /// is set, but has nothing to commit.
    [[nodiscard]] static HRESULT LaunchRerouteOperation(QORTyxRerouteRequest& request,
                                                        std::unique_ptr<QORTyxRerouteAssistantManagerAccess>& launched,
                                                        QORITyxLinkAccessListener* listener = nullptr,
                                                        bool ufoPreProcessing = true, bool forDrafting = false);

    explicit QORTyxRerouteAssistantManagerAccess(varnholt::RerouteManagers managers)
        : m_managers(std::move(managers))
    {
    }

    int Size() const { return static_cast<int>(m_size); }
    /// The next assistant, lent; null after the last.
    QORTyxRerouteAssistant* operator++() { return m_next < m_size ? &m_managers[m_next++] : nullptr; }
    /// The same for the integrity units, of which there are none unless they are switched on.
    QORTyxRerouteIntegrityUnitAssistant* GetNextIntegrityUnitAssistant();

    bool IsReadyForCommit() const;
    /// Changes the links. E_FAIL before every choice is made, E_ACCESSDENIED inside a switch of loading modes. When a
    /// link refuses, the others are changed all the same, and its failure is the result.
    [[nodiscard]] HRESULT Commit();

private:
    [[nodiscard]] HRESULT Prepare(QORITyxLinkAccessListener* listener, bool forDrafting);

    varnholt::RerouteManagers m_managers;
    std::vector<std::unique_ptr<QORTyxRerouteIntegrityUnitAssistant>> m_units;
    /// 0 until the launch has succeeded.
    std::size_t m_size = 0;
    std::size_t m_next = 0;
    std::size_t m_nextUnit = 0;
};
