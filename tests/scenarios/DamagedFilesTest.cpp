// Damaged and truncated files of a model, whose links point inside it, into other files or both, open or are refused
// with an error: the library reads, follows and saves what opens, and leaves nothing behind.

#include "support/SessionTest.h"
#include "support/platform/Reports.h"
#include "varnholt/document/containers/QORWTyxContainer.h"
#include "varnholt/platform/system/SoftwareLevel.h"

#include <cctype>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <tuple>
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

/// Where in the file a name of the directory lies: a run of ASCII letters in UTF-16, which only names hold.
std::vector<std::size_t> NameOctets(const std::string& bytes)
{
    constexpr std::size_t kShortestName = 4;
    std::vector<std::size_t> octets;
    for (std::size_t i = 0, run = 0; i + 1 < bytes.size(); i += 2) {
        const bool letter = std::isalpha(static_cast<unsigned char>(bytes[i])) && bytes[i + 1] == '\0';
        run = letter ? run + 1 : 0;
        if (run == kShortestName) {
            for (std::size_t back = 0; back < kShortestName; ++back)
                octets.push_back(i - 2 * back);
        } else if (run > kShortestName) {
            octets.push_back(i);
        }
    }
    return octets;
}

/// One of the ways in which a disk, a copy or a transfer spoils a file.
std::string Damage(std::string bytes, std::mt19937& random)
{
    const auto at = [&](std::size_t size) { return std::uniform_int_distribution<std::size_t>(0, size - 1)(random); };
    constexpr std::size_t kSector = 512;
    const std::size_t sectors = bytes.size() / kSector;
    switch (random() % 7) {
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
    case 5: {  // two sectors exchanged
        const std::size_t first = at(sectors) * kSector, second = at(sectors) * kSector;
        if (first + kSector <= bytes.size() && second + kSector <= bytes.size())
            std::swap_ranges(bytes.begin() + long(first), bytes.begin() + long(first + kSector),
                             bytes.begin() + long(second));
        break;
    }
    default: {  // one octet of the name of a stream or a storage changed, so that another element is looked for
        const std::vector<std::size_t> names = NameOctets(bytes);
        if (!names.empty())
            bytes[names[at(names.size())]] ^= static_cast<char>(1 + random() % 0x1f);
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

/// Damaged copies of each model in each stage: about a minute under the sanitizers for the slowest.
constexpr int kCopies = 2000;

/// Where the links of a model point.
enum class Links { Inside, ToOthers, Both };

/// A link of the model: the feature, its attribute, and the value of the feature that it points at.
struct StoredLink {
    const char* feature;
    const char* attribute;
    double target;
};

/// A model saved in one file or more, the first of which is opened, in either stage. The main document keeps its
/// features in two containers and a block of bytes in a third; its links point at features of its own, at features of
/// two parts, or at both.
class DamagedFiles : public SessionTest, public testing::WithParamInterface<std::tuple<bool, Links>> {
protected:
    static constexpr const char* kSketch = "Sketch";

    DamagedFiles() { SetDevelopmentStage(std::get<bool>(GetParam())); }
    ~DamagedFiles() override { SetDevelopmentStage(false); }

    Links Kind() const { return std::get<Links>(GetParam()); }

    void SetUp() override
    {
        SessionTest::SetUp();
        QORDocument& main = NewDocument(Kind() == Links::Inside ? "QORPart" : "QORProduct");
        Feature& joint = AddFeature(main, "joint", 1);
        FeatureContainer& sketch = *FeatureContainer::Of(main, kSketch);
        Feature& line = *sketch.AddFeature("line", 5);
        AddData(main, "notes", std::string(700, 'n'));
        if (Kind() != Links::ToOthers) {
            Feature& axis = AddFeature(main, "axis", 4, &joint);
            Require(joint.SetLink("axis", &axis), "SetLink");
            Require(joint.SetLink("line", &line), "SetLink");
            Require(line.SetLink("axis", &axis), "SetLink");
            Require(axis.SetLink("joint", &joint), "SetLink");
            m_links.insert(m_links.end(),
                           {{"joint", "axis", 4}, {"joint", "line", 5}, {"line", "axis", 4}, {"axis", "joint", 1}});
        }
        if (Kind() != Links::Inside) {
            for (const auto& [name, value] : {std::pair{"bolt", 8.0}, {"plate", 3.0}}) {
                QORDocument& part = NewDocument();
                Feature& target = AddFeature(part, name, value);
                Require(joint.SetLink(name, &target), "SetLink");
                Require(line.SetLink(name, &target), "SetLink");
                m_links.insert(m_links.end(), {{"joint", name, value}, {"line", name, value}});
                m_files.push_back(SaveAs(part, std::string(name) + ".QORPart"));
            }
        }
        AddFeature(main, "bracket", 2, &joint);
        m_files.insert(m_files.begin(), SaveAs(main, Kind() == Links::Inside ? "main.QORPart" : "main.QORProduct"));
        RestartSession();
        for (const std::string& path : m_files)
            m_good.push_back(ReadAll(path));
    }

    /// Opens the main document, reads every container, follows every link and saves a copy. A damaged file may open,
    /// but the library must say so or hold together.
    void OpenAndUse()
    {
        QORDocument* main = nullptr;
        if (FAILED(QORDocumentServices::Open(m_files[0], main))) {
            EXPECT_EQ(main, nullptr);
            EXPECT_EQ(DocumentCount(), 0);
            return;
        }
        ++m_opened;
        for (const QORWTyxContainer& container : QORWTyxContainer::GetApplicativeContainers(main))
            container.Load();
        for (const StoredLink& link : m_links) {
            const Feature* source = FindFeature(*main, link.feature);
            const Feature* target = source ? Follow(*source, link.attribute) : nullptr;
            m_followed += target && target->GetValue() == link.target;
        }
        const std::string copy = m_folder.Path("copy") + std::filesystem::path(m_files[0]).extension().string();
        (void)QORDocumentServices::SaveAs(*main, copy);
        std::filesystem::remove(copy);
    }

    /// The feature of that name in either container of features, null when neither holds it or can be read.
    static const Feature* FindFeature(QORDocument& document, const char* name)
    {
        for (const char* userId : {FeatureContainer::kType, kSketch}) {
            if (const auto* features = QORSysDynamicCast<FeatureContainer>(DataContainer::Open(document, userId))) {
                if (const Feature* feature = features->FindFeature(name))
                    return feature;
            }
        }
        return nullptr;
    }

    std::vector<std::string> m_files;
    std::vector<std::string> m_good;
    std::vector<StoredLink> m_links;
    int m_opened = 0;
    int m_followed = 0;
};

std::string CaseName(const testing::TestParamInfo<std::tuple<bool, Links>>& info)
{
    constexpr const char* kKinds[] = {"LinksInside", "LinksToOthers", "LinksBoth"};
    return std::string(std::get<bool>(info.param) ? "InDevelopment" : "InProduction")
           + kKinds[static_cast<int>(std::get<Links>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(, DamagedFiles,
                         testing::Combine(testing::Bool(),
                                          testing::Values(Links::Inside, Links::ToOthers, Links::Both)),
                         CaseName);

TEST_P(DamagedFiles, EachOpensOrIsRefusedAndNoneLeavesADocument)
{
    std::mt19937 random(20261228u + 2 * std::get<bool>(GetParam()) + 4 * static_cast<unsigned>(Kind()));
    std::signal(SIGALRM, ReportHang);
    for (int i = 0; i < kCopies; ++i) {
        g_case = i;
        alarm(kMostSecondsForACase);
        // Mostly the main document; now and then a part that its links open.
        const std::size_t spoiled = m_files.size() > 1 && random() % 4 == 0 ? 1 + random() % 2 : 0;
        WriteAll(m_files[spoiled], Damage(m_good[spoiled], random));
        ClearIncidents();
        OpenAndUse();
        RestartSession();
        ASSERT_EQ(DocumentCount(), 0) << "case " << i;
        WriteAll(m_files[spoiled], m_good[spoiled]);
        ASSERT_FALSE(HasFailure()) << "case " << i;
    }
    alarm(0);
    std::signal(SIGALRM, SIG_DFL);

    // The damage was real: some copies were refused, some opened, and the intact files still read whole.
    EXPECT_GT(m_opened, 0);
    EXPECT_LT(m_opened, kCopies);
    m_followed = 0;
    OpenAndUse();
    EXPECT_EQ(m_followed, static_cast<int>(m_links.size()));
}

}  // namespace
}  // namespace varnholt::test
