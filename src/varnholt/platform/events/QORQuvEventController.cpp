#include "varnholt/platform/events/QORQuvEventController.h"

#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/object/NeverFreed.h"

#include <utility>

QORQuvEventContext& QORQuvEventContext::Add(QORQuvAny argument)
{
    m_arguments.push_back(std::move(argument));
    return *this;
}

QORQuvEventContext& QORQuvEventContext::weight(std::uint64_t weight)
{
    m_weight = weight;
    return *this;
}

void QORQuvEventContext::Commit()
{
    ++m_event.count;
    m_event.total += m_weight;

    const auto listeners = QORQuvEventController::get().m_listeners;  // a listener may add or remove others
    for (const auto& listener : listeners)
        listener->OnEvent(*this);
}

void QORQuvEventSource::AddEvent(QORQuvKeyString name, unsigned id)
{
    if (id < kEventCount && !m_events[id])
        m_events[id] = QORQuvEvent{.name = name, .id = id};
}

QORQuvEvent* QORQuvEventSource::LocateById(unsigned id)
{
    if (id >= kEventCount)
        return nullptr;
    std::optional<QORQuvEvent>& event = m_events[id];
    return event ? &*event : nullptr;
}

void QORQuvEventSource::Enable(unsigned id, bool enabled)
{
    if (LocateById(id))
        m_enabled = enabled ? m_enabled | 1u << id : m_enabled & ~(1u << id);
}

QORQuvEventContext QORQuvEventSource::Emit(unsigned id)
{
    QORQuvEvent* event = LocateById(id);
    QOR_ASSERT(event);
    return {m_name, *event};
}

QORQuvEventController& QORQuvEventController::get()
{
    static auto* const controller =
        varnholt::NeverFreed<QORQuvEventController>();  // events may be emitted while the process exits
    return *controller;
}

QORQuvEventSource& QORQuvEventController::AddSource(QORQuvKeyString name)
{
    for (QORQuvEventSource& source : m_sources) {
        if (source.GetName() == name)
            return source;
    }
    return m_sources.emplace_back(name);
}

void QORQuvEventController::AddListener(QORQuvEventListener* listener)
{
    if (listener)
        m_listeners.emplace_back(listener);
}

void QORQuvEventController::RemoveListener(QORQuvEventListener* listener)
{
    std::erase_if(m_listeners, [&](const auto& held) { return held.Get() == listener; });
}
