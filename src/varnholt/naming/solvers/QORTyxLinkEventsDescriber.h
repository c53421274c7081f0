#pragma once

/// The start or the end of a link session transaction, during which no document is loaded on demand.
class QORTyxLinkEventsDescriber {
public:
    enum class When { Before = 0, After = 1 };
    /// A `ComponentTransaction` is only told to the listeners: it does not keep documents from being loaded.
    enum class Type { Open = 0, Unload = 1, Reroute = 2, Unset = 3, ComponentTransaction = 5 };

    QORTyxLinkEventsDescriber(When when, Type type)
        : m_when(when)
        , m_type(type)
    {
    }

    When GetTimeOccurence() const { return m_when; }
    Type GetType() const { return m_type; }

private:
    When m_when;
    Type m_type;
};
