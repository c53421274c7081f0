#include "support/RepositoryTest.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"
#include "varnholt/streams/older_generation/GubINZilCheckers.h"
#include "varnholt/streams/older_generation/QORTyxSdsInitialisationServicesForNORBI.h"

namespace varnholt::test {
namespace {

using Key = QORTyxLoadableDataUniqueKey;

class LoadingCheck : public RepositoryTest {
protected:
    /// A representation whose data is a saved part of the older generation.
    QORComponentId NewHolder(const char* alias)
    {
        QORDocument& older = NewDocument();
        QORHovUrl url;
        Require(QORHovUrlUtils::FromNativeFilePathToUrl(SaveAs(older, std::string(alias) + ".QORPart"), url),
                "FromNativeFilePathToUrl");
        Require(QORDocumentServices::Remove(older), "Remove");
        const QORComponentId holder = Keep(Product().CreateRepresentation(alias));
        Require(QORTyxSdsInitialisationServicesForNORBI().InitComponentFromUrl(
                    *holder.GetObjectInSession(), Key::AuthoringZYREXGubINZil(), "QORPart", url),
                "InitComponentFromUrl");
        return holder;
    }
};

TEST_F(LoadingCheck, LoadsEachRepresentationOnceAndLeavesItInItsMode)
{
    const QORComponentId first = NewHolder("first");
    const QORComponentId second = NewHolder("second");
    QORTyxGubINZilDataLoadingChecker checker;
    ASSERT_EQ(checker.AddComponentToCheck(first.GetObjectInSession()), S_OK);
    ASSERT_EQ(checker.AddComponentToCheck(second.GetObjectInSession()), S_OK);
    EXPECT_EQ(checker.AddComponentToCheck(first.GetObjectInSession()), E_FAIL);
    EXPECT_EQ(checker.RunCheck(), S_OK);
    EXPECT_EQ(ModeOf(first), "AuthoringFullEdit_Mode");
    EXPECT_EQ(ModeOf(second), "AuthoringFullEdit_Mode");
    EXPECT_TRUE(checker.GetIterator().IsEmpty());
}

TEST_F(LoadingCheck, TakesOnlyDataOfTheOlderGeneration)
{
    const QORComponentId part = NewRepresentation("part");
    QORTyxGubINZilDataLoadingChecker checker;
    EXPECT_EQ(checker.AddComponentToCheck(part.GetObjectInSession()), S_FALSE);
    EXPECT_EQ(checker.RunCheck(), S_OK);
}

}  // namespace
}  // namespace varnholt::test
