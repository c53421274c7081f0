#pragma once

#include "varnholt/naming/functions/QORITyxProxy.h"

#include <array>
#include <utility>
#include <vector>

/// Finds, makes once and keeps the implementations that other libraries bring of the link code's interfaces.
class QORITyxSessionBehaviorsProvider : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORITyxSessionBehaviorsProvider, QORBaseUnknown, "A7C40B8C-CBE7-4787-BBAE-F0D7D111A55A");

public:
    enum class Mode {
        ByClass = 0,    ///< The one class of the dictionary that answers the interface; E_FAIL when there are several.
        BySession = 1,  ///< The session itself.
    };

    /// `implementation`, null on entry, gets a reference. E_NOINTERFACE when nobody brings one. What is found, and the
    /// session's refusal, are kept for the later requests of that interface, whatever their mode.
    [[nodiscard]] virtual HRESULT GetImplementation(const IID& interfaceId, QORBaseUnknown*& implementation,
                                                    Mode mode) = 0;
};

/// The session's provider of behaviours, and of the function-call and proxy factories.
class QORETyxSessionBehaviorsProvider : public QORITyxSessionBehaviorsProvider {
    QOR_CLASS(QORETyxSessionBehaviorsProvider, QORITyxSessionBehaviorsProvider);

public:
    /// Null without a session. The caller gets no reference.
    static QORETyxSessionBehaviorsProvider* GetSingleton();

    [[nodiscard]] HRESULT GetImplementation(const IID& interfaceId, QORBaseUnknown*& implementation,
                                            Mode mode) override;

    /// The factory of an index from 0 to 3 is the class or late type "QORTyxTBFunctionCallFactory",
    /// "QORTyxTBProxyFactory", "DelegateFactory" or "MMProxyFactory".
    [[nodiscard]] HRESULT GetFunctionCallFactory(int index, QORITyxFunctionCallFactory_var& factory);
    [[nodiscard]] HRESULT GetProxyFactory(int index, QORITyxProxyFactory_var& factory);

    void ChangeComponentState(QORComponentState from, QORComponentState to, const void* context) override;

private:
    /// An interface, and what answers it; null when nothing does.
    using Behaviour = std::pair<IID, QORRef<QORBaseUnknown>>;

    template <class Factory>
    [[nodiscard]] HRESULT GetFactory(int index, QORHandle<Factory>& factory);

    std::vector<Behaviour> m_behaviours;
    std::array<QORBaseUnknown_var, 4> m_factories;
    /// Set when the session enters its last state.
    bool m_ended = false;
};
