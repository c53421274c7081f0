// The standard output belongs to the application: a tool that writes its data there gets nothing of the library's in
// between, however damaged the files that it opens. What the library has to say goes to its log, which names the
// source files that report without the folders they were built in, and a message about a file names the user's file.

#include "support/platform/StandardOutput.h"
#include "support/Reported.h"
#include "support/SessionTest.h"
#include "support/platform/Reports.h"
#include "varnholt/document/containers/QORWTyxContainer.h"
#include "varnholt/platform/system/SoftwareLevel.h"

#include <fstream>

namespace varnholt::test {
namespace {

using testing::HasSubstr;
using testing::Not;

std::string ReadAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

void WriteAll(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

/// The places that a record names: its file, and each file that its text gives after " in File : ".
std::vector<std::string> PlacesOf(const LogRecord& record)
{
    std::vector<std::string> places;
    if (!record.file.empty())
        places.push_back(record.file);
    constexpr std::string_view kPlace = " in File : ";
    for (std::size_t at = record.text.find(kPlace); at != std::string::npos; at = record.text.find(kPlace, at + 1)) {
        const std::size_t start = at + kPlace.size();
        places.push_back(record.text.substr(start, record.text.find_first_of(" \n", start) - start));
    }
    return places;
}

/// An assembly whose features link to each other and into a part, saved and opened again from damaged copies, in
/// either stage.
class LibraryOutput : public SessionTest, public testing::WithParamInterface<bool> {
protected:
    LibraryOutput() { SetDevelopmentStage(GetParam()); }
    ~LibraryOutput() override { SetDevelopmentStage(false); }

    void SetUp() override
    {
        SessionTest::SetUp();
        QORDocument& product = NewDocument("QORProduct");
        Feature& joint = AddFeature(product, "joint", 1);
        Feature& axis = AddFeature(product, "axis", 4, &joint);
        Require(joint.SetLink("axis", &axis), "SetLink");
        QORDocument& part = NewDocument();
        Require(joint.SetLink("bolt", &AddFeature(part, "bolt", 8)), "SetLink");
        AddData(product, "notes", std::string(700, 'n'));
        SaveAs(part, "bolt.QORPart");
        m_file = SaveAs(product, "main.QORProduct");
        RestartSession();
    }

    /// Opens the copy as an application does: reads every container, follows the links and saves it elsewhere.
    void OpenAndUse()
    {
        QORDocument* main = nullptr;
        if (FAILED(QORDocumentServices::Open(m_file, main)))
            return;
        for (const QORWTyxContainer& container : QORWTyxContainer::GetApplicativeContainers(main))
            // A container that cannot be read stays unloaded: only what is written out is checked.
            static_cast<void>(container.Load());
        if (FeatureContainer* features = FeatureContainer::Of(*main)) {
            if (const Feature* joint = features->FindFeature("joint"))
                static_cast<void>(Follow(*joint, "bolt"));  // only what is printed on the way counts
        }
        static_cast<void>(QORDocumentServices::SaveAs(*main, m_folder.Path("copy.QORProduct")));  // the same
    }

    std::string m_file;
};

INSTANTIATE_TEST_SUITE_P(, LibraryOutput, testing::Values(false, true), [](const testing::TestParamInfo<bool>& info) {
    return info.param ? "InDevelopment" : "InProduction";
});

TEST_P(LibraryOutput, DamagedFilesLeaveTheStandardOutputToTheApplication)
{
    constexpr std::size_t kHeader = 512;  // a damaged header only refuses the file
    constexpr std::size_t kStep = 13;
    const std::string good = ReadAll(m_file);
    std::vector<LogRecord> logged;
    std::vector<std::string> reported;
    StandardOutputCapture output;
    for (std::size_t at = kHeader; at < good.size(); at += kStep) {
        std::string damaged = good;
        damaged[at] ^= 0x5A;
        WriteAll(m_file, damaged);
        const LogCapture log;
        OpenAndUse();
        std::ranges::copy(Reported(), std::back_inserter(reported));
        RestartSession();
        std::ranges::copy(log.Records(), std::back_inserter(logged));
    }
    WriteAll(m_file, good);

    EXPECT_EQ(output.Text(), "");
    ASSERT_FALSE(logged.empty());
    bool warned = false;
    for (const LogRecord& record : logged) {
        for (const std::string& place : PlacesOf(record)) {
            EXPECT_THAT(place, Not(HasSubstr("/"))) << FormatLogRecord(record);
            warned = true;
        }
    }
    EXPECT_TRUE(warned) << "some damage is told with the place of the check";

    // The copies are opened from memory; what the user is told of them names the file that the user opened.
    std::size_t aboutTheFile = 0;
    for (const std::string& sentence : reported) {
        EXPECT_THAT(sentence, Not(HasSubstr("/003Buffer")));
        EXPECT_THAT(sentence, Not(HasSubstr("RootStorage")));
        if (sentence.find("could not be read") == std::string::npos)
            continue;
        ++aboutTheFile;
        EXPECT_THAT(sentence, HasSubstr(m_file));
    }
    EXPECT_GT(aboutTheFile, 0u);
}

}  // namespace
}  // namespace varnholt::test
