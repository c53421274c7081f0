#pragma once

#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/object/Result.h"
#include "varnholt/undo/manager/UndoRedoTypes.h"

#include <span>
#include <string>
#include <string_view>

class QORError;
class QORTyxUndoRedoObserver;

namespace varnholt {

/// The events that reach an observer through one form of `ObserverUpdate`.
struct EventFamily {
    unsigned reportNumber = 0;
    const char* description = "";
    /// Only the events about a container become the event of the report, which decides how it is raised.
    bool namesTheEvent = false;
};

/// Gathers the failures of undo observers until the manager deals with them.
class ObserverReport {
public:
    using Observers = std::span<QORTyxUndoRedoObserver* const>;

    /// The first event reported gives the text.
    void SetEvent(const EventFamily& family, QORTyxUndoRedoEventID event, std::string_view arguments);
    void AddFailure(const QORTyxUndoRedoObserver* observer, TyxObserverType type, HRESULT result);
    void SetObservers(Observers models, Observers views);

    /// Only when session undo is being debugged.
    void Print() const;

    /// Logs the report and empties it, but for its event, which stays until an event about a container replaces it.
    /// Gives the error to throw, when the event calls for one.
    QORRef<QORError> Flush();

private:
    std::string Message() const;

    EventFamily m_family;
    QORTyxUndoRedoEventID m_event = QORTyxUndoRedoEventID::OpenTransaction;
    std::string m_eventText;
    std::string m_details;
    std::string m_models;
    std::string m_views;
};

/// How an observer, which may be null, is named in reports.
const char* DescribeObserver(const QORTyxUndoRedoObserver* observer);

}  // namespace varnholt
