#include "support/SessionTest.h"
#include "varnholt/document/session/QORIDocLifeEvents.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/document/session/QORSessionEventsExt.h"
#include "varnholt/naming/linkables/QORExtensionAdapter.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/platform/object/Registration.h"

using namespace varnholt::test;

namespace {

class Watcher : public QORExtensionAdapter {
    QOR_CLASS(Watcher, QORExtensionAdapter);
};
QOR_DEFINE_EXTENSION(Watcher, "QORContainer", QORExtensionKind::Data);

using ExtensionAdapter = SessionTest;

TEST_F(ExtensionAdapter, SubscribesAndIsNamedAsItsObject)
{
    DataContainer& container = AddData(NewDocument(), "Geometry", "x");
    const QORHandle<Watcher> watcher(&container);
    const QORIDocLifeEvents_var events(QORSession::GetPtrSession());
    int removals = 0;
    watcher->AddSubscription(
        events.Get(), QORSessionEventsExt::EvtRemoveDocumentNotification(), [&](auto...) { ++removals; },
        "QORIDocLifeEvents");

    EXPECT_EQ(QORDocumentServices::Remove(NewDocument()), S_OK);
    container.RemoveInterfaceSubscriptions(events.Get(), "QORIDocLifeEvents");
    EXPECT_EQ(QORDocumentServices::Remove(NewDocument()), S_OK);
    EXPECT_EQ(removals, 1);

    EXPECT_EQ(watcher->GetName_B(QORNameKind::Complete),
              QORILinkableObject_var(&container)->GetName_B(QORNameKind::Complete));
}

TEST_F(ExtensionAdapter, AnswersTheAreasOfALinkableObjectNeutrallyWithOctets)
{
    DataContainer& container = AddData(NewDocument(), "Geometry", "x");
    const QORHandle<Watcher> watcher(&container);
    QORListValQORUnicodeString areas{"kept"};
    unsigned char flag = 2;
    watcher->ListSupportedAreasIdentifier(areas, flag);
    EXPECT_EQ(flag, 2);
    EXPECT_EQ(areas.Size(), 1);
    EXPECT_EQ(watcher->IsAFilledArea("kept"), 0);

    QORDocument& document = NewDocument();
    document.ListSupportedAreasIdentifier(areas, flag);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(areas.Size(), 1);
}

}  // namespace
