// Damaged and truncated files of an assembly open or are refused with an error, and leave nothing behind.

#include "support/SessionTest.h"
#include "support/platform/Reports.h"
#include "varnholt/platform/system/SoftwareLevel.h"

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

namespace varnholt::test {
namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

void WriteAll(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

/// One of the ways in which a disk, a copy or a transfer spoils a file.
std::string Damage(std::string bytes, std::mt19937& random)
{
    const auto at = [&](std::size_t size) { return std::uniform_int_distribution<std::size_t>(0, size - 1)(random); };
    constexpr std::size_t kSector = 512;
    const std::size_t sectors = bytes.size() / kSector;
    switch (random() % 6) {
    case 0:  // cut short
        bytes.resize(at(bytes.size()));
        break;
    case 1:  // a few bits flipped anywhere
        for (unsigned flips = 1 + random() % 16; flips > 0; --flips)
            bytes[at(bytes.size())] ^= static_cast<char>(1u << (random() % 8));
        break;
    case 2:  // one bit flipped in the header or a sector of tables
        bytes[random() % 2 ? at(kSector) : at(sectors) * kSector + at(kSector)] ^=
            static_cast<char>(1u << (random() % 8));
        break;
    case 3: {  // a sector of noise
        const std::size_t start = at(sectors) * kSector;
        for (std::size_t i = start; i < std::min(bytes.size(), start + kSector); ++i)
            bytes[i] = static_cast<char>(random());
        break;
    }
    case 4: {  // a sector of zeros
        const std::size_t start = at(sectors) * kSector;
        std::fill(bytes.begin() + long(start), bytes.begin() + long(std::min(bytes.size(), start + kSector)), '\0');
        break;
    }
    default: {  // two sectors exchanged
        const std::size_t first = at(sectors) * kSector, second = at(sectors) * kSector;
        if (first + kSector <= bytes.size() && second + kSector <= bytes.size())
            std::swap_ranges(bytes.begin() + long(first), bytes.begin() + long(first + kSector),
                             bytes.begin() + long(second));
        break;
    }
    }
    return bytes;
}

/// Far longer than any case takes, even on a loaded machine; a case that runs longer hangs.
constexpr unsigned kMostSecondsForACase = 30;

/// The case being opened, for the message of a case that hangs.
volatile std::sig_atomic_t g_case = -1;

void ReportHang(int)
{
    char text[64];
    const int length = std::snprintf(text, sizeof text, "Case %d did not end\n", static_cast<int>(g_case));
    (void)!write(STDERR_FILENO, text, static_cast<std::size_t>(length));
    _exit(3);
}

/// An assembly whose joint points at a feature of each of two parts, all saved, in either stage.
class DamagedFiles : public SessionTest, public testing::WithParamInterface<bool> {
protected:
    DamagedFiles() { SetDevelopmentStage(GetParam()); }
    ~DamagedFiles() override { SetDevelopmentStage(false); }

    void SetUp() override
    {
        SessionTest::SetUp();
        QORDocument& assembly = NewDocument("QORProduct");
        Feature& joint = AddFeature(assembly, "joint", 1);
        for (const auto& [name, value] : {std::pair{"bolt", 8.0}, {"plate", 3.0}}) {
            QORDocument& part = NewDocument();
            Require(joint.SetLink(name, &AddFeature(part, name, value)), "SetLink");
            m_files.push_back(SaveAs(part, std::string(name) + ".QORPart"));
        }
        AddFeature(assembly, "bracket", 2, &joint);
        m_files.insert(m_files.begin(), SaveAs(assembly, "assembly.QORProduct"));
        RestartSession();
        for (const std::string& path : m_files)
            m_good.push_back(ReadAll(path));
    }

    /// Opens the assembly and reads what it can reach; a damaged file may open, but the library must say so or hold
    /// together.
    void OpenAndRead()
    {
        QORDocument* assembly = nullptr;
        if (FAILED(QORDocumentServices::Open(m_files[0], assembly))) {
            EXPECT_EQ(assembly, nullptr);
            EXPECT_EQ(DocumentCount(), 0);
            return;
        }
        ++m_opened;
        if (FeatureContainer* features = FeatureContainer::Of(*assembly)) {
            if (const Feature* joint = features->FindFeature("joint")) {
                for (const char* attribute : {"bolt", "plate"}) {
                    if (const Feature* target = Follow(*joint, attribute))
                        m_followed += target->GetValue() == (attribute[0] == 'b' ? 8 : 3);
                }
            }
        }
    }

    std::vector<std::string> m_files;
    std::vector<std::string> m_good;
    int m_opened = 0;
    int m_followed = 0;
};

INSTANTIATE_TEST_SUITE_P(, DamagedFiles, testing::Values(false, true),
                         [](const auto& stage) { return stage.param ? "InDevelopment" : "InProduction"; });

TEST_P(DamagedFiles, EachOpensOrIsRefusedAndNoneLeavesADocument)
{
    constexpr int kCases = 2000;
    std::mt19937 random(20261228u + GetParam());
    std::signal(SIGALRM, ReportHang);
    for (int i = 0; i < kCases; ++i) {
        g_case = i;
        alarm(kMostSecondsForACase);
        // Mostly the assembly; now and then a part that its links open.
        const std::size_t spoiled = random() % 4 == 0 ? 1 + random() % 2 : 0;
        WriteAll(m_files[spoiled], Damage(m_good[spoiled], random));
        ClearIncidents();
        OpenAndRead();
        RestartSession();
        ASSERT_EQ(DocumentCount(), 0) << "case " << i;
        WriteAll(m_files[spoiled], m_good[spoiled]);
        ASSERT_FALSE(HasFailure()) << "case " << i;
    }
    alarm(0);
    std::signal(SIGALRM, SIG_DFL);

    // The damage was real: some copies were refused, some opened, and the intact files still read whole.
    EXPECT_GT(m_opened, 0);
    EXPECT_LT(m_opened, kCases);
    m_followed = 0;
    OpenAndRead();
    EXPECT_EQ(m_followed, 2);
}

}  // namespace
}  // namespace varnholt::test
