#pragma once

#include "varnholt/platform/object/Result.h"

#include <cstdint>
#include <optional>

struct QOREditabilityParameters;

/// How PLM data becomes editable in the session: one of six configurations, taken from the settings "Editability" and
/// replaced for a time by an activated mode.
class QOREditabilityManager {
public:
    /// 1 to 6.
    enum class QORPLMEditabilityConfiguration : std::uint8_t { First = 1, Last = 6 };
    enum class QORPLMEditabilityMode : std::uint8_t { Implicit = 0, Explicit = 1 };
    enum class QORPLMEditabilityStrategy : std::uint8_t { Optimistic = 0, Pessimistic = 1, Unmanaged = 2 };
    enum class QORPLMDefaultEditStatus : std::uint8_t { ReadOnly = 0, Editable = 1, FromReservation = 3 };
    enum class BehaviorForNewComponents { DoNothingAfterSave = 0, RecomputeStatusAfterSave = 1, ReserveAfterSave = 2 };

    using Configuration = QORPLMEditabilityConfiguration;

    static QOREditabilityManager& Get();
    static QOREditabilityManager& GetEditabilityManager() { return Get(); }
    /// The next `Get` starts again from the settings.
    static void DeleteEditabilityManager();

    /// What the configuration in force stands for.
    static QOREditabilityParameters GetParameters();
    [[nodiscard]] HRESULT GetEditabilityParameters(QORPLMEditabilityMode& mode, QORPLMEditabilityStrategy& strategy,
                                                   QORPLMDefaultEditStatus& status) const;

    /// The session's preference when there is one, else the configuration of the settings.
    [[nodiscard]] HRESULT GetEditabilityConfiguration(Configuration& configuration) const;
    [[nodiscard]] HRESULT GetEditabilityConfigurationFromSettings(Configuration& configuration) const;

    /// Saves the setting; the configuration in force stays. E_INVALIDARG outside 1 to 6, as for the next three.
    [[nodiscard]] HRESULT SetEditabilityConfigurationInSettings(Configuration configuration);
    [[nodiscard]] HRESULT SetEditabilityConfiguration(Configuration configuration);
    /// The same, but S_FALSE when it is set already and E_FAIL while the session has unsaved components.
    [[nodiscard]] HRESULT SwitchEditabilityConfiguration(Configuration configuration);

    /// Puts a configuration in force until the deactivation. A change is refused while components are unsaved.
    [[nodiscard]] HRESULT ActivateEditabilityMode(Configuration configuration);
    [[nodiscard]] HRESULT DeactivateEditabilityMode();

    /// A setting outside the enumeration reads as DoNothingAfterSave.
    [[nodiscard]] HRESULT GetBehaviorForNewComponents(BehaviorForNewComponents& behavior) const;
    [[nodiscard]] HRESULT SetBehaviorForNewComponents(BehaviorForNewComponents behavior);

    /// The lock on the configuration's setting.
    [[nodiscard]] HRESULT Lock();
    [[nodiscard]] HRESULT Unlock();
    /// `locked` is 1 while the configuration setting is locked, else 0.
    [[nodiscard]] HRESULT GetLock(char& locked) const;

private:
    QOREditabilityManager();

    Configuration SessionConfiguration() const;
    [[nodiscard]] bool PutInForce(Configuration configuration);

    Configuration m_fromSettings;
    Configuration m_current;
    std::optional<Configuration> m_beforeActivation;  ///< Set while a mode is activated.
};

struct QOREditabilityParameters {
    QOREditabilityManager::QORPLMEditabilityConfiguration configuration;
    QOREditabilityManager::QORPLMEditabilityMode mode;
    QOREditabilityManager::QORPLMEditabilityStrategy strategy;
    QOREditabilityManager::QORPLMDefaultEditStatus defaultStatus;
};
