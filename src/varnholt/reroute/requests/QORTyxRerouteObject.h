#pragma once

#include "varnholt/links/objects/QORTyxGenericLinkInterface.h"
#include "varnholt/relations/access/QORTyxOutputRelation.h"

/// What a reroute will do to one link.
class QORTyxRerouteMemento {
public:
    enum class Kind { Target = 0, ContextAndInput = 1, Unset = 2 };
    using Status = QORTyxGenericLinkInterface::GenericLinkStatus;

    /// `target` is the new input of a contextual link.
    QORTyxRerouteMemento(Kind kind, QORTyxLinkProperties* link, QORComponentId target = {}, QORComponentId context = {},
                         bool checkResolution = false);

    Kind GetKind() const { return m_kind; }
    QORTyxLinkProperties& GetLink() const { return *m_link; }

    /// Makes the link's new state without changing the link. A target that the link would not find becomes an unset.
    [[nodiscard]] Status Simulate(QORITyxLinkAccessListener* listener);
    /// Only after a simulation. E_ACCESSDENIED when the link has gone since, or its source was unloaded.
    [[nodiscard]] HRESULT Commit() const;

private:
    [[nodiscard]] Status MakeState();

    Kind m_kind;
    QORTyxLinkProperties* m_link;
    QORComponentId m_target;
    QORComponentId m_context;
    bool m_checkResolution;
    QORRef<QORGenericLinkMemento> m_state;
};

/// What one proposal will do to each link.
class QORTyxRerouteObject {
public:
    void AppendTarget(QORTyxLinkProperties* link, const QORComponentId& target, bool checkResolution);
    void AppendContextAndInput(QORTyxLinkProperties* link, const QORComponentId& input, const QORComponentId& context);
    void AppendUnset(QORTyxLinkProperties* link);

    int Count() const { return static_cast<int>(m_mementos.size()); }
    auto begin() { return m_mementos.begin(); }
    auto end() { return m_mementos.end(); }

    // Both go on after a failure, and answer the first.
    [[nodiscard]] HRESULT CommitReroutes() const { return Commit(false); }
    [[nodiscard]] HRESULT CommitUnsets() const { return Commit(true); }

private:
    [[nodiscard]] HRESULT Commit(bool unsets) const;

    std::vector<QORTyxRerouteMemento> m_mementos;
};
