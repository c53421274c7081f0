#pragma once

#include "varnholt/platform/collections/QORQuvAny.h"
#include "varnholt/platform/collections/QORQuvSharable.h"
#include "varnholt/platform/text/QORQuvKeyString.h"

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

class QORQuvEventSource;

/// One kind of event, with how often it happened and the sum of its weights.
struct QORQuvEvent {
    QORQuvKeyString name;
    unsigned id = 0;
    std::uint64_t count = 0;
    std::uint64_t total = 0;
};

/// One occurrence of an event: `source.Emit(id).Add("text").weight(3).Commit();`
class QORQuvEventContext {
public:
    QORQuvEventContext& Add(QORQuvAny argument);
    QORQuvEventContext& weight(std::uint64_t weight);
    /// Counts the occurrence and hands it to every listener.
    void Commit();

    QORQuvKeyString GetSourceName() const { return m_sourceName; }
    const QORQuvEvent& GetEvent() const { return m_event; }
    const std::vector<QORQuvAny>& GetArguments() const { return m_arguments; }
    std::uint64_t GetWeight() const { return m_weight; }

private:
    friend class QORQuvEventSource;
    QORQuvEventContext(QORQuvKeyString sourceName, QORQuvEvent& event)
        : m_sourceName(sourceName)
        , m_event(event)
    {
    }

    QORQuvKeyString m_sourceName;
    QORQuvEvent& m_event;
    std::vector<QORQuvAny> m_arguments;
    std::uint64_t m_weight = 1;
};

/// A named set of events, numbered from 0 to 31. An emitter asks IsEnabled before it builds the arguments.
class QORQuvEventSource {
public:
    static constexpr unsigned kEventCount = 32;

    explicit QORQuvEventSource(QORQuvKeyString name)
        : m_name(name)
    {
    }

    QORQuvKeyString GetName() const { return m_name; }

    /// The event starts disabled. A number that is taken or out of range is ignored.
    void AddEvent(QORQuvKeyString name, unsigned id);
    /// Null for an unknown number. An event lives as long as its source.
    QORQuvEvent* LocateById(unsigned id);

    void Enable(unsigned id, bool enabled = true);
    /// Bit n is set while event n is enabled.
    std::uint32_t GetEnabledMask() const { return m_enabled; }
    bool IsEnabled(unsigned id) const { return id < kEventCount && (m_enabled >> id & 1) != 0; }

    /// The event must have been added.
    [[nodiscard]] QORQuvEventContext Emit(unsigned id);

private:
    QORQuvKeyString m_name;
    std::array<std::optional<QORQuvEvent>, kEventCount> m_events;
    std::uint32_t m_enabled = 0;
};

/// Receives the events of all sources.
class QORQuvEventListener : public QORQuvSharable {
public:
    virtual void OnEvent(const QORQuvEventContext& context) = 0;
};

/// The event sources and the listeners of the process.
class QORQuvEventController {
public:
    static QORQuvEventController& get();

    /// The source of that name, made by the first call and kept for the life of the process.
    QORQuvEventSource& AddSource(QORQuvKeyString name);

    /// The controller holds a reference on each listener.
    void AddListener(QORQuvEventListener* listener);
    void RemoveListener(QORQuvEventListener* listener);

private:
    friend class QORQuvEventContext;

    std::deque<QORQuvEventSource> m_sources;
    std::vector<QORRef<QORQuvEventListener>> m_listeners;
};
