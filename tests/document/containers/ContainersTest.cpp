/*
 * Exercises the containers of a document through both the free functions and the QORWTyxContainer
 * wrapper: making, finding, walking, loading and removing them. The three small extensions below
 * carry no code of their own; they let objects of given late types answer an interface that later
 * tests query. Documents belong to the session of the SessionTest fixture, so tests that must read
 * from a file save, restart the session and open again. Much of what is checked is the exact
 * HRESULT, since S_FALSE and the various failure codes tell callers different things.
 */
#include "support/PlainSessionTest.h"
#include "support/SessionTest.h"
#include "varnholt/base/support/QORStreamArea.h"
#include "varnholt/document/containers/ApplicativeContainers.h"
#include "varnholt/document/containers/QOREContExternalLinks.h"
#include "varnholt/document/containers/QORIUndoTransaction.h"
#include "varnholt/document/containers/QORTyxObjectNavigation.h"
#include "varnholt/document/containers/QORTyxWDoc.h"
#include "varnholt/document/containers/QORWTyxContainer.h"
#include "varnholt/document/object/QORDocumentPrivateData.h"
#include "varnholt/host/modeler/DataContainer.h"
#include "varnholt/platform/object/LifeCycleObject.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/storage/QORStorage.h"
#include "varnholt/platform/vault/QORHovURLConnection.h"
#include "varnholt/undo/manager/UndoRedoTypes.h"

using namespace varnholt::test;
using varnholt::host::Container;

namespace {

// Makes a QORFeatCont answer QORIExternalLinks with the inherited behaviour alone. The external
// links test below depends on this when it turns a feature's owner into a QORIExternalLinks_var.
class ContainerLinks : public QOREContExternalLinks {
    QOR_CLASS(ContainerLinks, QOREContExternalLinks);
};
QOR_DEFINE_EXTENSION(ContainerLinks, "QORFeatCont", QORExtensionKind::Data);
QOR_ANSWERS(ContainerLinks, QORIExternalLinks);

// Makes a Feature itself count as an external link, so the list gathered from its container can be
// compared directly with the feature's address.
class FeatureIsLink : public QORIExternalLink {
    QOR_CLASS(FeatureIsLink, QORIExternalLink);
};
QOR_DEFINE_EXTENSION(FeatureIsLink, "Feature", QORExtensionKind::Data);
QOR_ANSWERS(FeatureIsLink, QORIExternalLink);

// Gives TestData containers an undo interface of their own, which is what the undo registration
// test counts.
class OwnUndoLog : public QORIUndoTransaction {
    QOR_CLASS(OwnUndoLog, QORIUndoTransaction);
};
QOR_DEFINE_EXTENSION(OwnUndoLog, "TestData", QORExtensionKind::Data);
QOR_ANSWERS(OwnUndoLog, QORIUndoTransaction);

// Joins the identifiers in list order with a blank after each, so a and b give "a b " with a
// trailing blank, and an empty list gives an empty string. The expected strings of the tests keep
// that last blank.
std::string UserIds(const std::vector<QORWTyxContainer>& containers)
{
    QORUnicodeString ids;
    for (const QORWTyxContainer& container : containers)
        ids += container.GetUserId() + ' ';
    return ids.ToStdString();
}

// Takes over both the area and the buffer that Get() hands out, so the caller must not use the
// area again. The returned string is built before the two owners are destroyed. The area must not
// be null, as it is dereferenced at once.
std::string TakeBytes(QORStreamArea* area)
{
    const std::unique_ptr<QORStreamArea> owned(area);
    const std::unique_ptr<std::uint8_t[]> bytes(static_cast<std::uint8_t*>(area->Get()));
    return {bytes.get(), bytes.get() + area->length()};
}

class Containers : public SessionTest {
protected:
    // The local reference ends with the call, so the returned one is good for as long as the
    // parent keeps the child it adopted. Returning the child lets calls be nested to build deeper
    // trees.
    static DataContainer& Nest(Container& parent, const char* lateType)
    {
        const QORRef<DataContainer> child = DataContainer::Make(lateType);
        parent.Adopt(child);
        return *child;
    }

    // Returns by value because the wrapper it binds is a temporary.
    static QORWTyxContainer Applicative(QORDocument& document, const char* userId)
    {
        return QORWTyxContainer().BindToApplicativeContainer(&document, userId);
    }
};

TEST_F(Containers, AreMadeOncePerUserIdentifier)
{
    QORDocument* document = &NewDocument();
    const IID& iid = QORIContainer::ClassId();
    QORIContainer_var first;
    QORIContainer_var again;
    // The same identifier "m" is used twice here: the first call is refused for its supertype
    // "QORContainer" and leaves "m" free, so the next one can succeed with "QORFeatCont".
    EXPECT_EQ(QORCreateApplicativeContainer(first.Out(), document, "Mesh", iid, "QORContainer", "m"), E_FAIL);
    EXPECT_EQ(QORCreateApplicativeContainer(first.Out(), document, "Mesh", iid, "QORFeatCont", "m"), S_OK);
    // Creating under a taken identifier fails and gives nothing back, whereas the
    // ForApplicativeData variant hands out the existing container and marks that with S_FALSE. A
    // caller that tests for S_OK alone would miss the second case.
    EXPECT_EQ(QORCreateApplicativeContainer(again.Out(), document, "Mesh", iid, "", "m"), E_FAIL);
    EXPECT_FALSE(again);
    EXPECT_EQ(QORCreateContainerForApplicativeData(again.Out(), document, "Mesh", iid, nullptr, "m"), S_FALSE);
    EXPECT_EQ(again, first);
    EXPECT_EQ(QORGetApplicativeContainer(again.Out(), document, iid, "m"), S_OK);
    EXPECT_EQ(again, first);
    // The lookup goes by user identifier, so the late type "Mesh" finds nothing.
    EXPECT_EQ(QORGetApplicativeContainer(again.Out(), document, iid, "Mesh"), E_FAIL);

    // An empty identifier is accepted as an identifier like others: the first call makes a
    // container, the second finds that same entry and answers S_FALSE.
    EXPECT_EQ(QORCreateContainerForApplicativeData(again.Out(), document, "Mesh", iid, nullptr, ""), S_OK);
    EXPECT_EQ(QORCreateContainerForApplicativeData(again.Out(), document, "Mesh", iid, nullptr, ""), S_FALSE);
    EXPECT_EQ(QORCreateApplicativeContainer(again.Out(), &NewDocument("Plain"), "Mesh", iid, "", "m"), E_FAIL);
}

TEST_F(Containers, AreFoundByTypeUnlessThatIsAmbiguous)
{
    QORDocument& document = NewDocument();
    DataContainer& nested = Nest(AddData(document, "a", ""), "Inner");
    AddData(document, "b", "");

    QORRef<QORBaseUnknown> found;
    // Two containers of this type sit side by side, a and b, so the search reports the ambiguity
    // instead of picking one.
    EXPECT_EQ(QORGetApplicativeContainerByType(found, &document, "TestData", true), E_UNEXPECTED);
    // With true the search stays on the top level and misses the container nested in a; with false
    // it descends and finds it.
    EXPECT_EQ(QORGetApplicativeContainerByType(found, &document, "Inner", true), E_FAIL);
    EXPECT_EQ(QORGetApplicativeContainerByType(found, &document, "Inner", false), S_OK);
    EXPECT_EQ(found.Get(), &nested);
    // The same search that just succeeded is refused because found still holds its result. The
    // reference passed in must be empty.
    EXPECT_EQ(QORGetApplicativeContainerByType(found, &document, "Inner", false), E_INVALIDARG);
}

TEST_F(Containers, AreWalkedLevelByLevel)
{
    QORDocument& document = NewDocument();
    // Builds two branches of unequal depth, a > a1 > a11 and b > b1, so that a walk by level
    // differs from a walk by branch.
    DataContainer& deep = Nest(Nest(AddData(document, "a", ""), "a1"), "a11");
    Nest(AddData(document, "b", ""), "b1");
    const QORWTyxContainer compound = QORWTyxContainer().BindToCompoundContainer(&document);

    EXPECT_EQ(UserIds(compound.GetSubContainers(QORSubContainers::Direct)), "a b ");
    // Level by level means the container itself, then a and b, then a1 and b1, then a11. A walk by
    // branch would give a a1 a11 before b.
    EXPECT_EQ(UserIds(compound.GetSubContainers(QORSubContainers::SelfAndDescendants)),
              "QORCompoundCont a b a1 b1 a11 ");
    EXPECT_TRUE(compound.GetParent(false).IsRoot());
    EXPECT_FALSE(compound.GetParent(true).IsValid());
    EXPECT_FALSE(compound.IsApplicative(false));
    EXPECT_TRUE(Applicative(document, "b").IsApplicative(true));

    // The flag of IsApplicative asks for a place directly under the compound container: b passes
    // with true, while a11, three levels down, passes with false alone. The compound container
    // itself does not count.
    const QORWTyxContainer leaf(&deep);
    EXPECT_TRUE(leaf.IsApplicative(false));
    EXPECT_FALSE(leaf.IsApplicative(true));
    EXPECT_EQ(leaf.GetCompoundContainer().Get(), compound.GetImpl());
    // This lookup answers for the root container but gives null for a nested one, so callers have
    // to climb to the root first.
    EXPECT_EQ(QORDocument::GetDocumentOfContainer(leaf.GetRootContainer().Get()), &document);
    EXPECT_EQ(QORDocument::GetDocumentOfContainer(&deep), nullptr);

    QORWTyxContainer bound(&deep);
    // A failed binding also drops the earlier one to deep, so the wrapper does not go on pointing
    // at the old container.
    EXPECT_FALSE(bound.BindToCompoundContainer(nullptr).IsValid());
    EXPECT_EQ(bound.BindToCompoundContainer(&document).GetImpl(), compound.GetImpl());
    // The wrappers outlive the content of the document. After the removal they must answer with an
    // error, a null uuid or an empty list.
    document.remove();
    EXPECT_EQ(leaf.IsLoaded(), E_INVALIDARG);
    EXPECT_TRUE(leaf.GetUuid().IsNull());
    EXPECT_FALSE(bound.BindToCompoundContainer(&document).IsValid());
    EXPECT_TRUE(QORWTyxContainer::GetApplicativeContainers(&document).empty());
}

TEST_F(Containers, AreToldFromElementsThatHaveAPlug)
{
    // Both objects below are of the C++ class Container; the wrapper decides by late type. One
    // declared as QORElement is refused, and one whose type was not declared here is taken.
    QORObject::DefType("QORElement", "QORContainer");
    EXPECT_FALSE(QORWTyxContainer(QORMakeRef<Container>("QORElement").Get()).IsValid());
    EXPECT_TRUE(QORWTyxContainer(QORMakeRef<Container>("Unheard").Get()).IsValid());
}

TEST_F(Containers, AreLoadedOnRequestFromTheirStream)
{
    QORDocument& original = NewDocument();
    AddData(original, "a", "payload");
    AddData(original, "denied", "secret");
    SaveAs(original, "p");
    // Drops what is in memory, so that the containers met after Open come from the file and start
    // out not loaded.
    RestartSession();
    QORDocument& document = Open("p.QORPart");
    const QORWTyxContainer container = Applicative(document, "a");

    unsigned char exists = 0;
    // Starts at 2, a value the checks do not expect, so the 0 below proves that the call wrote it.
    unsigned char loaded = 2;
    EXPECT_EQ(QORTyxCheckIfApplicativeContainerExistsAndIsLoaded(&document, "a", exists, loaded), S_OK);
    EXPECT_EQ(exists, 1);
    EXPECT_EQ(loaded, 0);
    QORStreamArea* area = nullptr;
    // The stream can be fetched while the container is still not loaded. The comparison looks at
    // the end of the bytes alone, so it says nothing about what precedes the payload.
    ASSERT_EQ(GetStreamFromContainer(container.GetImpl(), area), S_OK);
    EXPECT_TRUE(TakeBytes(area).ends_with("payload"));

    EXPECT_EQ(container.Load(), S_OK);
    EXPECT_EQ(container.Load(), S_FALSE);
    EXPECT_EQ(QORTyxCheckIfApplicativeContainerExistsAndIsLoaded(&document, "a", exists, loaded), S_OK);
    EXPECT_EQ(loaded, 1);

    // Sets the state by hand to reach the refusal: Load must report E_ACCESSDENIED.
    QORHandle<DataContainer>(Applicative(document, "denied").GetImpl())->SetLoadState(QORContainerLoadState::Denied);
    EXPECT_EQ(Applicative(document, "denied").Load(), E_ACCESSDENIED);
    // A container added since the document was opened has no stream in the file yet.
    EXPECT_EQ(GetStreamFromContainer(&AddData(document, "unsaved", ""), area), E_FAIL);
}

TEST_F(Containers, AreReadUnderTheCurrentStreamNameOrElseTheOlderOne)
{
    DataContainer& container = AddData(NewDocument(), "a", "");
    QORStoragePtr storage;
    ASSERT_EQ(QORStorage::OpenRootStg(m_folder.Path("file"), STGM_READWRITE, storage), S_OK);
    // An ASSERT inside the lambda leaves the lambda, not the test, so the checks after a failed
    // write still run.
    const auto write = [&](const std::string& prefix, std::string_view bytes) {
        QORStreamPtr stream;
        ASSERT_EQ(storage->OpenStream(prefix + container.GetUuid()->UUID_to_chaine(), STGM_READWRITE, stream), S_OK);
        EXPECT_EQ(S_OK, stream->Write(bytes.data(), bytes.size()));
    };

    QORStreamArea* area = nullptr;
    EXPECT_EQ(QORTyxReadContainerStream(storage.get(), &container, area), STG_E_FILENOTFOUND);
    write("ContainerStream,", "older");
    ASSERT_EQ(QORTyxReadContainerStream(storage.get(), &container, area), S_OK);
    EXPECT_EQ(TakeBytes(area), "older");
    // An empty stream under the current name wins over the filled older one. The result is then
    // S_OK with a null area, so callers must check the area as well. The pointer still held the
    // address that TakeBytes freed, hence null shows that the call reset it.
    write("Cont_", "");
    EXPECT_EQ(QORTyxReadContainerStream(storage.get(), &container, area), S_OK);
    EXPECT_EQ(area, nullptr);
}

TEST_F(Containers, HaveOneRootWhoseLossEndsTheDocument)
{
    // Taken before the document is made and asked again after the session restart, so that a
    // document still alive at the end would show up in the count.
    const DocumentCensus census;
    QORDocument& document = NewDocument();
    const QORHandle<Container> root = document.GetRootContainer("QORITyxPlug");
    // A second container of the root type is added and taken out again; the document must still
    // list its first root as the one member.
    const auto other = QORMakeRef<Container>(Container::kRootType);
    document.AddContainerToDocument(other.Get());
    document.RemoveContainerToDocument(other.Get());
    EXPECT_EQ(document.ListMembers("QORIContainer"), QORMemberSequence{root});
    EXPECT_TRUE(document.ListMembers("QORIUnload").empty());

    // Losing the real root ends the document: it turns null and leaves the count of open
    // documents. The reference can still be asked here because the restart comes afterwards.
    root->remove();
    document.RemoveContainerToDocument(root.Get());
    EXPECT_TRUE(document.IsNull());
    EXPECT_EQ(DocumentCount(), 0);
    RestartSession();
    EXPECT_EQ(census.Count(), 0u);
}

TEST_F(Containers, WithAnUndoLogOfTheirOwnAreRegisteredOnce)
{
    QORDocument& document = NewDocument();
    AddData(document, "a", "");
    AddData(document, "b", "");
    // With nothing registered the answer is a null pointer, not an empty list.
    EXPECT_EQ(document.GetContainersForUndo(), nullptr);

    // This is a global switch, so it is set back to 1 at the end. The check before that is an
    // EXPECT, which does not leave the test, so the reset is reached even when it fails.
    QORSessionUndoRunning = 0;
    document.AddContainerForUndo(document.ListContainer().front().Get());
    document.AddContainerForUndo(document.GetCompoundContainer().Get());
    EXPECT_EQ(document.GetContainersForUndo()->size(), 2u);
    QORSessionUndoRunning = 1;
}

TEST_F(Containers, ListTheExternalLinksOfTheirMembersOnceLoaded)
{
    Feature& feature = AddFeature(NewDocument(), "link");
    const QORIExternalLinks_var container = &feature.GetOwner();
    std::vector<QORIExternalLink_var> links;
    // GetExternalLinks answers S_OK whether or not the container is loaded, so its result does not
    // reveal the difference. The same vector goes into both calls and must end up with the feature
    // once, not twice.
    feature.GetOwner().SetLoadState(QORContainerLoadState::NotLoaded);
    EXPECT_EQ(container->GetExternalLinks(links), S_OK);
    feature.GetOwner().SetLoadState(QORContainerLoadState::Loaded);
    EXPECT_EQ(container->GetExternalLinks(links), S_OK);
    EXPECT_EQ(links, std::vector<QORIExternalLink_var>{&feature});
}

TEST_F(Containers, AreReachedWithTheirDocumentFromAnyObject)
{
    using Type = QORTyxObjectNavigation::Type;
    QORDocument& document = NewDocument();
    Feature& feature = AddFeature(document, "f");
    QORBaseUnknown* container = &feature.GetOwner();
    // Each row gives an object, its kind, and the container and document expected for it. A
    // container is its own container, a document has none, and null leads to null for both.
    const std::tuple<QORBaseUnknown*, Type, QORBaseUnknown*, QORDocument*> cases[] = {
        {&feature, Type::OtherObject, container, &document},
        {container, Type::Container, container, &document},
        {&document, Type::Document, nullptr, &document},
        {nullptr, Type::None, nullptr, nullptr},
    };
    for (const auto& [object, type, itsContainer, itsDocument] : cases) {
        QORTyxObjectNavigation navigation(object);
        EXPECT_EQ(navigation.GetType(), type);
        EXPECT_EQ(QORImplOf(navigation.GetContainer()), itsContainer);
        EXPECT_EQ(navigation.GetDocument(), itsDocument);
        EXPECT_EQ(navigation.GetStreamDescriptor(), nullptr);
        EXPECT_EQ(navigation.GetComponent(), nullptr);
    }
}

// Each container of a document's tree answers that document, also one made after the document or read from its file,
// and none once it was removed or its document went.
TEST_F(Containers, AnswerTheDocumentOfTheirTreeUntilTheyOrItGo)
{
    QORDocument& document = NewDocument();
    Container& features = AddFeature(document, "f").GetOwner();
    // References are held so that the containers can still be asked after they, or their document,
    // were removed.
    const QORRef<Container> later = varnholt::host::DataContainer::Create(document, "TestData", "late");
    const QORRef<Container> removed = varnholt::host::DataContainer::Create(document, "TestData", "removed");
    const QORRef<Container> root =
        QORSysDynamicCast<Container>(QORImplOf(document.GetRootContainer(QORIContainer::ClassName()).Get()));
    ASSERT_TRUE(later && removed && root);
    for (Container* container : {root.Get(), &features, later.Get(), removed.Get()})
        EXPECT_EQ(container->GetDocument(), &document);

    // Removing one container cuts its own tie to the document; its sibling keeps answering.
    LifeCycleObject_var(removed.Get())->remove();
    EXPECT_EQ(removed->GetDocument(), nullptr);
    EXPECT_EQ(later->GetDocument(), &document);

    SaveAs(document, "tree.QORPart");
    RestartSession();
    QORDocument& read = Open("tree.QORPart");
    // Holds the containers read from the file beyond the removal of their document, which is what
    // the last two checks need.
    const QORRef<Container> readFeatures = &GetFeature(read, "f").GetOwner();
    const QORRef<Container> readLater = varnholt::host::DataContainer::Open(read, "late");
    ASSERT_TRUE(readLater);
    EXPECT_EQ(readFeatures->GetDocument(), &read);
    EXPECT_EQ(readLater->GetDocument(), &read);

    ASSERT_EQ(QORDocumentServices::Remove(read), S_OK);
    EXPECT_EQ(readFeatures->GetDocument(), nullptr);
    EXPECT_EQ(readLater->GetDocument(), nullptr);
}

TEST_F(Containers, ShareTheOneConnectionOfTheirDocument)
{
    QORDocument& document = NewDocument();
    // The folder is called TemporaryCache on purpose: unplugging the connection must leave the
    // file in place whatever its folder is called.
    const std::string path = SaveAs(document, "TemporaryCache/p");
    QORTyxWDoc wrapper(document);
    const std::unique_ptr<QORHovURLConnection> connection = wrapper.GetURLConnection();
    ASSERT_TRUE(connection);
    // The document already has its connection, so plugging one in again is refused, even though it
    // is the very one just handed out.
    EXPECT_EQ(wrapper.PlugURLConnection(*connection), E_FAIL);

    EXPECT_EQ(wrapper.UnPlugURLConnection(true), S_OK);
    EXPECT_FALSE(wrapper.GetURLConnection());
    EXPECT_FALSE(ReadFile(path).empty()) << "a user's folder of that name is no cache";
}

}  // namespace
