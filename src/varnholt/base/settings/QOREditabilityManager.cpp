/*
 * Keeps one lazily made manager that joins three sources: the saved setting, the session
 * preference and the configuration in force. Setting a configuration saves it for a later manager,
 * while activating one writes the preference and changes what GetParameters answers at once.
 * Activation remembers the former configuration so that deactivation can put it back. Values read
 * from either repository are checked for range before they become enumerators.
 */
#include "varnholt/base/settings/QOREditabilityManager.h"

#include "varnholt/platform/components/QORProxySpace.h"
#include "varnholt/platform/settings/QORSettingRepository.h"

#include <memory>

namespace {

using Configuration = QOREditabilityManager::QORPLMEditabilityConfiguration;
using Mode = QOREditabilityManager::QORPLMEditabilityMode;
using Strategy = QOREditabilityManager::QORPLMEditabilityStrategy;
using Status = QOREditabilityManager::QORPLMDefaultEditStatus;

// GetParameters finds a row by its position, so row n must describe configuration n, with no gap.
// A new configuration needs a row here and a new Last.
constexpr QOREditabilityParameters kConfigurations[] = {
    {Configuration{1}, Mode::Explicit, Strategy::Unmanaged, Status::Editable},
    {Configuration{2}, Mode::Explicit, Strategy::Unmanaged, Status::ReadOnly},
    {Configuration{3}, Mode::Implicit, Strategy::Optimistic, Status::ReadOnly},
    {Configuration{4}, Mode::Explicit, Strategy::Optimistic, Status::ReadOnly},
    {Configuration{5}, Mode::Implicit, Strategy::Pessimistic, Status::ReadOnly},
    {Configuration{6}, Mode::Explicit, Strategy::Pessimistic, Status::FromReservation},
};

constexpr const char* kConfigurationSetting = "EditabilityConfiguration";
constexpr const char* kBehaviorSetting = "BehaviorForNewComponents";
constexpr const char* kSessionPreference = "PLMEditabilitySessionDefaultConfig";

std::unique_ptr<QOREditabilityManager> instance;

QORSettingRepository* Settings()
{
    return QORSettingRepository::GetRepository("Editability");
}

QORSysPreferenceRepository* Preferences()
{
    return QORSysPreferenceRepository::GetRepository("EditabilitySessionOptions");
}

bool IsValid(Configuration configuration)
{
    return configuration >= Configuration::First && configuration <= Configuration::Last;
}

/// The setting when it lies between `first` and `last`, else `otherwise`.
template <class Enum>
Enum ReadInRange(const QORSettingRepository* repository, const char* name, Enum first, Enum last, Enum otherwise)
{
    // A value counts only if ReadSetting returns more than 0 and the number is in range. A stored
    // 9 for a configuration of 1 to 6 yields `otherwise`, which keeps a bad number from indexing
    // past the table.
    int value = 0;
    const bool usable = repository && repository->ReadSetting(name, value) > 0 && value >= static_cast<int>(first)
                        && value <= static_cast<int>(last);
    return usable ? static_cast<Enum>(value) : otherwise;
}

[[nodiscard]] HRESULT WriteAndSave(const char* name, int value)
{
    QORSettingRepository* settings = Settings();
    if (!settings || settings->WriteSetting(name, value) != 1)
        return E_FAIL;
    return settings->SaveRepository();
}

[[nodiscard]] HRESULT ChangeLock(HRESULT (QORSettingRepository::*change)(std::string_view))
{
    QORSettingRepository* settings = Settings();
    if (!settings)
        return E_UNEXPECTED;
    // The repository is saved only after the lock has changed. A failed change becomes E_FAIL,
    // while the result of the save is passed on as it is.
    return FAILED((settings->*change)(kConfigurationSetting)) ? E_FAIL : settings->SaveRepository();
}

bool SwitchEditabilityIsImmediate()
{
    const QORProxySpace space = QORProxySpace::GetAuthoringProxySpace();
    // S_OK from the search means that an unsaved component was found, and the switch must wait.
    // Without an authoring space there is nothing to search, so the switch may go ahead.
    return !space || QORComponentIdSearch::Search({space, QORComponentIdFilter::kUnsaved}) != S_OK;
}

}  // namespace

// m_current copies m_fromSettings, which therefore has to stay declared first in the class. The
// session preference is not read here.
QOREditabilityManager::QOREditabilityManager()
    : m_fromSettings(
        ReadInRange(Settings(), kConfigurationSetting, Configuration::First, Configuration::Last, Configuration::First))
    , m_current(m_fromSettings)
{
}

QOREditabilityManager& QOREditabilityManager::Get()
{
    if (!instance)
        instance.reset(new QOREditabilityManager);
    return *instance;
}

void QOREditabilityManager::DeleteEditabilityManager()
{
    // References obtained from Get dangle after this, and the record of an activated mode is lost
    // with the object.
    instance.reset();
}

QOREditabilityParameters QOREditabilityManager::GetParameters()
{
    // Configurations count from 1 and rows from 0: configuration 3 reads row 2, which is Implicit,
    // Optimistic, ReadOnly.
    return kConfigurations[static_cast<int>(Get().m_current) - 1];
}

HRESULT QOREditabilityManager::GetEditabilityParameters(Mode& mode, Strategy& strategy, Status& status) const
{
    const QOREditabilityParameters parameters = GetParameters();
    mode = parameters.mode;
    strategy = parameters.strategy;
    status = parameters.defaultStatus;
    return S_OK;
}

Configuration QOREditabilityManager::SessionConfiguration() const
{
    return ReadInRange(Preferences(), kSessionPreference, Configuration::First, Configuration::Last, m_fromSettings);
}

HRESULT QOREditabilityManager::GetEditabilityConfiguration(Configuration& configuration) const
{
    configuration = SessionConfiguration();
    return S_OK;
}

HRESULT QOREditabilityManager::GetEditabilityConfigurationFromSettings(Configuration& configuration) const
{
    configuration = m_fromSettings;
    return S_OK;
}

HRESULT QOREditabilityManager::SetEditabilityConfigurationInSettings(Configuration configuration)
{
    if (!IsValid(configuration))
        return E_INVALIDARG;
    // The member follows only a successful save, so it never holds a value that failed to be
    // written. m_current is left alone, and GetParameters answers as before.
    QOR_RETURN_IF_FAILED(WriteAndSave(kConfigurationSetting, static_cast<int>(configuration)));
    m_fromSettings = configuration;
    return S_OK;
}

HRESULT QOREditabilityManager::SetEditabilityConfiguration(Configuration configuration)
{
    return SetEditabilityConfigurationInSettings(configuration);
}

HRESULT QOREditabilityManager::SwitchEditabilityConfiguration(Configuration configuration)
{
    // S_FALSE is a success code, so a FAILED test does not tell "already set" from "changed".
    if (configuration == m_fromSettings)
        return S_FALSE;
    return SwitchEditabilityIsImmediate() ? SetEditabilityConfigurationInSettings(configuration) : E_FAIL;
}

bool QOREditabilityManager::PutInForce(Configuration configuration)
{
    QORSysPreferenceRepository* preferences = Preferences();
    // Without the preference repository neither the preference nor m_current changes, so the two
    // do not part.
    if (!preferences)
        return false;
    preferences->WriteSetting(kSessionPreference, static_cast<int>(configuration));
    m_current = configuration;
    return true;
}

HRESULT QOREditabilityManager::ActivateEditabilityMode(Configuration configuration)
{
    if (!IsValid(configuration))
        return E_INVALIDARG;
    // Read before PutInForce, which overwrites the preference this value may come from.
    const Configuration former = SessionConfiguration();
    // Asking for the configuration the session already has skips the search for unsaved components
    // and still counts as an activation.
    if (former != configuration && !(SwitchEditabilityIsImmediate() && PutInForce(configuration)))
        return E_FAIL;
    // Only one level is kept. From 1, activating 3 and then 5 leaves 3 here, so the deactivation
    // goes back to 3.
    m_beforeActivation = former;
    return S_OK;
}

HRESULT QOREditabilityManager::DeactivateEditabilityMode()
{
    if (!m_beforeActivation)
        return E_FAIL;
    // A mode that cannot be put back stays in force, and active.
    if (*m_beforeActivation != SessionConfiguration() && !PutInForce(*m_beforeActivation))
        return E_FAIL;
    // Cleared only once the former configuration is back; a second deactivation in a row then gets
    // E_FAIL.
    m_beforeActivation.reset();
    return S_OK;
}

HRESULT QOREditabilityManager::GetBehaviorForNewComponents(BehaviorForNewComponents& behavior) const
{
    using enum BehaviorForNewComponents;
    behavior = ReadInRange(Settings(), kBehaviorSetting, DoNothingAfterSave, ReserveAfterSave, DoNothingAfterSave);
    return S_OK;
}

HRESULT QOREditabilityManager::SetBehaviorForNewComponents(BehaviorForNewComponents behavior)
{
    return WriteAndSave(kBehaviorSetting, static_cast<int>(behavior));
}

HRESULT QOREditabilityManager::Lock()
{
    return ChangeLock(&QORSettingRepository::Lock);
}

HRESULT QOREditabilityManager::Unlock()
{
    return ChangeLock(&QORSettingRepository::Unlock);
}

HRESULT QOREditabilityManager::GetLock(char& locked) const
{
    const QORSettingRepository* settings = Settings();
    if (!settings)
        return E_FAIL;
    // On failure `locked` is not written, so the caller must look at the result first.
    locked = settings->IsLocked(kConfigurationSetting) ? 1 : 0;
    return S_OK;
}
