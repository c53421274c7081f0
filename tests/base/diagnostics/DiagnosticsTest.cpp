#include "support/SessionTest.h"
#include "support/platform/Storages.h"
#include "varnholt/base/diagnostics/QORTYXAbendInfo.h"
#include "varnholt/base/diagnostics/QORTyxMonitor.h"
#include "varnholt/base/diagnostics/QORTyxXmlTraces.h"
#include "varnholt/platform/events/QORQuvEventController.h"
#include "varnholt/platform/storage/QORStorage.h"

#include <sstream>
#include <string>
#include <vector>

using namespace varnholt::test;
using testing::ContainsRegex;
using testing::HasSubstr;

namespace {

TEST(Monitor, CountsEventsAndWalksThoseThatReachAMinimum)
{
    EXPECT_EQ(QORTyxMonitor::Add(0), 0U);
    EXPECT_EQ(QORTyxMonitor::Add(28), 0U);
    QORTyxMonitor::Add(QORTyxMonitor::DocumentCreated, 5);
    EXPECT_EQ(QORTyxMonitor::Add(QORTyxMonitor::DocumentCreated, 2), 2U);

    unsigned position = 0;
    QORTyxMonitor::Counter counter;
    ASSERT_EQ(QORTyxMonitor::NextValue(position, counter, 1), 1);
    static_assert(std::is_same_v<decltype(QORTyxMonitor::NextValue(position, counter, 1)), int>);
    EXPECT_EQ(std::tuple(counter.name.View(), counter.count, counter.total, position),
              std::tuple("DocumentCreated", 2U, 7U, 9U));

    std::uint64_t name = 1;
    EXPECT_EQ(QORTyxMonitorNextValue(position, name, counter.count), 0);
    static_assert(std::is_same_v<decltype(QORTyxMonitorNextValue(position, name, counter.count)), int>);
    EXPECT_EQ(std::tuple(position, name, counter.count), std::tuple(9U, 0U, 0U));
}

TEST(Monitor, EmitsAnEnabledEventWithItsValueAsWeight)
{
    struct Listener : QORQuvEventListener {
        void OnEvent(const QORQuvEventContext& context) override
        {
            heard.push_back(context.GetSourceName().ToStdString() + '.' + context.GetEvent().name.ToStdString() + ' '
                            + std::to_string(context.GetWeight()));
        }
        std::vector<std::string> heard;
    };
    const auto listener = QORMakeRef<Listener>();
    QORQuvEventController::get().AddListener(listener.Get());
    QORTyxMonitor::Add(QORTyxMonitor::DocumentSaved, 2);
    QORQuvEventController::get().AddSource("Tyx").Enable(QORTyxMonitor::DocumentSaved);
    EXPECT_EQ(QORTyxMonitor::Add(QORTyxMonitor::DocumentSaved, 4), 2U);
    QORQuvEventController::get().RemoveListener(listener.Get());

    EXPECT_THAT(listener->heard, testing::ElementsAre("Tyx.DocumentSaved 4"));
    unsigned position = QORTyxMonitor::DocumentSaved;
    QORTyxMonitor::Counter counter;
    ASSERT_TRUE(QORTyxMonitor::NextValue(position, counter, 0));
    EXPECT_EQ(std::tuple(counter.count, counter.total), std::tuple(2U, 6U));
}

TEST(AbendInfo, TellsTheLastModificationWhenTheProcessStops)
{
    QORTYXAbendInfo* found = nullptr;
    EXPECT_EQ(GetQORTYXAbendInfo(found), 1);
    ASSERT_EQ(found, &GetQORTYXAbendInfo());
    QORTYXAbendInfo& block = *found;
    EXPECT_EQ(block.SetSpecTransacData(QORTYXAbendInfo::Modification::Redone, "ft", "ct"), 0);
    EXPECT_EQ(block.SetSpecTransacData(QORTYXAbendInfo::Modification{4}, "x", "y"), 1);
    EXPECT_EQ(block.SetSpecTransacData(QORTYXAbendInfo::Modification::Logged, nullptr, "y"), 1);
    EXPECT_EQ(block.SetSpecRemoveData(nullptr), 1);
    EXPECT_THAT(block.Dump(), HasSubstr("Last removed Feature               IsA: <unset>\n"));
    EXPECT_EQ(block.SetSpecStreamData("QORPad"), 0);
    EXPECT_THAT(block.Dump(), HasSubstr("Last streamed Feature              IsA: QORPad\n"));
    EXPECT_EQ(block.SetSymbolicLinkRemoveIsA(std::string(300, 'p')), 1);
    EXPECT_EQ(block.SetFatherSymbolicLinkRemoveIsA("QORPart"), 1);
    const std::string kept(255, 'p');
    EXPECT_THAT(block.Dump(), HasSubstr("IsA: " + kept + "\nSymbolicLink Pointed Object Father IsA: QORPart\n"));
    EXPECT_DEATH(QOR_FAIL("stop"), "Last  redone Feat.Modification     IsA: ft in container : ct");
}

using XmlTraces = SessionTest;

TEST_F(XmlTraces, DescribeAContainerWithItsDocument)
{
    QORDocument& document = NewDocument();
    DataContainer& container = AddData(document, "Geometry", "x");
    QORFepXmlTraces::_EasyCompare = true;
    QORFepXmlTraces::StartTrace(m_folder.Path());
    QORTyxXmlTraces::GetTyxXmlTracer("Probe", "NewTrs", ContainerMessage(&container), 12) << EndXmlMessage;
    QORTyxXmlTraces::GetTyxXmlTracer("Probe", E_FAIL, ComponentMessage(&container)) << EndXmlMessage;
    QORFepXmlTraces::StopTrace();

    const std::string xml = ReadFile(m_folder.Path("Traces.xml"));
    EXPECT_THAT(xml, HasSubstr(R"(Name="TestData" UserId="Geometry" UUID="")"));
    EXPECT_THAT(xml, HasSubstr(R"(Name="QORPart1.QORPart")"));
    EXPECT_THAT(xml, HasSubstr("TyxDebugDir\\ModifOfPreviousTransaction12.txt"));
    EXPECT_THAT(xml, HasSubstr("ALIAS CANNOT BE RETRIEVED "));
}

TEST_F(XmlTraces, AnIntegerInFrontOfTheNameChangesNothing)
{
    QORDocument& document = NewDocument();
    QORFepXmlTraces::_EasyCompare = true;
    QORFepXmlTraces::StartTrace(m_folder.Path());
    QORTyxXmlTraces::GetTyxXmlTracer("Probe", "NewTrs", DocumentMessage(&document), 12, "TAG") << "x" << EndXmlMessage;
    QORTyxXmlTraces::GetTyxXmlTracer(7, "Probe", "NewTrs", DocumentMessage(&document), 12, "TAG")
        << "x" << EndXmlMessage;
    QORTyxXmlTraces::GetTyxXmlTracer("Probe", E_FAIL, DocumentMessage(&document)) << "y" << EndXmlMessage;
    QORTyxXmlTraces::GetTyxXmlTracer(7, "Probe", E_FAIL, DocumentMessage(&document)) << "y" << EndXmlMessage;
    QORFepXmlTraces::StopTrace();

    std::vector<std::string> elements;
    std::istringstream xml(ReadFile(m_folder.Path("Traces.xml")));
    for (std::string line; std::getline(xml, line);) {
        if (line.find("Probe") != std::string::npos)
            elements.push_back(line);
    }
    ASSERT_EQ(elements.size(), 4U);
    EXPECT_THAT(elements[0], HasSubstr("TyxDebugDir\\ModifOfPreviousTransaction12.txt"));
    EXPECT_EQ(elements[1], elements[0]);
    EXPECT_THAT(elements[2], HasSubstr("Error"));
    EXPECT_EQ(elements[3], elements[2]);
}

TEST_F(XmlTraces, DumpTheStorageTreeOfAFile)
{
    QORDocument& document = NewDocument();
    AddData(document, "Geometry", "x");
    QORStoragePtr root;
    ASSERT_EQ(QORStorage::OpenRootStg(SaveAs(document, "a.QORPart"), STGM_READ, root), S_OK);

    ASSERT_EQ(QORTyxXmlTraces::DumpAsZYREXStructure("Probe", root.get(), m_folder.Path("dump.txt")), S_OK);
    const std::string dump = ReadFile(m_folder.Path("dump.txt"));
    EXPECT_THAT(dump, HasSubstr("\r\n(ZYREX | a.QORPart | "));
    EXPECT_THAT(dump, ContainsRegex("\n      \\(TestData \\|.*\n        -> contains stream no 2 size [1-9]"));
}

TEST_F(XmlTraces, DumpTheHeaderAndTheStorageTreeOfAStreamOnlyWhenAsked)
{
    QORDocument& document = NewDocument();
    AddData(document, "Geometry", "x");
    const QORRef<QORILockBytes2> saved = MemoryLockBytes(ReadFile(SaveAs(document, "a.QORPart")));
    EXPECT_EQ(QORTyxXmlTraces::DumpStreamStructure("Probe", saved.Get()), S_FALSE);  // no trace

    QORFepXmlTraces::StartTrace(m_folder.Path());
    EXPECT_EQ(QORTyxXmlTraces::DumpStreamStructure("Probe", saved.Get()), S_FALSE);  // no alias asks for it
    QORFepXmlTraces::_AliasRequest = {"ALL_STREAM_HEADERS"};
    EXPECT_EQ(QORTyxXmlTraces::DumpStreamStructure("Probe", saved.Get()), S_OK);
    const QORRef<QORILockBytes2> damaged = MemoryLockBytes("not a compound file");
    EXPECT_TRUE(FAILED(QORTyxXmlTraces::DumpStreamStructure("Probe", damaged.Get())));
    QORFepXmlTraces::StopTrace();

    const std::string dump = ReadFile(m_folder.Path("StreamHeader1.txt"));
    EXPECT_THAT(dump, HasSubstr("  Document structure\r\n"));
    EXPECT_THAT(dump, HasSubstr("\r\n(ZYREX | a.QORPart | "));
    const std::string xml = ReadFile(m_folder.Path("Traces.xml"));
    EXPECT_THAT(xml, HasSubstr("Stream header dumped in StreamHeader1.txt"));
    EXPECT_THAT(xml, HasSubstr("ILockBytes2 is openable as a Storage"));
    EXPECT_THAT(xml, HasSubstr("ILockBytes2 is Not openable as a Storage RC "));
}

}  // namespace
