/*
 * Subscribes to nine events of the current session and turns each notification into a line of
 * text, in the order heard. The constructor makes the subscriptions, their callbacks append to one
 * list, and Take hands that list over and leaves it empty, so a test can check the events between
 * two points.
 */
#pragma once

#include "varnholt/document/notifications/DocumentNotifications.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/session/QORIDocLifeEvents.h"
#include "varnholt/document/session/QORSession.h"

#include <string>
#include <utility>
#include <vector>

namespace varnholt::test {

/// Listens to the life events of the session, which must exist. Each is noted as a label, followed by the storage
/// names of the documents that it is about: "Remove T1.T".
class LifeEventLog : public QOREventSubscriber {
public:
    using Lines = std::vector<std::string>;

    LifeEventLog()
    {
        const QORIDocLifeEvents_var events = QORSession::GetPtrSession();
        const std::pair<const char*, const char*> labels[] = {
            {events->EvtBeforeDocInitNotification(), "BeforeInit"},
            {events->EvtInitializeDocumentNotification(), "Initialize"},
            {events->EvtAfterDocInitNotification(), "AfterInit"},
            {events->EvtRemoveDocumentNotification(), "Remove"},
            {events->EvtEndOpenNotification(), "EndOpen"},
            {events->EvtStartSaveNotification(), "StartSave"},
            {events->EvtEndSaveNotification(), "EndSave"},
            {events->EvtAddRefForLockNotification(), "Lock"},
            {events->EvtReleaseForLockNotification(), "Unlock"},
        };
        for (const auto& labelled : labels) {
            // The label is copied, since `labelled` refers to a local array that ends with the
            // constructor. The callback also holds `this`, so the log must stay at its address
            // while it is subscribed.
            const auto note = [this, label = labelled.second](auto, auto, QORNotification* notification, auto) {
                m_lines.push_back(label + NamesIn(notification));
            };
            AddSubscription(events.Get(), labelled.first, note, QORIDocLifeEvents::ClassName());
        }
    }

    /// What was heard since the last call.
    Lines Take() { return std::exchange(m_lines, {}); }

private:
    static std::string NamesIn(QORNotification* notification)
    {
        // Each name brings its own leading space: a notification without documents leaves the bare
        // label, and two opened documents give "EndOpen T1.T T2.T".
        std::string names;
        if (const auto* one = dynamic_cast<QORDocumentNotification*>(notification))
            names = ' ' + one->GiveDocument()->storageName();
        // Tried whatever the first cast gave, and it appends, so a name found above is kept.
        if (const auto* many = dynamic_cast<QOREndOpenNotification*>(notification)) {
            for (const QORDocument* document : many->GetOpenedDocList())
                names += ' ' + document->storageName();
        }
        return names;
    }

    Lines m_lines;
};

}  // namespace varnholt::test
