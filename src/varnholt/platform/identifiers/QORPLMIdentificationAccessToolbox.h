#pragma once

#include <cstddef>
#include <string_view>

/// The switches of the identification layer, and tables of switches that other layers keep here.
class QORPLMIdentificationAccessToolbox {
public:
    enum ActivationVariable {
        VersionedIdentifierStream = 1,   ///< Off: relational streams hold identifiers in format 105.
        InvalidateOnGarbageAndLoad = 2,  ///< On: a relation that is garbaged or loaded invalidates its descriptors.
        RelationalCheckAndRecovery = 3,  ///< On: stored relations are checked against their declarations.
        LinksOnInstances = 8,            ///< Off: instances hold links too.
    };

    /// The type of the link layer's table.
    static constexpr int kLinkSwitches = 1;

    /// Where the switches of a table stand, by index; a switch past the count is off.
    struct StateTable {
        const bool* states = nullptr;
        std::size_t count = 0;

        bool operator[](std::size_t index) const { return index < count && states[index]; }
    };

    static bool IsActivated(ActivationVariable variable);
    static void SetActivated(ActivationVariable variable, bool on);

    /// Declares a table of `count` switches, all off.
    static void InitOther(int count, int type);
    /// Registers a switch and answers its state: the override of its name if there is one, else the default.
    /// A switch that is not `overridable` always takes its default. With `fromEnvironment`, an environment variable of
    /// that name is an override too.
    static bool AddActivationStatus(int index, bool byDefault, const char* name, int type, bool overridable = true,
                                    bool fromEnvironment = false);
    static void ForceActivation(int index, int type);
    /// False for a switch that was never registered.
    static bool _IsActivated(int index, int type);
    /// The states of a table's switches, empty for a table not declared yet. The table stays where it is for the whole
    /// process and follows every later declaration and change, so that a reader that asks often may keep it.
    static const StateTable& States(int type);

    /// Sets the switches of that name, whether they are registered already or later.
    static void OverrideActivation(std::string_view name, bool on);
};
