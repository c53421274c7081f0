/*
 * Exercises what a library expects of repository components in a session: the lifetime of cached
 * relational descriptors, and the answers of the bag and the clipboard cell. DescriptorOf fetches
 * the descriptors for the first test, which compares them before and after a link is set. The
 * second test checks return codes and identities alone.
 */
#include "support/RepositoryTest.h"
#include "varnholt/platform/components/QORIxoBag.h"
#include "varnholt/platform/components/QORIxoClipServices.h"
#include "varnholt/platform/components/QORIxoRelationalDescriptor.h"

namespace varnholt::test {
namespace {

/// What the library asks of the components of a repository while it works with them.
class ComponentsInSession : public RepositoryTest {
protected:
    static QORRef<QORIxoRelationalDescriptor> DescriptorOf(const QORComponentId& component,
                                                           QORIxoRelationDirection direction)
    {
        QORIxoRelationalDescriptor* descriptor = nullptr;
        EXPECT_EQ(QORIxoRelationalDescriptorManagement::GetAppropriateDescriptor(component, direction, descriptor),
                  S_OK);
        return QORRef<QORIxoRelationalDescriptor>::Adopt(descriptor);
    }
};

TEST_F(ComponentsInSession, ARelationEndsTheCachedDescriptorsOfItsTwoEnds)
{
    using enum QORIxoRelationDirection;
    const QORComponentId layout = NewRepresentation("Layout", 1);
    const QORComponentId shape = NewRepresentation("Shape", 2);
    const auto outgoing = DescriptorOf(layout, Outgoing);
    const auto inverse = DescriptorOf(shape, Inverse);
    const auto unrelated = DescriptorOf(shape, Outgoing);
    EXPECT_EQ(DescriptorOf(layout, Outgoing), outgoing);
    EXPECT_TRUE(outgoing->IsValid());
    // The link runs from layout to shape, so it ends the outgoing descriptor of layout and the
    // inverse one of shape. The outgoing descriptor of shape is not concerned and stays valid.
    ASSERT_EQ(FeatureOf(layout).SetLink("shape", &FeatureOf(shape)), S_OK);
    EXPECT_FALSE(outgoing->IsValid());
    EXPECT_FALSE(inverse->IsValid());
    EXPECT_TRUE(unrelated->IsValid());
    // The old descriptor is still held here, so a new one cannot reuse its address and the
    // comparison means something.
    EXPECT_NE(DescriptorOf(layout, Outgoing), outgoing) << "the ended one lives while it is held";
}

TEST_F(ComponentsInSession, OnlyABagHoldsAComponentAndASpaceHasOneClipCell)
{
    const QORComponentId loose = Product().CreateReference("Loose");
    // Starts as true so that the later false can come only from the call.
    bool onlyUndo = true;
    EXPECT_EQ(QORIxoBag::IsInBag(loose, &onlyUndo), E_FAIL);
    const QORComponentId kept = NewReference("Kept");
    EXPECT_EQ(QORIxoBag::IsInBag(kept, &onlyUndo), S_OK);
    EXPECT_FALSE(onlyUndo);

    QORComponentId cell, again;
    EXPECT_EQ(QORIxoClipServices::CreateVRIMClipCell(Product().GetSpace(), cell), S_OK);
    EXPECT_EQ(QORIxoClipServices::CreateVRIMClipCell(Product().GetSpace(), again), S_FALSE);
    EXPECT_EQ(cell, again);
    EXPECT_TRUE(cell.IsClipCell());
    EXPECT_TRUE(SUCCEEDED(QORIxoClipServices::RemoveClipboardCell({})));
}

}  // namespace
}  // namespace varnholt::test
