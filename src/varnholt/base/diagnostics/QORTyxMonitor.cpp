/*
 * Registers a fixed table of events with the event controller and keeps their counts there. The
 * first call that needs the table does the registration and stores, by event number, pointers to
 * the source and the event. Adding a value then either goes through the source, when the event is
 * enabled, or raises the event's own count and total. The two walks read the same events, so they
 * also register the table if nothing was counted before.
 */
#include "varnholt/base/diagnostics/QORTyxMonitor.h"

#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/events/QORQuvEventController.h"

#include <algorithm>
#include <array>

namespace {

struct EventRow {
    QORTyxMonitor::Event number;
    const char* name;
    const char* source;
};

constexpr const char* kSources[] = {"MON", "Tyx", "Zerk", "Frolm", "Yarp"};

// The numbers must run from 1 to the number of rows without a gap or a duplicate, in whatever
// order the rows stand. The lookup array has one slot more than there are rows, 28 for these 27,
// and is indexed by number, so a row numbered 28 without a further row would write past its end.
constexpr EventRow kEvents[] = {
    {QORTyxMonitor::ContainerSaved, "ContainerSaved", "Tyx"},
    {QORTyxMonitor::ContainerLoaded, "ContainerLoaded", "Tyx"},
    {QORTyxMonitor::ContainerClosed, "ContainerClosed", "Tyx"},
    {QORTyxMonitor::ContainerCreated, "ContainerCreated", "Tyx"},
    {QORTyxMonitor::DocumentLoaded, "DocumentLoaded", "Tyx"},
    {QORTyxMonitor::DocumentSaved, "DocumentSaved", "Tyx"},
    {QORTyxMonitor::DocumentClosed, "DocumentClosed", "Tyx"},
    {QORTyxMonitor::DocumentCreated, "DocumentCreated", "Tyx"},
    {QORTyxMonitor::WarmStartSaveToLog, "WarmStartSaveToLog", "Tyx"},
    {QORTyxMonitor::FeaturesUpdate, "FeaturesUpdate", "Zerk"},
    {QORTyxMonitor::OutOfDateFeatures, "OutOfDateFeatures", "Zerk"},
    {QORTyxMonitor::Features, "Features", "Zerk"},
    {QORTyxMonitor::LoadedFeatures, "LoadedFeatures", "Zerk"},
    {QORTyxMonitor::Attributes, "Attributes", "Zerk"},
    {QORTyxMonitor::FeatureModifications, "FeatureModifications", "Zerk"},
    {QORTyxMonitor::FeatureGet, "FeatureGet", "Zerk"},
    {QORTyxMonitor::PrtContainerInit, "PrtContainerInit", "Frolm"},
    {QORTyxMonitor::BRepContainerInit, "BRepContainerInit", "Frolm"},
    {QORTyxMonitor::ProxyContainerInit, "ProxyContainerInit", "Frolm"},
    {QORTyxMonitor::BRepAccess, "BRepAccess", "Frolm"},
    {QORTyxMonitor::ChangeRep, "ChangeRep", "Yarp"},
    {QORTyxMonitor::BuildPerForLinearBody, "BuildPerForLinearBody", "Yarp"},
    {QORTyxMonitor::SetGraphicAttribute, "SetGraphicAttribute", "Yarp"},
    {QORTyxMonitor::Dispatch, "Dispatch", "Yarp"},
    {QORTyxMonitor::SymbolicLinkCreated, "SymbolicLinkCreated", "Tyx"},
    {QORTyxMonitor::SymbolicLinkFound, "SymbolicLinkFound", "Tyx"},
    {QORTyxMonitor::SymbolicLinkLookup, "SymbolicLinkLookup", "Tyx"},
};

struct Entry {
    QORQuvEventSource* source = nullptr;
    QORQuvEvent* event = nullptr;
};

/// By event number; the first is empty.
using Entries = std::array<Entry, std::size(kEvents) + 1>;

Entries RegisterEvents()
{
    QORQuvEventController& controller = QORQuvEventController::get();
    // "MON" has no row in the event table, so this loop is what registers it; the others are
    // looked up again by name for each row.
    for (const char* source : kSources)
        controller.AddSource(source);

    Entries entries;
    for (const EventRow& row : kEvents) {
        QORQuvEventSource& source = controller.AddSource(row.source);
        source.AddEvent(row.name, row.number);
        QORQuvEvent* evt = source.LocateById(row.number);
        QOR_ASSERT(evt);
        entries[row.number] = {&source, evt};
    }
    return entries;
}

/// In line: counting an event, as each symbolic link made does, then costs no call beyond its own.
[[gnu::always_inline]] inline const Entries& GetEntries()
{
    // A static local is initialised once, even when several threads arrive together, so the
    // registration is not repeated.
    static const Entries entries = RegisterEvents();
    return entries;
}

}  // namespace

std::uint32_t QORTyxMonitor::Add(unsigned event, std::uint32_t value)
{
    const Entries& entries = GetEntries();
    // Number 0 is within the array but its slot holds no event, and 28 is beyond it; both give 0.
    if (event >= entries.size() || !entries[event].event)
        return 0;

    const Entry& entry = entries[event];
    // The direct increment is the path without listeners; doing both would count an enabled event
    // here as well as emitting it.
    if (entry.source->IsEnabled(event)) {
        entry.source->Emit(event).weight(value).Commit();
    } else {
        ++entry.event->count;
        entry.event->total += value;
    }
    return static_cast<std::uint32_t>(entry.event->count);
}

int QORTyxMonitor::NextValue(unsigned& position, Counter& counter, std::uint32_t minimumCount)
{
    const Entries& entries = GetEntries();
    position = std::min<unsigned>(position, entries.size());
    while (position < entries.size()) {
        // The position moves on before the test, so on success it already stands behind the
        // counter found. If 3 is the first number with enough occurrences, a walk from 0 returns
        // it with position 4. A minimum of 0 also returns events that never occurred.
        const QORQuvEvent* event = entries[position++].event;
        if (event && event->count >= minimumCount) {
            counter = {event->name, static_cast<std::uint32_t>(event->count), event->total};
            return 1;
        }
    }
    return 0;
}

int QORTyxMonitorNextValue(unsigned& position, std::uint64_t& name, std::uint32_t& count)
{
    // The walk runs on a copy because it advances its position to the end even when it finds
    // nothing.
    unsigned next = position;
    QORTyxMonitor::Counter counter;
    const int found = QORTyxMonitor::NextValue(next, counter, 1);
    name = counter.name.GetIdentity();
    count = counter.count;
    if (found)
        position = next;
    return found;
}
