#include "UndoTest.h"
#include "support/platform/FreshProcess.h"
#include "varnholt/document/object/QORDocumentPrivateData.h"
#include "varnholt/document/object/QORTyxDocUpdateStampServices.h"
#include "varnholt/document/object/QORTyxDocumentSD.h"
#include "varnholt/platform/components/ProductStructure.h"
#include "varnholt/platform/components/QORProxyTransaction.h"
#include "varnholt/platform/object/LateBinding.h"
#include "varnholt/platform/vault/QORHovURLConnection.h"
#include "varnholt/undo/services/QORTyxSpecialStepHandler.h"

namespace varnholt::test {
namespace {

/// An authoring descriptor that only counts modifications.
struct CountingDescriptor : QORTyxDocumentSD {
    QORDocument* GetDocument() const override { return document; }
    const QORComponentId& GetComponentId() const override { return component; }
    QORQuvKeyString GetFormatKey() const override { return "1"; }
    QORUnicodeString GetRole() const override { return role; }
    QORUnicodeString GetLateType() const override { return lateType; }
    HRESULT AttachOpenedDocument(QORDocument*) override { return E_NOTIMPL; }
    void MarkSDAsModifiedSinceLastStreamOperation(bool) override { ++stamp; }
    int GetSessionStamp() const override { return stamp; }
    void SwapSessionStamp(int& other) override { std::swap(stamp, other); }
    std::unique_ptr<QORHovURLConnection> GetURLConnection() override { return nullptr; }
    HRESULT SetCurrentSDStreamAccess(const QORHovURLConnection&) override { return E_NOTIMPL; }
    HRESULT UnPlugURLConnection(bool) override { return E_NOTIMPL; }

    QORDocument* document = nullptr;
    QORComponentId component;
    QORUnicodeString role;
    QORUnicodeString lateType = "QORPart";
    int stamp = 40;
};

class StreamDocument : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        m_descriptor.document = m_document;
        m_document->GetPrivateData()->SetStreamDescriptor(&m_descriptor);
    }

    void TearDown() override
    {
        m_document->GetPrivateData()->SetStreamDescriptor(nullptr);
        UndoTest::TearDown();
    }

    CountingDescriptor m_descriptor;
};

TEST_F(StreamDocument, RecordsThroughItsRepresentationAndTheDescriptorsStampFollowsUndo)
{
    m_descriptor.component = ProductStructure::Authoring().CreateRepresentation("shape");
    RunCommands(2);
    ASSERT_EQ(Undo(2, 1), S_OK);
    EXPECT_EQ(m_descriptor.stamp, 40);
    ASSERT_EQ(Redo(1, 1), S_OK);
    EXPECT_EQ(m_descriptor.stamp, 41);

    EXPECT_EQ(S_OK, Manager().PurgeUndoRedoLog(m_container));
    EXPECT_TRUE(m_undo->IsTransactionEmpty(1));
}

// A step that lets containers record but not representations: the change goes through, with nothing that undoes it.
TEST_F(StreamDocument, AChangeThatItsRepresentationKeepsNoMementoOfOutlastsTheUndoOfThoseBefore)
{
    m_descriptor.component = ProductStructure::Authoring().CreateRepresentation("shape");
    SaveAs(*m_document, "saved.QORPart");
    RunCommands(1);
    ASSERT_EQ(Begin(), 2u);
    {
        QORTyxSpecialStepHandler step(TYX_R_CONTAINER, TYX_HM_DENYUNDOREDO, true, TyxSpecialStepType::Refresh, "test");
        ASSERT_EQ(step.StartHandling(), S_OK);
        ASSERT_EQ(Add(5), S_OK);
        ASSERT_EQ(step.StopHandling(), S_OK);
    }
    ASSERT_TRUE(m_undo->IsTransactionEmpty(2));
    ASSERT_EQ(Undo(2, 1), S_OK);
    EXPECT_EQ(m_sum, 5);
    EXPECT_TRUE(m_document->Dirty());
}

TEST_F(StreamDocument, OlderGenerationDataIsReadOnlyOutsideOpensAndSaves)
{
    static QORUnicodeString shown;
    QORSetFunction(
        "QORPLMIntegrationCmd", "DisplayPopUpAndKillOtherCommands",
        +[](const QORUnicodeString& title, const QORUnicodeString&, const QORString&) { shown = title; });
    m_descriptor.role = "ZYREXGubINZil";
    EXPECT_THROW(Add(1), QORError) << "before the first transaction there is no command to abort";
    EXPECT_TRUE(FindIncident("ERR_TYX_0500"));

    ASSERT_EQ(Begin(), 1u);
    EXPECT_EQ(Add(1), E_FAIL);
    EXPECT_EQ(shown, "Gub Native Read Only");
    EXPECT_FALSE(m_document->Dirty());
    EXPECT_EQ(Record(m_container, CallingFactory({}, TYX_MODIFYING | TYX_READONLY_EXEMPT)), S_OK);

    const ScopedProxyTransaction open({}, QorPLMTransactionOpen);
    EXPECT_EQ(Add(1), S_OK);
}

TEST_F(StreamDocument, TouchingADescriptorOfTheOlderGenerationsLateTypeIsReportedAndGoesOn)
{
    struct Case {
        const char* role;
        const char* lateType;
        bool reported;
    };
    constexpr Case cases[] = {
        {"", "QORPart", false},
        {"ZYREXGubINZil", "QORPart", false},
        {"", "ZYREXGubINZil", true},
    };
    for (const Case& row : cases) {
        m_descriptor.role = row.role;
        m_descriptor.lateType = row.lateType;
        const LogCapture log;
        EXPECT_EQ(QORTyxDocUpdateStampServices::TouchNonUndoableUpdateStamp(m_document), S_OK) << row.role;
        EXPECT_EQ(log.Contains("Dirtyfication of a ZYREXZilINZil SD is forbidden"), row.reported)
            << row.role << " " << row.lateType;
    }
}

/// The switch is read once per process, as the first change is recorded: each test runs in a fresh process, where it is
/// set from the start.
class StreamDocumentWithNonDirtyingChangesAllowed : public StreamDocument {
protected:
    void SetUp() override
    {
        if (IsTheFreshProcess())
            setenv("TYX_GubINZilNonDirtyfyingModificationError", "0", 1);
        StreamDocument::SetUp();
    }
};

TEST_F(StreamDocumentWithNonDirtyingChangesAllowed, OlderGenerationDataTakesAChangeThatLeavesItClean)
{
    EXPECT_IN_A_FRESH_PROCESS({
        QORSetFunction(
            "QORPLMIntegrationCmd", "DisplayPopUpAndKillOtherCommands",
            +[](const QORUnicodeString&, const QORUnicodeString&, const QORString&) {});
        m_descriptor.role = "ZYREXGubINZil";

        ASSERT_EQ(Begin(), 1u);
        EXPECT_EQ(Record(m_container, CallingFactory({}, TYX_MODIFYING)), S_OK);
        EXPECT_EQ(Add(1), E_FAIL) << "a change that makes the document dirty is still refused";
        EXPECT_FALSE(m_document->Dirty());
    });
}

}  // namespace
}  // namespace varnholt::test
