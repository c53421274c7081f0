/*
 * Checks who hears an event, in what order, and when a subscription ends. Ringing a Bell
 * dispatches through its default callback manager, and each callback leaves a mark in a string
 * that the tests compare. Subscriptions are made directly on the bell or through IBellEvents,
 * which the BellEvents extension answers for it. Further tests cover which manager an object gets
 * by default, and numbered event sources that report to listeners.
 */
#include "varnholt/platform/events/QORCallbackManager.h"
#include "varnholt/platform/events/QORInterfaceEvents.h"
#include "varnholt/platform/events/QORNotification.h"
#include "varnholt/platform/events/QORQuvEventController.h"
#include "varnholt/platform/object/QORTie.h"
#include "varnholt/platform/object/Registration.h"

#include <gtest/gtest.h>
#include <string>

namespace {

class IBellEvents : public QORInterfaceEvents {
    QOR_INTERFACE(IBellEvents, QORInterfaceEvents);
};
QOR_TIE(IBellEvents, AddSubscription, RemoveSubscriptionsOn, RemoveInterfaceSubscriptions, GetCallbackManager);

class Bell : public QORBaseUnknown {
    QOR_CLASS(Bell, QORBaseUnknown);

public:
    void Ring(const char* event) { QORGetDefaultCallbackManager(this)->DispatchCallbacks(event, nullptr, this); }
};

class BellEvents : public QOREventSubscriber {
    QOR_CLASS(BellEvents, QOREventSubscriber);
};
QOR_DEFINE_EXTENSION(BellEvents, "Bell", QORExtensionKind::Data);
QOR_ANSWERS(BellEvents, IBellEvents);

// The order of the members matters: they are destroyed in reverse, so the listener goes before the
// bell, and the string that callbacks write to goes last.
class Callbacks : public testing::Test {
protected:
    // Takes whatever arguments a dispatch passes and ignores them.
    QORSubscriberMethod Note(char mark)
    {
        return [this, mark](auto...) { heard += mark; };
    }

    std::string heard;
    Bell bell;
    QOREventSubscriber listener;
};

TEST_F(Callbacks, ReachTheSubscribersOfTheEventInOrder)
{
    int data = 0;
    listener.AddCallback(&bell, "ding", Note('a'));
    listener.AddCallback(&bell, "dong", Note('x'));
    listener.AddCallback(
        &bell, "ding",
        [&](std::string event, QORBaseUnknown* sender, QORNotification*, void* given) {
            // Marks b only if name, sender and the data pointer given at subscription all arrive
            // unchanged; otherwise the string shows a question mark.
            heard += event == "ding" && sender == &bell && given == &data ? 'b' : '?';
        },
        &data);
    bell.Ring("ding");
    EXPECT_EQ(heard, "ab");
}

TEST_F(Callbacks, MatchTheNotificationsClassWithoutAnEventName)
{
    listener.AddCallback(&bell, "QORNotification", Note('a'));
    QORNotification notification;
    // With no event name, the class name of the notification selects the subscribers.
    QORGetDefaultCallbackManager(&bell)->DispatchCallbacks(nullptr, &notification, &bell);
    EXPECT_EQ(heard, "a");
}

TEST_F(Callbacks, MayEndAndBeginDuringADispatch)
{
    auto doomed = QORMakeRef<QOREventSubscriber>();
    // The lambda refers to the variable that its own subscription initialises. That works because
    // it is read only during a dispatch, after the assignment.
    const QORCallback once = listener.AddCallback(&bell, "ding", [&](auto...) {
        listener.RemoveCallback(once);
        doomed = nullptr;
        // A callback added during a dispatch waits for the next one: the first ring gives a, the
        // second only n. The d of the destroyed subscriber is never heard.
        listener.AddCallback(&bell, "ding", Note('n'));
        heard += 'a';
    });
    doomed->AddCallback(&bell, "ding", Note('d'));

    bell.Ring("ding");
    EXPECT_EQ(heard, "a");
    bell.Ring("ding");
    EXPECT_EQ(heard, "an");
}

TEST_F(Callbacks, StopWhenAListenerDestroysTheSender)
{
    auto sender = QORMakeRef<Bell>();
    // This drops the reference that the test holds on the bell in the middle of its dispatch. The
    // next callback must not run, and Ring must not touch its object after dispatching.
    listener.AddCallback(sender.Get(), "ding", [&](auto...) { sender = nullptr; });
    listener.AddCallback(sender.Get(), "ding", Note('a'));
    sender->Ring("ding");
    EXPECT_EQ(heard, "");
}

TEST_F(Callbacks, ThroughAnInterfaceAreRemovedByEventDataOrInterface)
{
    const QORHandle<IBellEvents> events = &bell;
    int first = 0;
    int second = 0;
    listener.AddSubscription(events.Get(), "ding", Note('a'), "IBellEvents", &first);
    listener.AddSubscription(events.Get(), "ding", Note('b'), "IBellEvents", &second);
    listener.AddCallback(&bell, "ding", Note('c'));

    // No subscription has this event name, so nothing is removed.
    listener.RemoveSubscriptionsOn(events.Get(), "dong", "IBellEvents");
    // The data pointer picks out a alone, and the next ring gives b and c.
    listener.RemoveSubscriptionsOn(events.Get(), "ding", "IBellEvents", &first);
    bell.Ring("ding");
    // Ends b but spares c, which was subscribed on the bell and not through the interface. The
    // whole is b, c, c.
    listener.RemoveInterfaceSubscriptions(events.Get(), "IBellEvents");
    bell.Ring("ding");
    EXPECT_EQ(heard, "bcc");
}

TEST_F(Callbacks, OfAnObjectAreFlushedWithThoseOfItsExtensions)
{
    Bell other;
    EXPECT_EQ(QORFindDefaultCallbackManager(&other), nullptr);
    // The extension of the other bell is the subscriber here, so there are callbacks in both
    // directions: its own on the first bell, and the listener's on it.
    QORHandle<IBellEvents>(&other)->AddSubscription(QORHandle<IBellEvents>(&bell).Get(), "ding", Note('o'), nullptr);
    listener.AddCallback(&other, "ding", Note('l'));
    bell.Ring("ding");
    other.Ring("ding");

    // After these two calls neither direction is left, and the rings below add nothing.
    QORSysRemoveAllRemainingCallbacks(&other);
    QORDeactivateAllSubscribersCallbacks(&other);
    bell.Ring("ding");
    other.Ring("ding");
    EXPECT_EQ(heard, "ol");
}

class Chime : public QORCallbackManager {
    QOR_CLASS(Chime, QORCallbackManager);
};

// Has no class description of its own, and must still be recognised as a manager.
class QuietChime : public Chime {};

TEST(DefaultManagers, OfAManagerIsItselfAndOfAnyOtherObjectItsOwn)
{
    QORCallbackManager plain;
    Chime chime;
    QuietChime quiet;
    Bell fronted;
    // A bell whose implementation is a manager gets that manager as its default.
    fronted.SetImpl(&chime);
    const struct {
        QORBaseUnknown* object;
        QORCallbackManager* manager;
    } managers[] = {{&plain, &plain}, {&chime, &chime}, {&quiet, &quiet}, {&fronted, &chime}};
    for (const auto& [object, manager] : managers) {
        EXPECT_EQ(QORFindDefaultCallbackManager(object), manager);
        EXPECT_EQ(QORGetDefaultCallbackManager(object), manager);
    }

    Bell bell;
    EXPECT_EQ(QORFindDefaultCallbackManager(&bell), nullptr);
    // Finding does not create a manager, but getting does, once; later calls of either kind return
    // the same one.
    QORCallbackManager* const made = QORGetDefaultCallbackManager(&bell);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, static_cast<QORBaseUnknown*>(&bell));
    EXPECT_EQ(QORGetDefaultCallbackManager(&bell), made);
    EXPECT_EQ(QORFindDefaultCallbackManager(&bell), made);
    EXPECT_EQ(QORFindDefaultCallbackManager(nullptr), nullptr);
    EXPECT_EQ(QORGetDefaultCallbackManager(nullptr), nullptr);
}

TEST(NumberedEvents, AreCountedAndHandedToListeners)
{
    struct Listener : QORQuvEventListener {
        void OnEvent(const QORQuvEventContext& context) override
        {
            heard += context.GetSourceName().ToStdString() + '.' + context.GetEvent().name.ToStdString();
            for (const QORQuvAny& argument : context.GetArguments())
                heard += ' ' + argument.GetString().ToStdString();
        }
        std::string heard;
    };
    const auto listener = QORMakeRef<Listener>();
    QORQuvEventController& controller = QORQuvEventController::get();
    QORQuvEventSource& source = controller.AddSource("oven");
    source.AddEvent("baked", 31);
    source.Enable(31);
    // No event has this number, so its bit stays clear and the mask is 1 << 31 alone. Asking for
    // the source by name again returns the existing one, with its mask.
    source.Enable(4);
    EXPECT_EQ(controller.AddSource("oven").GetEnabledMask(), 0x80000000u);

    controller.AddListener(listener.Get());
    source.Emit(31).Add("loaves").Add(3).weight(5).Commit();
    controller.RemoveListener(listener.Get());
    // Nobody listens any more, but the event is still counted. It was given no weight and adds 1,
    // so the total is 5 + 1 = 6.
    source.Emit(31).Commit();

    EXPECT_EQ(listener->heard, "oven.baked loaves 3");
    EXPECT_EQ(source.LocateById(31)->count, 2u);
    EXPECT_EQ(source.LocateById(31)->total, 6u);
    EXPECT_EQ(source.LocateById(32), nullptr);
}

}  // namespace
