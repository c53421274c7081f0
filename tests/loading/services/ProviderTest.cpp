/*
 * Runs the link services provider through its calls: relation import and export, stored paths,
 * save locks, the component of an occurrence, operations for undo and redo, and container
 * initialisation that a transaction can put off. Small local structs implement the platform
 * interfaces, so a test decides what the provider reads from them or sees the calls that come back
 * as text or a count. The tests share the provider handle of the fixture, and refused input is
 * tried next to accepted input, so that a refusal can be seen to leave no trace.
 */
#include "support/RelationTest.h"
#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/base/support/QORPLMSessionToolBox.h"
#include "varnholt/host/modeler/History.h"
#include "varnholt/loading/services/ContainerLoading.h"
#include "varnholt/platform/components/ComponentInterfaces.h"
#include "varnholt/platform/components/QORIPLMRecord.h"
#include "varnholt/platform/components/QORIZogLinkServicesProvider.h"
#include "varnholt/platform/components/QORProxyTransaction.h"
#include "varnholt/platform/components/QORVrimUndoRedoOperation.h"
#include "varnholt/platform/identifiers/QORPLMIdentificationAccessToolbox.h"
#include "varnholt/relations/tables/QORTyxComponentTablesMediator.h"
#include "varnholt/virtual_objects/descriptors/PLMTyxVirtualObjectDescriptorImpl.h"

namespace varnholt::test {
namespace {

class Provider : public RelationTest {
protected:
    const QORIZogLinkServicesProvider_var m_provider = GetLinkServicesProvider();
};

struct Record : QORIPLMIntegRecordRead {
    QORComponentId GetComponentId() const override { return holder; }

    HRESULT GetSemanticRelationCount(int& count) const override
    {
        count = static_cast<int>(targets.size());
        return S_OK;
    }

    // The index runs from 1 to the count above, so index 1 reads targets[0]; anything outside that
    // range would read past the vector. The same index is stored as the relation's id, which is
    // how the export test finds its way back to the target.
    HRESULT GetSemanticRelation(int index, QORComponentId& pointed, QORPLMSemanticRelationData& data) const override
    {
        pointed = targets[index - 1];
        data = QORPLMSemanticRelationData(index, {"", "Default", "Reference"}, 1, 0);
        return S_OK;
    }

    QORComponentId holder;
    std::vector<QORComponentId> targets;
};

TEST_F(Provider, ExportsTheRelationsThatItHasImportedAndMakesNoTableForNone)
{
    OwnedSemanticRelations exported;
    // An empty list is no error but S_FALSE, and the export that follows confirms that it left
    // nothing behind.
    EXPECT_EQ(m_provider->ImportRelationsFromSRList(m_a, {}), S_FALSE);
    EXPECT_EQ(m_provider->ExportRelationsToSRList(m_a, exported), S_FALSE);

    Record record;
    record.holder = m_a;
    // One null target is enough to make the whole import fail. The record is passed by pointer, so
    // replacing that entry with m_c is all the second attempt needs.
    record.targets = {m_b, QORComponentId()};
    EXPECT_EQ(m_provider->ImportRelationsFromIntegRecord(&record), E_FAIL);
    record.targets[1] = m_c;
    ASSERT_EQ(m_provider->ImportRelationsFromIntegRecord(&record), S_OK);

    ASSERT_EQ(m_provider->ExportRelationsToSRList(m_a, exported), S_OK);
    ASSERT_EQ(exported.Size(), 2);
    // Matching goes by id, not by position: id 2 must lead to targets[1], in whatever order the
    // relations were exported.
    for (const QORPLMSemanticRelation* relation : exported)
        EXPECT_EQ(relation->GetTargetID(), record.targets[relation->GetSRData().GetIDRel() - 1].GetPLMID());
    // The list still holds two relations here, so the error is due to the null component and not
    // to an empty list.
    EXPECT_EQ(m_provider->ImportRelationsFromSRList({}, exported), E_UNEXPECTED);
}

TEST_F(Provider, KeepsAPathOnlyForAComponentThatHasOneAndLocksOnlyDocuments)
{
    EXPECT_EQ(m_provider->SetPLMPath({}, {}), E_INVALIDARG);
    // Clearing the paths of a component that has none succeeds, but must not create a table just
    // to hold an empty list.
    EXPECT_EQ(m_provider->SetPLMPath(m_a, {}), S_OK);
    EXPECT_FALSE(QORTyxComponentTablesMediator::Get(m_a, false));
    const std::vector<QORPLMPath> paths = {{m_b.GetPLMID()}};
    ASSERT_EQ(m_provider->SetPLMPath(m_a, paths), S_OK);
    ASSERT_TRUE(QORTyxComponentTablesMediator::Get(m_a, false));
    EXPECT_EQ(QORTyxComponentTablesMediator::Get(m_a, false)->GetPLMPaths(), paths);

    // An object that is not a document is refused. The document's state is checked before the
    // second call, so the lock seen afterwards can come from that call alone.
    EXPECT_EQ(m_provider->LockSave(m_a.GetObjectInSession()), E_FAIL);
    EXPECT_FALSE(m_document->GetLockSaveState());
    EXPECT_EQ(m_provider->LockSave(m_document), S_OK);
    EXPECT_TRUE(m_document->GetLockSaveState());
}

struct Occurrence : QORPLMOccurrenceWrapper {
    // Answers S_OK even when the descriptor is null, so the E_FAIL at the end of the test is the
    // provider's own verdict. A descriptor that exists is handed out with an added reference,
    // which the caller has to release.
    HRESULT GetVODescriptor(QORBaseUnknown*& found) const override
    {
        found = QORAddRefed(descriptor.Get());
        return S_OK;
    }

    QORRef<PLMTyxVirtualObjectDescriptorImpl> descriptor;
};

TEST_F(Provider, TheComponentOfAnOccurrenceEndsWithItsRepresentationWhenTheSwitchAsks)
{
    const QORComponentId top = Keep(m_product.CreateReference("Top"));
    const QORComponentId middle = Keep(m_product.CreateReference("Middle"));
    // The chain is Top, then an instance of Middle, then an instance of the representation m_a.
    // The path of the two instances therefore stands for m_a seen from Top.
    const QORComponentId instance = m_product.CreateInstance(top, middle);
    const QORComponentId ofRepresentation = m_product.CreateInstance(middle, m_a);
    Occurrence occurrence;
    occurrence.descriptor = QORMakeRef<PLMTyxVirtualObjectDescriptorImpl>(PathOf({instance, ofRepresentation}));

    QORComponentId found;
    EXPECT_EQ(m_provider->GetComponentIdOfOccurrence(nullptr, found), E_INVALIDARG);
    ASSERT_EQ(m_provider->GetComponentIdOfOccurrence(&occurrence, found), S_OK);
    EXPECT_EQ(found, PathOf({instance, ofRepresentation}));

    QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::PLMCoreOOD_InVRIM);
    // The occurrence stays the same on both sides of this call, so the difference is due to the
    // switch: the path of two instances gains m_a as its third element.
    QORPLMIdentificationAccessToolbox::ForceActivation(QORTyxLinkToolbox::PLMCoreOOD_InVRIM,
                                                       QORPLMIdentificationAccessToolbox::kLinkSwitches);
    ASSERT_EQ(m_provider->GetComponentIdOfOccurrence(&occurrence, found), S_OK);
    EXPECT_EQ(found, PathOf({instance, ofRepresentation, m_a}));

    // With the switch still on, a path that ends at the instance of Middle is returned unextended,
    // since no representation lies at its end.
    occurrence.descriptor = QORMakeRef<PLMTyxVirtualObjectDescriptorImpl>(PathOf({instance}));
    ASSERT_EQ(m_provider->GetComponentIdOfOccurrence(&occurrence, found), S_OK);
    EXPECT_EQ(found, PathOf({instance}));
    occurrence.descriptor = nullptr;
    EXPECT_EQ(m_provider->GetComponentIdOfOccurrence(&occurrence, found), E_FAIL);
}

// Writes a word for each call and for its own end into a string, so one comparison checks the
// calls, their order and the lifetime.
struct Counting : QORVrimUndoRedoOperation {
    Counting(const QORComponentId& component, std::string& journal)
        : QORVrimUndoRedoOperation(component)
        , log(journal)
    {
    }

    ~Counting() override { log += "end"; }

    // Leaves "?" in the journal if the provider does not report a playback at this moment. The
    // failure returned here is deliberate: the history must still answer S_OK and go on to the
    // redo.
    HRESULT Undo() override
    {
        log += GetLinkServicesProvider()->IsUndoRedoPlaying() ? "undo " : "?";
        return E_FAIL;
    }

    HRESULT Redo() override
    {
        log += "redo ";
        return S_OK;
    }

    // Must outlive the last holder of the operation, which is the session and not the test's own
    // reference.
    std::string& log;
};

TEST_F(Provider, TheSessionPlaysBackARecordedOperationAndKeepsItForAsLongAsItsLog)
{
    // Declared outside the block because the operation writes its "end" after the block has
    // closed.
    std::string log;
    {
        host::History history;
        EXPECT_EQ(S_OK, history.Begin("Change"));
        const auto operation = QORMakeRef<Counting>(m_a, log);
        EXPECT_EQ(m_provider->RecordVrimOperation(operation.Get(), {}), E_INVALIDARG);
        ASSERT_EQ(m_provider->RecordVrimOperation(operation.Get(), m_a.GetProxySpace()), S_OK);
        EXPECT_FALSE(m_provider->IsUndoRedoPlaying());
        EXPECT_EQ(history.Undo(), S_OK);
        EXPECT_EQ(history.Redo(), S_OK);
    }
    // The history and the local reference are gone by now, yet "end" is missing, so the recorded
    // operation is still held. The restart of the session releases it.
    EXPECT_EQ(log, "undo redo ");
    RestartSession();
    EXPECT_EQ(log, "undo redo end");
    EXPECT_EQ(QORPLMSessionToolBox::CheckComponentUsage(m_a), S_FALSE);
}

struct CountingContainer : DataContainer {
    using DataContainer::DataContainer;
    // Adds 1 when isNew is false and 0 otherwise, so the creation of the container leaves the
    // count at 0.
    void Init(bool isNew) override { loads += !isNew; }

    int loads = 0;
};

TEST_F(Provider, TheInitialisationOfALoadedContainerWaitsForTheEndOfATransactionThatDefers)
{
    // The type has to be defined before Create can make it by name, and the cast on the next line
    // relies on that name giving this class.
    DataContainer::DefineType<CountingContainer>("Counting");
    auto& container = static_cast<CountingContainer&>(*DataContainer::Create(*m_document, "Counting", "counting"));
    EXPECT_FALSE(QORTyxRegisterDeferredContainerInit(&container));

    ScopedProxyTransaction transaction({}, QorPLMTransactionOpen);
    transaction->EnableDeferredExecution();
    // The same call was declined before the transaction. Now it is accepted, but the count stays 0
    // until the commit runs the initialisation once.
    EXPECT_TRUE(QORTyxRegisterDeferredContainerInit(&container));
    EXPECT_EQ(container.loads, 0);
    EXPECT_EQ(S_OK, transaction.Commit());
    EXPECT_EQ(container.loads, 1);
    EXPECT_EQ(QORTyxSwitchEngineHookBeforeContainerLoading(container, *m_document), S_FALSE);
}

}  // namespace
}  // namespace varnholt::test
