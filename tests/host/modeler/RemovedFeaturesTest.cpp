// A removed feature and its links hold each other. They go together once nothing else holds the feature, whoever
// lets it go last, and not before: not while a caller holds it, nor while a memento can still bring it back.

#include "support/SessionTest.h"
#include "varnholt/host/modeler/History.h"
#include "varnholt/links/objects/QORTyxLinkInterface.h"
#include "varnholt/links/universal/QORTyxUniversalLinkImpl.h"
#include "varnholt/naming/solvers/LinkResolutionCodes.h"

#include <algorithm>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace varnholt::test {
namespace {

using RemovedFeatures = SessionTest;

/// The references that hold a feature: its container's, those of its children, and those of the names that links
/// to it give it in the table of their document.
std::uint32_t HoldersOf(Feature& feature)
{
    feature.AddRef();
    return feature.Release();
}

/// Points the attribute's link at another feature, as a reroute asks the link's source to; the source records the
/// former target for undo.
HRESULT Reroute(Feature& feature, const char* attribute, Feature& target)
{
    auto& link = static_cast<QORTyxLinkInterface&>(*feature.GetLink(attribute));
    const QORTyxUniversalLinkImpl::Ref designation =
        QORTyxUniversalLinkImpl::CreateFromLinkableObject(*QORILinkableObject_var(&target));
    return designation ? link.GetSource()->PerformReroute(link, *designation) : E_FAIL;
}

/// Whether memory is left that nothing reaches any more; always false without the leak checker.
bool Leaves()
{
#if defined(__SANITIZE_ADDRESS__)
    return __lsan_do_recoverable_leak_check() != 0;
#else
    return false;
#endif
}

TEST_F(RemovedFeatures, ThatACallerHoldsKeepTheirLinksAndGoWithThemWhenTheCallerLetsGo)
{
    // Whether a memento of the removal came and went first, or none was kept, the caller's reference is the last.
    for (const bool inCommand : {false, true}) {
        SCOPED_TRACE(inCommand ? "removed in a command, undone, redone and forgotten" : "removed outside a command");
        ASSERT_FALSE(Leaves()) << "before";
        {
            host::History history;
            QORDocument& part = NewDocument();
            Feature& target = AddFeature(part, "target");
            Feature& other = AddFeature(part, "other");
            Feature& body = AddFeature(part, "body");
            const std::uint32_t childless = HoldersOf(body);
            auto held = QORRef<Feature>(&AddFeature(part, "held", 0, &body));
            ASSERT_EQ(held->SetLink("a", &target), S_OK);
            ASSERT_EQ(held->SetLink("b", &other), S_OK);
            ASSERT_EQ(HoldersOf(body), childless + 1) << "a child holds its parent";

            if (inCommand) {
                ASSERT_EQ(history.Begin("remove"), S_OK);
            }
            ASSERT_EQ(held->Delete(), S_OK);
            if (inCommand) {
                ASSERT_EQ(history.Undo(), S_OK);
                EXPECT_EQ(Follow(*held, "a"), &target);
                EXPECT_EQ(Follow(*held, "b"), &other);
                ASSERT_EQ(history.Redo(), S_OK);
                ASSERT_EQ(history.Begin("remove a document"), S_OK);
                ASSERT_EQ(QORDocumentServices::Remove(NewDocument()), S_OK);
                ASSERT_EQ(history.Begin("after"), S_OK);
                EXPECT_EQ(history.Undo(), S_OK);
                EXPECT_EQ(history.Undo(), S_FALSE) << "the removal is forgotten";
            }

            // Removed, the feature keeps its links, garbaged, for as long as the caller holds it; they lead nowhere.
            EXPECT_TRUE(held->IsNull());
            for (const char* attribute : {"a", "b"}) {
                const QORTyxLink* const link = held->GetLink(attribute);
                ASSERT_NE(link, nullptr) << attribute;
                EXPECT_EQ(link->GetLifeCycleState(), QORTyxLink::LifeCycleState::Garbaged) << attribute;
            }
            QORBaseUnknown_var found;
            EXPECT_EQ(held->FollowLink("a", found), HR_LINKSOLVE_InvalidLink);
            EXPECT_EQ(found, nullptr);

            const std::uint32_t withChild = HoldersOf(body);
            held = nullptr;
            EXPECT_EQ(HoldersOf(body), withChild - 1) << "the feature went, and its links with it";
            ASSERT_EQ(history.Begin("on"), S_OK);
            EXPECT_EQ(target.SetLink("back", &other), S_OK) << "the document works on";
        }
        RestartSession();
        EXPECT_FALSE(Leaves()) << "after";
    }
}

/// The features that a row removes, and what the caller still holds of them.
struct Removed {
    std::vector<QORBaseUnknown_WR> features;
    QORRef<QORTyxLinkSource> source;
};

TEST_F(RemovedFeatures, GoOnceNothingButTheirOwnLinksHoldsThemThoughTheyLinkToThemselvesOrToEachOther)
{
    // Each row links features of the part and removes them outside a command. A feature that goes may take another
    // along while it goes, or be let go by the link of its own that a caller held.
    using Remove = Removed (*)(QORDocument&);
    const std::pair<const char*, Remove> rows[] = {
        {"linked to itself",
         [](QORDocument& part) {
             Feature& self = AddFeature(part, "self");
             Require(self.SetLink("a", &self), "SetLink");
             Removed removed{{&self}, nullptr};
             Require(self.Delete(), "Delete");
             return removed;
         }},
        {"linked to each other",
         [](QORDocument& part) {
             Feature& first = AddFeature(part, "first");
             Feature& second = AddFeature(part, "second");
             Require(first.SetLink("a", &second), "SetLink");
             Require(second.SetLink("a", &first), "SetLink");
             Removed removed{{&first, &second}, nullptr};
             Require(first.Delete(), "Delete");
             Require(second.Delete(), "Delete");
             return removed;
         }},
        {"a parent and its child, both linked",
         [](QORDocument& part) {
             Feature& target = AddFeature(part, "target");
             Feature& parent = AddFeature(part, "parent");
             Feature& child = AddFeature(part, "child", 0, &parent);
             Require(parent.SetLink("a", &target), "SetLink");
             Require(child.SetLink("a", &target), "SetLink");
             Require(child.SetLink("b", &parent), "SetLink");
             Removed removed{{&parent, &child}, nullptr};
             Require(parent.Delete(), "Delete");
             return removed;
         }},
        {"whose link a caller holds",
         [](QORDocument& part) {
             Feature& target = AddFeature(part, "target");
             Feature& held = AddFeature(part, "held");
             Require(held.SetLink("a", &target), "SetLink");
             Removed removed{{&held}, static_cast<QORTyxLinkInterface&>(*held.GetLink("a")).GetSource()};
             Require(held.Delete(), "Delete");
             return removed;
         }},
    };
    for (const auto& [name, remove] : rows) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(Leaves()) << "before";
        {
            Removed removed = remove(NewDocument());
            const auto gone = [&] {
                return std::ranges::none_of(removed.features,
                                            [](const QORBaseUnknown_WR& feature) { return feature.Lock() != nullptr; });
            };
            if (removed.source) {
                EXPECT_FALSE(gone()) << "held through its link";
                removed.source = nullptr;
            }
            EXPECT_TRUE(gone());
        }
        RestartSession();
        EXPECT_FALSE(Leaves()) << "after";
    }
}

/// How a rerouted feature is removed, and what is undone and redone after.
struct RerouteRow {
    const char* name;
    bool removeInSameCommand;
    bool removeOldTarget;  ///< In a command between the reroute and the removal.
    bool undoAndRedo;      ///< Everything, then all of it again.
};

constexpr RerouteRow kRerouteRows[] = {
    {"removed in the next command", false, false, false},
    {"removed in the command of the reroute", true, false, false},
    {"removed after the old target", false, true, false},
    {"removed, undone and redone", false, false, true},
    {"removed after the old target, undone and redone", false, true, true},
};

TEST_F(RemovedFeatures, WhoseLinkWasReroutedGoWithTheMementosAndUndoRestoresBothTargetsUntilThen)
{
    for (const RerouteRow& row : kRerouteRows) {
        for (const bool endSession : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (endSession ? ", then the session ends" : ", then forgotten"));
            ASSERT_FALSE(Leaves()) << "before";
            {
                host::History history;
                QORDocument& part = NewDocument();
                Feature* const old = &AddFeature(part, "old");
                Feature& now = AddFeature(part, "now");
                Feature& body = AddFeature(part, "body");
                Feature& user = AddFeature(part, "user", 0, &body);
                ASSERT_EQ(user.SetLink("a", old), S_OK);

                ASSERT_EQ(history.Begin("reroute"), S_OK);
                ASSERT_EQ(Reroute(user, "a", now), S_OK);
                ASSERT_EQ(Follow(user, "a"), &now);
                if (row.removeOldTarget) {
                    ASSERT_EQ(history.Begin("remove the old target"), S_OK);
                    ASSERT_EQ(old->Delete(), S_OK);
                }
                if (!row.removeInSameCommand) {
                    ASSERT_EQ(history.Begin("remove"), S_OK);
                }
                ASSERT_EQ(user.Delete(), S_OK);

                if (row.undoAndRedo) {
                    while (history.Undo() == S_OK) {}
                    EXPECT_EQ(&GetFeature(part, "user"), &user);
                    EXPECT_EQ(Follow(user, "a"), old) << "the reroute undone";
                    EXPECT_EQ(&GetFeature(part, "old"), old);
                    ASSERT_EQ(history.Redo(), S_OK);
                    EXPECT_EQ(Follow(user, "a"), &now) << "the reroute redone";
                    while (history.Redo() == S_OK) {}
                    EXPECT_EQ(FeatureContainer::Of(part)->FindFeature(QORUnicodeString("user")), nullptr);
                }

                if (!endSession) {
                    const std::uint32_t withChild = HoldersOf(body);
                    ASSERT_EQ(history.Begin("remove a document"), S_OK);
                    ASSERT_EQ(QORDocumentServices::Remove(NewDocument()), S_OK);
                    ASSERT_EQ(history.Begin("after"), S_OK);
                    EXPECT_EQ(HoldersOf(body), withChild - 1) << "the removed feature went, and its links with it";
                }
            }
            RestartSession();
            EXPECT_FALSE(Leaves()) << "after";
        }
    }
}

}  // namespace
}  // namespace varnholt::test
