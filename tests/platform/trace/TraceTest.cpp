/*
 * Tests tracing to an XML file, dumps into the trace directory and named traces on standard
 * output. The XML trace is state shared by the whole process, switched by StartTrace and
 * StopTrace, so a test that starts it in a directory also stops it. Settings come from environment
 * variables, which must be set before StartTrace.
 */
#include "support/platform/TemporaryFolder.h"
#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/platform/trace/QORFepXmlTraces.h"
#include "varnholt/platform/trace/QORTrace.h"

#include <cstdlib>
#include <gtest/gtest.h>

using varnholt::test::ReadFile;
using varnholt::test::TemporaryFolder;

namespace {

struct ShelfMessage : TraceMessage {
    ShelfMessage()
        : TraceMessage("Shelf")
    {
    }

    void Dump() const override
    {
        ++dumps;
        SetAttribute("Name", "a \"b\"");
        SetAttribute("Row", "2");
    }

    // Mutable because Dump is const; it shows whether a tracer asked the message to describe
    // itself.
    mutable int dumps = 0;
};

TEST(XmlTrace, IsOffByDefaultAndThenDescribesNothing)
{
    // Tracing stays off only while TYX_XML_TRACE_DIR is undefined. The next test sets that
    // variable and leaves it set, so within one process this test has to run first.
    QORFepXmlTraces::StartTrace();
    const ShelfMessage message;
    QORFepXmlTraces::GetXmlTracer("Store", "Info", message, 0, "TYX") << "lost" << EndXmlMessage;

    EXPECT_FALSE(QORFepXmlTraces::IsActive());
    EXPECT_EQ(message.dumps, 0);
    EXPECT_EQ(QORFepXmlTraces::DumpToTyxFile("a.txt", "text"), S_FALSE);
}

TEST(XmlTrace, WritesWellFormedElements)
{
    const TemporaryFolder folder;
    setenv("TYX_XML_TRACE_DIR", folder.Path().c_str(), 1);
    setenv("TYX_XML_TRACE_EASY_COMPARE", "1", 1);
    setenv("TYX_XML_TRACE_ALIASES", "ONE,TWO", 1);
    QORFepXmlTraces::StartTrace();
    EXPECT_TRUE(QORFepXmlTraces::IsAliasRequested("TWO"));
    // Aliases are matched as whole list items; "ON" is merely the start of "ONE".
    EXPECT_FALSE(QORFepXmlTraces::IsAliasRequested("ON"));

    QORFepXmlTraces::StartTransactionXmlTracer("Undo", "Info", "FEP");
    // This element comes first in the file although "Undo" was started earlier, as an element is
    // written when it ends. The \x01 is dropped, since XML 1.0 has no way to express it.
    QORFepXmlTraces::GetXmlTracer("Store", "Error", ShelfMessage(), 0, "TYX") << "1<2 &\x01 " << -3 << EndXmlMessage;
    QORFepXmlTraces::StopTransactionXmlTracer("Undo", "Info", "FEP") << "done" << EndXmlPerfoMessage;
    // Stop before reading, as the expected text includes the closing tag of the document.
    QORFepXmlTraces::StopTrace();

    EXPECT_EQ(ReadFile(folder.Path("Traces.xml")), R"(<?xml version="1.0" encoding="UTF-8"?>
<Traces>
<Trace Name="Store" Type="Error" Tag="TYX"><Shelf Name="a &quot;b&quot;" Row="2"></Shelf>1&lt;2 &amp; -3</Trace>
<Trace Name="Undo" Type="Info" Tag="FEP">done</Trace>
</Traces>
)");
}

TEST(XmlTrace, DumpsIntoItsDirectoryOnly)
{
    const TemporaryFolder folder;
    QORFepXmlTraces::StartTrace(folder.MakeFolder("traces"));
    const std::uint8_t bytes[] = {0xD0, 0xCF, 0x01};
    QORRef<QORILockBytes2> lockBytes;
    ASSERT_EQ(QORCreateMemILockBytes(lockBytes, bytes), S_OK);

    QORUnicodeString path;
    ASSERT_EQ(QORFepXmlTraces::DumpStreamHeader("Open", lockBytes.Get(), path), S_OK);
    EXPECT_EQ(ReadFile(path.ToStdString()), "D0 CF 01\n");
    // A name that leads out of the directory is refused, not shortened.
    EXPECT_EQ(QORFepXmlTraces::DumpToTyxFile("../escaped.txt", "text"), E_INVALIDARG);
    QORFepXmlTraces::StopTrace();
}

TEST(NamedTrace, PrintsOnlyWhenItsVariableIsDefined)
{
    // An empty value is enough, since only being defined counts. The trace's own name is the name
    // of the variable.
    setenv("Loud", "", 1);
    testing::internal::CaptureStdout();
    traopen("Quiet", "STDOUT", 50, "")->Print("no");
    traopen("Loud", "STDOUT", 50, "")->Print("yes");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "yes");
}

}  // namespace
