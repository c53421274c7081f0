/*
 * Checks the names of notification classes, which ancestors a notification admits to, and what it
 * keeps of the objects and flags that it is fed. Names are compared as text and then looked up as
 * registered classes. The notification objects are built directly, without a session; only the
 * fixture for the modification events needs one, because it asks a live document for its
 * interface.
 */
#include "support/PlainSessionTest.h"
#include "varnholt/document/notifications/DocumentNotifications.h"
#include "varnholt/document/notifications/QORDocumentEventsExt.h"
#include "varnholt/document/notifications/QORIDocModificationEvents.h"
#include "varnholt/document/notifications/SpecNotifications.h"
#include "varnholt/document/session/QORRollAvailability.h"
#include "varnholt/document/session/QORSessionEventsExt.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(EventNames, AreTheNamesOfNotificationClasses)
{
    const std::pair<const char*, const char*> names[] = {
        {QORSessionEventsExt::EvtEndOpenNotification(), "QORSessionEventsExtEvtEndOpenNotificationEvt"},
        {QORSessionEventsExt::QORBeginDocUnloadNotif(), "QORSessionEventsExtQORBeginDocUnloadNotifEvt"},
        {QORSessionEventsExt::EvtNoStorageForContainer(), "QORSessionEventsExtEvtNoStorageForContainerEvt"},
        {QORDocumentEventsExt::EvtLoadContainerNotification(), "QORDocumentEventsExtEvtLoadContainerNotificationEvt"},
        {QORRollAvailability::RollAvailable(), "QORRollAvailabilityRollAvailableEvt"},
    };
    for (const auto& [name, expected] : names) {
        EXPECT_STREQ(name, expected);
        const QORMetaClass* described = QueryMetaObject(expected);
        // The name has to lead to a described class of the notification family, so a misspelt name
        // fails even if both columns agree.
        EXPECT_TRUE(described && described->IsAKindOf("QORNotification")) << expected;
    }
}

class DocumentEvents : public varnholt::test::PlainSessionTest {};

TEST_F(DocumentEvents, AreNamedByOneObjectWhileItLives)
{
    QORDocument* document = Make("p");
    const QORIDocModificationEvents_var first = document;
    ASSERT_TRUE(first);
    // While first holds the object, a second query returns the same one rather than making
    // another.
    EXPECT_EQ(QORIDocModificationEvents_var(document).Get(), first.Get());
    EXPECT_STREQ(first->EvtNameModificationNotification(), "QORDocumentEventsExtEvtNameModificationNotificationEvt");
    // This compares addresses, not text: both ways of asking return the same string.
    EXPECT_EQ(first->EvtNameModificationNotification(), QORDocumentEventsExt::EvtNameModificationNotification());
}

TEST(DocumentNotification, KnowsItsOwnClassAndTheFamilyButNothingBetween)
{
    QORContCreationNotification notification;
    for (const char* kind : {"QORContCreationNotification", "QORDocumentNotification", "QORNotification"})
        EXPECT_TRUE(notification.IsAKindOf(kind)) << kind;
    EXPECT_FALSE(notification.IsAKindOf("QORTyxContainerNotification"));

    QORBaseUnknown noContainer;
    // A plain object is no container, so it is accepted here but not given back.
    notification.FeedContainer(&noContainer);
    EXPECT_EQ(notification.GiveContainer(), nullptr);
}

TEST(SaveLoadNotification, KeepsItsSaveFlagAsTheOctetGiven)
{
    QORSaveLoadNotification notification;
    EXPECT_EQ(notification.IsASaveNotification(), 0);
    // 2 is kept as 2 and not reduced to 1; called without an argument, the setter stores 1. The
    // copy is taken in between and keeps its 2.
    notification.SetSaveNotification(2);
    const QORSaveLoadNotification copy = notification;
    EXPECT_EQ(copy.IsASaveNotification(), 2);
    notification.SetSaveNotification();
    EXPECT_EQ(notification.IsASaveNotification(), 1);
}

TEST(SpecNotification, StartsThePathOfAModificationWithItsObject)
{
    QORBaseUnknown object;
    QORBaseUnknown owner;
    // A creation does not put its object into the path, unlike the modification below.
    EXPECT_TRUE(QORCreationNotification(&object).GivePath()->IsEmpty());

    QORAttrNotification modification(&object);
    modification.FeedPath(&owner);
    // The copy has a path of its own. Feeding it again makes it object, owner, owner, while the
    // original stays at object, owner.
    QORAttrNotification copy = modification;
    copy.FeedPath(&owner);

    EXPECT_EQ(*modification.GivePath(), (QORListValQORBaseUnknown_var{&object, &owner}));
    EXPECT_EQ(copy.GivePath()->Size(), 3);
}

TEST(ResultNotification, DoesNotKeepItsObjectAlive)
{
    auto object = QORMakeRef<QORBaseUnknown>();
    const QORResultCompletedNotification notification(object.Get());
    EXPECT_STREQ(notification.Clone()->IsA(), "QORResultCompletedNotification");

    // With the last reference gone the notification has no object to give, and it cannot be cloned
    // any more.
    object = nullptr;
    EXPECT_FALSE(notification.GetObject());
    EXPECT_FALSE(notification.Clone());
}

}  // namespace
