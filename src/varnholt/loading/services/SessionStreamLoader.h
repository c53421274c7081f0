#pragma once

#include "varnholt/platform/components/QORIZogLinkServicesProvider.h"
#include "varnholt/platform/components/QORIZogSwitchEngine.h"

class QORTyxSwitchEngineImpl;

namespace varnholt {

/// Loads the streams of the components that a repository has opened: first the private representations, then the link
/// containers of the components that are no representations, then the other representations. No failure stops it.
class SessionStreamLoader {
public:
    /// Each pointer may be null.
    struct Options {
        QORIPLMSelectiveLoadingRuleSet* rules = nullptr;
        bool useWizard = false;
        /// A snapshot of the virtual switch engine.
        QORQuvSharable* downloaded = nullptr;
        QORIPLMEngineListener* listener = nullptr;
    };

    explicit SessionStreamLoader(const Options& options);
    ~SessionStreamLoader();

    /// Once for a component. The minimum mode may be empty.
    void Add(const QORZogStreamLoadRequest& request, const QORUnicodeString& minimumMode);
    /// A representation that fails is reported to the listener only, and not appended to `failed`.
    void Load(std::vector<QORComponentId>& failed) const;

private:
    QORRef<QORTyxSwitchEngineImpl> MakeEngine() const;
    void Switch(QORTyxSwitchEngineImpl& engine) const;
    void ValidateWithFallback(QORTyxSwitchEngineImpl& engine) const;
    void Report(const QORListPtrQORZogSwitchOperation& operations) const;
    [[nodiscard]] bool LoadLinkContainer(const QORComponentId& component) const;

    Options m_options;
    QORRef<QORTyxSwitchEngineImpl> m_privateEngine;
    QORRef<QORTyxSwitchEngineImpl> m_ordinaryEngine;
    std::vector<QORComponentId> m_external;
};

}  // namespace varnholt
