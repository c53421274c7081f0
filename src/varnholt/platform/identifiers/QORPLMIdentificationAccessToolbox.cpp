/*
 * Keeps the layer's own switches in a bitset and those of other layers in tables chosen by type,
 * all in one shared object. A table is declared with InitOther, then filled with
 * AddActivationStatus, and read through _IsActivated or the view that States hands out. Overrides
 * are remembered by name, so that they also reach switches registered later.
 */
#include "varnholt/platform/identifiers/QORPLMIdentificationAccessToolbox.h"

#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/object/NeverFreed.h"
#include "varnholt/platform/system/Environment.h"

#include <algorithm>
#include <bitset>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

/// A table of switches of one type.
struct Table {
    std::vector<std::string> overrideNames;  ///< Empty for a switch that takes no override
    std::unique_ptr<bool[]> states;
    QORPLMIdentificationAccessToolbox::StateTable view;  ///< Of `states`, handed out to readers
};

struct Switches {
    // The enum values are bit positions: 1 << 2 | 1 << 3 is 12, so these two start on and the
    // other bits off.
    std::bitset<16> own = 1 << QORPLMIdentificationAccessToolbox::InvalidateOnGarbageAndLoad
                          | 1 << QORPLMIdentificationAccessToolbox::RelationalCheckAndRecovery;
    /// Indexed by type, since each link asks several switches. A table never moves once made: readers keep its view.
    std::deque<Table> tables;
    std::map<std::string, bool, std::less<>> overrides;
};

Switches& TheSwitches()
{
    static Switches* const switches =
        varnholt::NeverFreed<Switches>();  // still read while static objects are destroyed
    return *switches;
}

Table* FindTable(int type)
{
    std::deque<Table>& tables = TheSwitches().tables;
    return type >= 0 && type < std::ssize(tables) ? &tables[type] : nullptr;
}

/// Made empty when there is none yet.
Table& TableOf(int type)
{
    std::deque<Table>& tables = TheSwitches().tables;
    // Growing a deque at its end leaves references to its elements valid, which the views handed
    // out rely on. Lower types get empty tables as well: asking for type 3 first makes 0 to 3.
    if (type >= std::ssize(tables))
        tables.resize(type + 1);
    return tables[type];
}

// A table made but not declared yet has a count of 0, so no index is in it.
bool IsIn(const Table* table, int index)
{
    return table && index >= 0 && static_cast<std::size_t>(index) < table->view.count;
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
    Table& table = TableOf(type);
    // A new count replaces the array but not the view object, so readers must keep the StateTable
    // reference and not the pointer inside it.
    if (!table.states || table.view.count != static_cast<std::size_t>(count)) {
        table.states = std::make_unique<bool[]>(count);
        table.view = {table.states.get(), static_cast<std::size_t>(count)};
    }
    std::fill_n(table.states.get(), count, false);
    table.overrideNames.assign(count, std::string());
}

bool QORPLMIdentificationAccessToolbox::AddActivationStatus(int index, bool byDefault, const char* name, int type,
                                                            bool overridable, bool fromEnvironment)
{
    Table* const table = FindTable(type);
    QOR_ASSERT(IsIn(table, index) && name);
    // An empty name marks a switch that OverrideActivation must pass over; that method asserts
    // that its own name is not empty.
    table->overrideNames[index] = overridable ? name : "";
    bool& on = table->states[index];
    on = fromEnvironment ? QORQuvGetBoolEnvValue(name, byDefault) : byDefault;

    const auto& overrides = TheSwitches().overrides;
    // Comes last, so a stored override wins over the value taken from the environment or the
    // default.
    if (const auto found = overrides.find(name); overridable && found != overrides.end())
        on = found->second;
    return on;
}

void QORPLMIdentificationAccessToolbox::ForceActivation(int index, int type)
{
    Table* const table = FindTable(type);
    QOR_ASSERT(IsIn(table, index));
    // Without its name the switch is no longer found by OverrideActivation, so a later override
    // cannot turn it off.
    table->overrideNames[index].clear();
    table->states[index] = true;
}

bool QORPLMIdentificationAccessToolbox::_IsActivated(int index, int type)
{
    const Table* const table = FindTable(type);
    return IsIn(table, index) && table->states[index];
}

const QORPLMIdentificationAccessToolbox::StateTable& QORPLMIdentificationAccessToolbox::States(int type)
{
    QOR_ASSERT(type >= 0);
    return TableOf(type).view;
}

void QORPLMIdentificationAccessToolbox::OverrideActivation(std::string_view name, bool on)
{
    QOR_ASSERT(!name.empty());
    TheSwitches().overrides[std::string(name)] = on;
    // Does not stop at the first match, since switches in several tables may share a name.
    for (Table& table : TheSwitches().tables) {
        for (std::size_t index = 0; index < table.view.count; ++index) {
            if (table.overrideNames[index] == name)
                table.states[index] = on;
        }
    }
}
