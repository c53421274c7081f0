/*
 * Covers the parameter set that travels with an import or export, its text dump, and the
 * descriptor of a format. A name holds one value, either a text or any other value, and reading a
 * value as the wrong kind fails just as a missing name does.
 */
#include "varnholt/exchange/import_export/QORTyxImportExportParameters.h"
#include "varnholt/exchange/import_export/QORTyxUsageAndExtensionDescriptor.h"

#include <gtest/gtest.h>

namespace varnholt::test {
namespace {

using Parameters = QORTyxImportExportParameters;

TEST(Parameters, KeepOneValueForEachNameAndCompareWhateverTheOrder)
{
    const auto first = QORMakeRef<Parameters>();
    EXPECT_EQ(first->RegisterParameter("a", "1"), S_OK);
    // S_FALSE says that the name was already there; the new value replaces the old one all the
    // same.
    EXPECT_EQ(first->RegisterParameter("a", "2"), S_FALSE);
    EXPECT_EQ(first->RegisterParameter("", "2"), E_INVALIDARG);
    EXPECT_EQ(first->RegisterAnyParameter("b", QORQuvAny(7)), S_OK);
    // "a" counts once despite two registrations, and the refused empty name does not count: "a"
    // and "b" make 2.
    EXPECT_EQ(first->GetParameterListSize(), 2);

    QORUnicodeString text;
    EXPECT_EQ(first->GetParameterValue("a", text), S_OK);
    EXPECT_EQ(text, "2");  // a set that is used again exports with the role of its last use
    EXPECT_EQ(first->GetParameterValue("b", text), E_FAIL);
    EXPECT_EQ(first->GetParameterValue("c", text), E_FAIL);
    QORQuvAny any;
    EXPECT_EQ(first->GetAnyParameterValue("b", any), S_OK);
    EXPECT_EQ(any, QORQuvAny(7));

    const auto second = QORMakeRef<Parameters>();
    EXPECT_EQ(S_OK, second->RegisterAnyParameter("b", QORQuvAny(7)));
    EXPECT_EQ(S_OK, second->RegisterParameter("a", "2"));
    // The same pairs were registered in the opposite order, so equality has to ignore the order.
    EXPECT_TRUE(*first == *second);
    EXPECT_EQ(S_OK, second->RegisterParameter("c", "3"));
    EXPECT_TRUE(*first != *second);
}

TEST(Parameters, TheirDumpStopsAtTheFirstValueThatIsNoText)
{
    EXPECT_EQ(DumpParameters(nullptr), "-");
    const auto parameters = QORMakeRef<Parameters>();
    EXPECT_EQ(DumpParameters(parameters.Get()), "-");
    EXPECT_EQ(S_OK, parameters->RegisterParameter("a", "1"));
    EXPECT_EQ(S_OK, parameters->RegisterAnyParameter("b", QORQuvAny(2)));
    EXPECT_EQ(S_OK, parameters->RegisterParameter("c", "3"));
    // "c" is missing although it holds a text, since the dump ends at "b". A null set and an empty
    // one both give "-".
    EXPECT_EQ(DumpParameters(parameters.Get()), "\n    [a] = <1>\n    [b] = <(FAILED READING VALUE)>");
}

TEST(FormatDescriptor, OfAnExtensionAloneIsVisibleAndHasNoPreview)
{
    const QORTyxUsageAndExtensionDescriptor format("stp");
    EXPECT_EQ(format.GetVisibility(), 1);
    EXPECT_EQ(format.HasPreviewForImport(), 0);
    // The third argument is what gives a format its preview; the last one, 0, hides it without
    // affecting that.
    EXPECT_EQ(QORTyxUsageAndExtensionDescriptor("stp", "STEP", "Preview", "", 0).HasPreviewForImport(), 1);
    EXPECT_TRUE(format.GetUsage().IsEmpty());
    QORITyxPLMDataSourceBuilderForImportPreview* builder = nullptr;
    EXPECT_EQ(format.GetDataSourceBuilderForImportPreview(builder), E_FAIL);
    EXPECT_EQ(builder, nullptr);
}

}  // namespace
}  // namespace varnholt::test
