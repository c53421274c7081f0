#include "varnholt/platform/identifiers/QORPLMIdentificationAccessToolbox.h"

#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/system/Environment.h"

#include <bitset>
#include <map>
#include <string>
#include <vector>

namespace {

struct Switch {
    std::string overrideName;
    bool on = false;
};

struct Switches {
    std::bitset<16> own = 1 << QORPLMIdentificationAccessToolbox::InvalidateOnGarbageAndLoad
                          | 1 << QORPLMIdentificationAccessToolbox::RelationalCheckAndRecovery;
    std::vector<std::vector<Switch>> tables;  ///< Indexed by type, since each link asks several switches
    std::map<std::string, bool, std::less<>> overrides;
};

Switches& TheSwitches()
{
    static Switches* const switches = new Switches;  // still read while static objects are destroyed
    return *switches;
}

Switch* FindSwitch(int index, int type)
{
    std::vector<std::vector<Switch>>& tables = TheSwitches().tables;
    if (type < 0 || type >= std::ssize(tables))
        return nullptr;
    std::vector<Switch>& table = tables[type];
    return index >= 0 && index < std::ssize(table) ? &table[index] : nullptr;
}

}  // namespace

bool QORPLMIdentificationAccessToolbox::IsActivated(ActivationVariable variable)
{
    return TheSwitches().own.test(variable);
}

void QORPLMIdentificationAccessToolbox::SetActivated(ActivationVariable variable, bool on)
{
    TheSwitches().own.set(variable, on);
}

void QORPLMIdentificationAccessToolbox::InitOther(int count, int type)
{
    QOR_ASSERT(count >= 0 && type >= 0);
    std::vector<std::vector<Switch>>& tables = TheSwitches().tables;
    if (type >= std::ssize(tables))
        tables.resize(type + 1);
    tables[type].assign(count, Switch());
}

bool QORPLMIdentificationAccessToolbox::AddActivationStatus(int index, bool byDefault, const char* name, int type,
                                                            bool overridable, bool fromEnvironment)
{
    Switch* const added = FindSwitch(index, type);
    QOR_ASSERT(added && name);
    *added = {overridable ? name : "", fromEnvironment ? QORQuvGetBoolEnvValue(name, byDefault) : byDefault};

    const auto& overrides = TheSwitches().overrides;
    if (const auto found = overrides.find(name); overridable && found != overrides.end())
        added->on = found->second;
    return added->on;
}

void QORPLMIdentificationAccessToolbox::ForceActivation(int index, int type)
{
    Switch* const forced = FindSwitch(index, type);
    QOR_ASSERT(forced);
    *forced = {.on = true};
}

bool QORPLMIdentificationAccessToolbox::_IsActivated(int index, int type)
{
    const Switch* const found = FindSwitch(index, type);
    return found && found->on;
}

void QORPLMIdentificationAccessToolbox::OverrideActivation(std::string_view name, bool on)
{
    QOR_ASSERT(!name.empty());
    TheSwitches().overrides[std::string(name)] = on;
    for (std::vector<Switch>& table : TheSwitches().tables) {
        for (Switch& registered : table) {
            if (registered.overrideName == name)
                registered.on = on;
        }
    }
}
