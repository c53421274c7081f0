#pragma once

#include "varnholt/platform/text/QORQuvKeyString.h"

#include <cstdint>

/// Counts the events of the document and modeler layers. An event that is enabled in its QORQuvEventSource is also
/// emitted to the event controller's listeners.
class QORTyxMonitor {
public:
    enum Event : unsigned {
        ContainerSaved = 1,
        ContainerLoaded = 2,
        ContainerClosed = 3,
        ContainerCreated = 4,
        DocumentLoaded = 5,
        DocumentSaved = 6,
        DocumentClosed = 7,
        DocumentCreated = 8,
        WarmStartSaveToLog = 9,
        FeaturesUpdate = 10,
        OutOfDateFeatures = 11,
        Features = 12,
        LoadedFeatures = 13,
        Attributes = 14,
        FeatureModifications = 15,
        FeatureGet = 16,
        PrtContainerInit = 17,
        BRepContainerInit = 18,
        ProxyContainerInit = 19,
        BRepAccess = 20,
        ChangeRep = 21,
        BuildPerForLinearBody = 22,
        SetGraphicAttribute = 23,
        Dispatch = 24,
        SymbolicLinkCreated = 25,
        SymbolicLinkFound = 26,
        SymbolicLinkLookup = 27,
    };

    struct Counter {
        QORQuvKeyString name;
        std::uint32_t count = 0;
        std::uint64_t total = 0;
    };

    QORTyxMonitor() = delete;

    /// Counts one occurrence and gives the event's count; 0 for a number that is no event.
    static std::uint32_t Add(unsigned event, std::uint32_t value = 1);

    /// Gives the next counter that has reached `minimumCount` and answers 1; 0 at the end. Start with a position of 0.
    static int NextValue(unsigned& position, Counter& counter, std::uint32_t minimumCount);
};

/// The same walk over the counters that are not zero, with the identity of the key as name: 1, or 0 at the end, where
/// it clears both outputs and leaves the position alone.
int QORTyxMonitorNextValue(unsigned& position, std::uint64_t& name, std::uint32_t& count);
