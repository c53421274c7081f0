/*
 * Checks what leaves the session when representations are removed: the components, the documents
 * of their streams, linked representations and clipboard copies. Most tests build representations
 * in a repository fixture, remove them through the bag, its usage or a transaction, then look at
 * IsLoaded and the document count. The last one has no repository in its fixture and restarts the
 * session instead.
 */
#include "LifeCycleTest.h"
#include "support/RepositoryTest.h"
#include "varnholt/clipboard/transfer/Clipboard.h"
#include "varnholt/clipboard/transfer/ClipboardDocuments.h"
#include "varnholt/document/containers/QORTyxWDoc.h"
#include "varnholt/lifecycle/nodes/QORClipServices.h"

namespace varnholt::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

using RepresentationRemoval = WithLifeCycleTrace<RepositoryTest>;

TEST_F(RepresentationRemoval, ComponentsGoBeforeTheDocumentsOfTheirStreams)
{
    const QORComponentId shape = NewRepresentation("shape");
    const std::string trace = TraceOf([&] { EXPECT_EQ(S_OK, m_bag.RemoveAll()); });
    // ElementsAre fixes both order and number: exactly two requests, the component's first, then
    // the document's.
    EXPECT_THAT(RequestsIn(trace), ElementsAre(HasSubstr("Alias[shape]"), HasSubstr("Document[")));
    EXPECT_FALSE(shape.IsLoaded());
    EXPECT_EQ(DocumentCount(), 0);
}

TEST_F(RepresentationRemoval, TheDocumentsOfItsStreamsMustGoWithIt)
{
    const QORComponentId shape = NewRepresentation("shape");
    QORDocument& document = DocumentOf(shape);
    document.IncreaseEditorMeter(1);
    // The call answers S_OK even though the component stays, so the result alone doesn't tell
    // whether anything was removed.
    EXPECT_EQ(S_OK, m_bag.GetUsage()->RemoveComponent(shape));
    EXPECT_TRUE(shape.IsLoaded()) << "its document has an editor open";
    EXPECT_FALSE(document.IsNull());

    // Takes back the one editor added above, so that the document no longer holds the component
    // and the same removal can go through.
    document.IncreaseEditorMeter(-1);
    EXPECT_EQ(QORLifeCycleTransaction::ExecuteTransaction(shape, QORLifeCycleOperation::REMOVE), S_OK);
    EXPECT_FALSE(shape.IsLoaded());
    EXPECT_EQ(DocumentCount(), 0);
}

TEST_F(RepresentationRemoval, WhatARelationPointsAtStaysAsLongAsItsHolderAndGoesWithIt)
{
    const QORComponentId holder = NewRepresentation("holder");
    const QORComponentId target = NewRepresentation("target");
    ASSERT_EQ(FeatureOf(holder).SetLink("input", &FeatureOf(target)), S_OK);

    // The link from holder keeps target loaded, although its removal was asked for and answered
    // with S_OK.
    EXPECT_EQ(S_OK, m_bag.GetUsage()->RemoveComponent(target));
    EXPECT_TRUE(target.IsLoaded());
    // Only holder is named here, yet target must go too, and with them the documents of both.
    EXPECT_EQ(S_OK, m_bag.GetUsage()->RemoveComponent(holder));
    EXPECT_FALSE(holder.IsLoaded() || target.IsLoaded());
    EXPECT_EQ(DocumentCount(), 0);
}

TEST_F(RepresentationRemoval, ACopyFromARepresentationLivesInTheClipboardCellAndGoesWithItsSource)
{
    const QORComponentId shape = NewRepresentation("shape");
    QOROpenClipboard();
    QORDocument* const copy = &NewDocument("QORSpecClip");
    QORTyxSetSourceDocument(copy, &DocumentOf(shape));
    EXPECT_TRUE(QORTyxWDoc::GetDocumentSD(copy));
    // S_FALSE is a success code, so SUCCEEDED would not tell it from S_OK; the exact value is
    // compared.
    EXPECT_EQ(QORClipServices::AttachToVRIMClipCellIfNecessary(*copy, DocumentOf(shape)), S_FALSE);

    EXPECT_EQ(S_OK, m_bag.RemoveAll());
    EXPECT_FALSE(shape.IsLoaded());
    // Zero covers the copy as well as the shape's own document, though only the bag was told to
    // remove.
    EXPECT_EQ(DocumentCount(), 0);
}

}  // namespace
}  // namespace varnholt::test

namespace varnholt::test {
namespace {

using RepresentationsWithoutRepository = LifeCycleTest;

TEST_F(RepresentationsWithoutRepository, LeaveWithTheSessionAndTheirOwnersAndDocuments)
{
    {
        // The repository lives only in this block and is gone before the product structure is
        // built.
        const host::Repository once(m_folder.Path("repository"));  // registers what the streams need
    }
    const ProductStructure product = ProductStructure::Authoring();
    const QORComponentId root = product.CreateReference("root");
    const QORComponentId shape = product.CreateRepresentation("shape");
    EXPECT_TRUE(product.CreateInstance(root, shape));
    Require(host::Repository::CreateAuthoringStream(shape, "QORPart"), "CreateAuthoringStream");
    // The reference is held across the restart so that the document can still be asked for IsNull
    // afterwards.
    const QORRef<QORDocument> document = host::Repository::GetAuthoringDocument(shape);
    ASSERT_TRUE(document && !document->IsNull());
    RestartSession();
    EXPECT_TRUE(document->IsNull());
    EXPECT_FALSE(root.IsLoaded() || shape.IsLoaded());
    // The failed removal is expected in the log here, even though both components are unloaded.
    EXPECT_THAT(m_log.Text(), HasSubstr("DoTrelmNavRemove failed on a QORPLMComponentObject"));
}

}  // namespace
}  // namespace varnholt::test
