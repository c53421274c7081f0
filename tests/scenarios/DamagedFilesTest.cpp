// Damaged and truncated files of a model, whose links point inside it, into other files or both, open or are refused
// with an error: the library reads, follows and saves what opens, and leaves nothing behind.

#include "support/SessionTest.h"
#include "support/StoredBytes.h"
#include "support/platform/Reports.h"
#include "support/platform/Storages.h"
#include "varnholt/document/containers/QORWTyxContainer.h"
#include "varnholt/host/modeler/Failure.h"
#include "varnholt/naming/solvers/LinkResolutionCodes.h"
#include "varnholt/platform/system/SoftwareLevel.h"
#include "varnholt/storage/managers/QORStorageManager.h"

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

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

/// The container of features that models keep beside the main one.
constexpr const char* kSketch = "Sketch";

/// The feature of that name in either container of features, null when neither holds it or can be read.
const Feature* FindFeature(QORDocument& document, const char* name)
{
    for (const char* userId : {FeatureContainer::kType, kSketch}) {
        if (const auto* features = QORSysDynamicCast<FeatureContainer>(DataContainer::Open(document, userId))) {
            if (const Feature* feature = features->FindFeature(name))
                return feature;
        }
    }
    return nullptr;
}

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
            // A container that the damage spoils stays unloaded, which the checks below see.
            static_cast<void>(container.Load());
        for (const StoredLink& link : m_links) {
            const Feature* source = FindFeature(*main, link.feature);
            const Feature* target = source ? Follow(*source, link.attribute) : nullptr;
            m_followed += target && target->GetValue() == link.target;
        }
        const std::string copy = m_folder.Path("copy") + std::filesystem::path(m_files[0]).extension().string();
        static_cast<void>(QORDocumentServices::SaveAs(*main, copy));  // a damaged document may refuse its save
        std::filesystem::remove(copy);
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

namespace varnholt::test {
namespace {

/// The elements of a compound file below a storage, each by its path ("A/" for a storage, "A/B" for a stream), with the
/// bytes of the streams. An element that cannot be read is there with no bytes, so that a damaged file reads too.
using Elements = std::map<std::string, std::optional<std::string>>;

void ReadElements(QORStorage& storage, const std::string& prefix, Elements& elements)
{
    STATSTG status;
    for (bool first = true; storage.EnumElements(&status, first) == S_OK; first = false) {
        const std::string name = status.TakeName().ToStdString();
        if (status.type == STGTY_STORAGE) {
            QORStoragePtr child;
            elements[prefix + name + "/"];
            if (SUCCEEDED(storage.OpenStorage(name, STGM_READ, child)))
                ReadElements(*child, prefix + name + "/", elements);
            continue;
        }
        QORStreamPtr stream;
        std::vector<std::uint8_t> bytes;
        auto& element = elements[prefix + name];
        if (SUCCEEDED(storage.OpenStream(name, STGM_READ, stream)) && SUCCEEDED(stream->ReadToEnd(bytes)))
            element = std::string(AsChars(bytes));
    }
}

/// Those of the document's storage; nothing when the file cannot be opened as a compound file.
std::optional<Elements> DocumentElements(const std::string& path)
{
    QORStoragePtr root;
    QORStoragePtr document;
    if (FAILED(QORStorage::OpenRootStg(QORUnicodeString(path), STGM_READ, root))
        || FAILED(root->OpenStorage("ZYREX1", STGM_READ, document)))
        return std::nullopt;
    Elements elements;
    ReadElements(*document, {}, elements);
    return elements;
}

/// What a container reads: its features' names and values, or a plain container's bytes.
using Reading = std::vector<std::pair<std::string, double>>;

/// What a document reads, container by container: by the name of the container's storage, its user identifier and
/// what it reads; a container that cannot be loaded is left out.
using DocumentReading = std::map<std::string, std::pair<std::string, Reading>>;

DocumentReading ReadEveryContainer(QORDocument& document)
{
    DocumentReading reading;
    for (const QORWTyxContainer& container : QORWTyxContainer::GetApplicativeContainers(&document)) {
        if (FAILED(container.Load()))
            continue;
        auto* data = QORSysDynamicCast<DataContainer>(container.GetImpl());
        if (!data)
            continue;
        Reading read;
        if (const auto* features = QORSysDynamicCast<FeatureContainer>(data)) {
            for (Feature* feature : features->GetFeatures())
                read.emplace_back(feature->GetAlias().ToStdString(), feature->GetValue());
        } else {
            read.emplace_back(std::string(AsChars(data->GetData())), 0);
        }
        reading[QORStorageManager::GetContainerUUIDInString(data).ToStdString()] = {data->GetUserId().ToStdString(),
                                                                                    std::move(read)};
    }
    return reading;
}

/// The figures of a run of damaged copies.
struct Counts {
    int copies = 0;
    int opened = 0;
    int refused = 0;
    int told = 0;
    int savesRefused = 0;
    /// Changed, saved and opened again.
    int reopened = 0;
    /// The containers that read before the save, in the copies opened again, and those of them that read the same
    /// after it.
    int containers = 0;
    int containersKept = 0;
    int lost = 0;
    /// Opened with no word, and read otherwise than the intact file.
    int unnoticed = 0;
};

std::ostream& operator<<(std::ostream& out, const Counts& counts)
{
    return out << counts.copies << " copies: " << counts.opened << " opened, " << counts.refused << " refused, "
               << counts.told << " told, " << counts.savesRefused << " saves refused, " << counts.reopened
               << " changed, saved and opened again, in which " << counts.containersKept << " of " << counts.containers
               << " containers read the same after the save; " << counts.lost << " lost, " << counts.unnoticed
               << " read otherwise with no word";
}

/// How many octets of a file each damaged copy steps over; DAMAGED_COPIES_STEP sets it, 1 for every octet.
std::size_t Step(std::size_t step)
{
    const char* set = std::getenv("DAMAGED_COPIES_STEP");
    return set ? std::max<std::size_t>(1, std::strtoul(set, nullptr, 10)) : step;
}

/// A model saved in files, whose main file is damaged in many copies: each opens or is refused, and a copy that
/// opens is changed, saved and opened again, after which every container that read before the save reads the same,
/// the change aside, every container that did not read is still in the file as it was, and every link that led to
/// its target still does.
class DamageNeverBecomesLoss : public SessionTest {
protected:
    static constexpr const char* kAdded = "added";
    static constexpr const char* kNotes = "notes";
    static constexpr const char* kChanged = "changed";

    /// A part with one feature.
    void MakePart()
    {
        QORDocument& part = NewDocument();
        AddFeature(part, "joint", 1);
        m_path = SaveAs(part, "part.QORPart");
        Finish();
    }

    /// An assembly of parts, with features in two containers whose links point at the parts and at each other,
    /// many of them by one attribute name, and a container of bytes.
    void MakeAssembly(int parts)
    {
        QORDocument& product = NewDocument("QORProduct");
        FeatureContainer& sketch = *FeatureContainer::Of(product, kSketch);
        Feature& line = *sketch.AddFeature("line", 5);
        AddData(product, kNotes, std::string(300, 'n'));
        for (int i = 0; i < parts; ++i) {
            QORDocument& part = NewDocument();
            Feature& target = AddFeature(part, "target", 100 + i);
            Feature& source = AddFeature(product, ("f" + std::to_string(i)).c_str(), i);
            Link(source, "to", target);
            Link(source, "sketch", line);
            if (i % 3 == 0)
                Link(line, ("p" + std::to_string(i)).c_str(), target);
            SaveAs(part, "part" + std::to_string(i) + ".QORPart");
        }
        m_path = SaveAs(product, "product.QORProduct");
        Finish();
    }

    void Link(Feature& source, const char* attribute, Feature& target)
    {
        Require(source.SetLink(attribute, &target), "SetLink");
        m_links.push_back({source.GetAlias().ToStdString(), attribute, target.GetValue()});
    }

    void Finish()
    {
        RestartSession();
        m_good = ReadAll(m_path);
        QORDocument& document = Open(std::filesystem::path(m_path).filename().string());
        m_goodReading = ReadEveryContainer(document);
        m_goodFollowed = FollowEveryLink(document);
        RestartSession();
    }

    /// Each octet of `step`, past the file's header, changed in a copy of its own.
    void DamageEachOctet(std::size_t step)
    {
        constexpr std::size_t kHeader = 512;
        for (std::size_t at = kHeader; at < m_good.size(); at += Step(step)) {
            std::string bytes = m_good;
            bytes[at] ^= 0x5A;
            Try(bytes, "octet " + std::to_string(at));
        }
    }

    /// Each stored link id set, in a copy of its own, to that of the next link in the same stream, and to that of
    /// the link after it.
    void GiveLinksTheIdsOfOthers()
    {
        const StorageTree good = LoadTree(m_path);
        for (const auto& [name, bytes] : good) {
            const std::vector<std::size_t> ids = StoredLinkIds(bytes);
            for (std::size_t i = 0; i < ids.size(); ++i) {
                for (const std::size_t other : {(i + 1) % ids.size(), (i + 2) % ids.size()}) {
                    if (other == i)
                        continue;
                    StorageTree tree = good;
                    tree[name].replace(ids[i], 4, bytes.substr(ids[other], 4));
                    Require(SaveTree(m_path, tree), "SaveTree");
                    Try(ReadAll(m_path), name + " id " + std::to_string(i) + " of " + std::to_string(other));
                }
            }
        }
    }

    /// Where the link ids lie in a container's stream: after each attribute name that a link of the model has.
    std::vector<std::size_t> StoredLinkIds(const std::string& bytes) const
    {
        std::set<std::size_t> ids;
        for (const StoredLink& link : m_links) {
            const std::string attribute = stored::Counted(link.attribute);
            for (std::size_t at = bytes.find(attribute); at != std::string::npos; at = bytes.find(attribute, at + 1))
                ids.insert(at + attribute.size());
        }
        return {ids.begin(), ids.end()};
    }

    /// Opens, changes, saves and opens again one damaged copy of the main file.
    void Try(const std::string& bytes, const std::string& copy)
    {
        SCOPED_TRACE(copy);
        ++m_counts.copies;
        WriteAll(m_path, bytes);
        const std::optional<Elements> stored = DocumentElements(m_path);
        ClearIncidents();
        QORDocument* document = nullptr;
        if (FAILED(QORDocumentServices::Open(m_path, document))) {
            ++m_counts.refused;
            RestartSession();
            ASSERT_EQ(DocumentCount(), 0);
            WriteAll(m_path, m_good);
            return;
        }
        ++m_counts.opened;
        const DocumentReading before = ReadEveryContainer(*document);
        const std::map<std::string, double> followedBefore = FollowEveryLink(*document);
        const bool told = !Incidents().empty();
        m_counts.told += told;
        m_counts.unnoticed += !told && (before != m_goodReading || followedBefore != m_goodFollowed);

        const std::set<std::string> changed = Change(*document);
        ClearIncidents();
        const HRESULT saved = QORDocumentServices::Save(*document);
        if (FAILED(saved)) {
            ++m_counts.savesRefused;
            EXPECT_FALSE(Incidents().empty()) << "a save was refused with no word";
            EXPECT_EQ(ReadAll(m_path), bytes) << "a refused save changed the file";
        }
        RestartSession();
        ASSERT_EQ(DocumentCount(), 0);
        if (SUCCEEDED(saved))
            CheckNothingLost(before, followedBefore, stored, changed);
        RestartSession();
        WriteAll(m_path, m_good);
    }

    /// Adds a feature to the main container, and gives the container of bytes other bytes, where each can be done;
    /// gives the user identifiers of the containers that changed.
    static std::set<std::string> Change(QORDocument& document)
    {
        std::set<std::string> changed;
        if (FeatureContainer* features = FeatureContainer::Of(document); features && features->AddFeature(kAdded, 9))
            changed.insert(FeatureContainer::kType);
        if (DataContainer* notes = DataContainer::Open(document, kNotes);
            notes && SUCCEEDED(notes->SetData(QORBinary(AsOctets(std::string_view(kChanged))))))
            changed.insert(kNotes);
        return changed;
    }

    /// The target's value of each link of the model that leads to a feature.
    std::map<std::string, double> FollowEveryLink(QORDocument& document) const
    {
        std::map<std::string, double> followed;
        for (const StoredLink& link : m_links) {
            const Feature* source = FindFeature(document, link.feature.c_str());
            if (const Feature* target = source ? Follow(*source, link.attribute.c_str()) : nullptr)
                followed[link.feature + "." + link.attribute] = target->GetValue();
        }
        return followed;
    }

    void CheckNothingLost(const DocumentReading& before, const std::map<std::string, double>& followedBefore,
                          const std::optional<Elements>& stored, const std::set<std::string>& changed)
    {
        QORDocument* document = nullptr;
        ASSERT_EQ(QORDocumentServices::Open(m_path, document), S_OK) << "the saved copy does not open";
        ++m_counts.reopened;
        const DocumentReading after = ReadEveryContainer(*document);
        bool lost = false;
        for (const auto& [storage, container] : before) {
            Reading expected = container.second;
            if (changed.contains(container.first) && container.first == FeatureContainer::kType)
                expected.emplace_back(kAdded, 9);
            else if (changed.contains(container.first))
                expected = {{kChanged, 0}};
            const auto found = after.find(storage);
            ++m_counts.containers;
            const bool same = found != after.end() && found->second.second == expected;
            m_counts.containersKept += same;
            if (!same) {
                ADD_FAILURE() << "the container " << container.first
                              << " read otherwise after the save: " << testing::PrintToString(container.second)
                              << " then " << (found == after.end() ? "nothing" : testing::PrintToString(found->second));
                lost = true;
            }
        }
        // What did not read is still in the file as it was. A container may have been read from a storage whose
        // name is damaged: its stream still names it.
        const std::optional<Elements> saved = DocumentElements(m_path);
        const Elements elements = stored.value_or(Elements());
        // A container may also have been read from a storage whose name is damaged, or under a uuid that its
        // damaged description gives: its stream names it, or else a storage in the file is left for it.
        const auto isStorageOf = [&](const std::string& storage, const std::string& container) {
            return storage == container || elements.contains(storage + "/Cont_" + container);
        };
        std::size_t readElsewhere = std::ranges::count_if(before, [&](const auto& container) {
            return std::ranges::none_of(elements, [&](const auto& element) {
                return isStorageOf(element.first.substr(0, element.first.find('/')), container.first);
            });
        });
        std::set<std::string> takenForThem;
        const auto wasRead = [&](const std::string& storage) {
            if (std::ranges::any_of(before,
                                    [&](const auto& container) { return isStorageOf(storage, container.first); })
                || takenForThem.contains(storage))
                return true;
            return readElsewhere > 0 && (--readElsewhere, takenForThem.insert(storage), true);
        };
        for (const auto& [path, bytes] : elements) {
            const std::string storage = path.substr(0, path.find('/'));
            if (path.find('/') == std::string::npos || wasRead(storage))
                continue;
            if (!saved || !saved->contains(path) || saved->at(path) != bytes) {
                ADD_FAILURE() << "the element " << path << " that did not read is gone or changed";
                lost = true;
            }
        }
        const std::map<std::string, double> followedAfter = FollowEveryLink(*document);
        for (const auto& [link, value] : followedBefore) {
            if (!followedAfter.contains(link) || followedAfter.at(link) != value) {
                ADD_FAILURE() << "the link " << link << " no longer leads to its target";
                lost = true;
            }
        }
        m_counts.lost += lost;
    }

    struct StoredLink {
        std::string feature;
        std::string attribute;
        double target;
    };

    std::string m_path;
    std::string m_good;
    std::vector<StoredLink> m_links;
    DocumentReading m_goodReading;
    std::map<std::string, double> m_goodFollowed;
    Counts m_counts;
};

TEST_F(DamageNeverBecomesLoss, AContainerThatCannotBeReadIsNeitherReplacedNorLostBySave)
{
    QORDocument& part = NewDocument();
    AddFeature(part, "joint", 1);
    ASSERT_NE(FeatureContainer::Of(part, kSketch)->AddFeature("line", 5), nullptr);
    AddData(part, kNotes, "n");
    const std::string path = SaveAs(part, "part.QORPart");
    RestartSession();
    const StorageTree good = LoadTree(path);
    // The storage of the container of that user identifier, and the stream of its data.
    const auto storageOf = [&](const std::string& userId) {
        for (const auto& [name, bytes] : good) {
            if (name.ends_with("/\3QORPropertySets") && bytes.find(stored::Counted(userId)) != std::string::npos)
                return name.substr(0, name.rfind('/') + 1);
        }
        return std::string();
    };
    const auto dataOf = [&](const std::string& userId) {
        const std::string storage = storageOf(userId);
        return good.lower_bound(storage + "Cont_")->first;
    };
    const auto damageUserId = [&](const std::string& userId, std::size_t octet) {
        return [=](StorageTree& tree) {
            std::string& sets = tree[storageOf(userId) + "\3QORPropertySets"];
            sets[sets.find(stored::Counted(userId)) + octet] ^= 0x5A;
        };
    };
    constexpr std::size_t kLength = 4;  // the octets of a text's length, which come first
    const struct {
        const char* damage;
        std::string userId;  // of the container that is damaged
        std::function<void(StorageTree&)> spoil;
    } damages[] = {
        {"its description", FeatureContainer::kType,
         [&](StorageTree& tree) { tree[storageOf(FeatureContainer::kType) + "\3QORStorageProperty"] = "?"; }},
        {"the kind of storage in its description", FeatureContainer::kType,
         [&](StorageTree& tree) {
             std::string& description = tree[storageOf(FeatureContainer::kType) + "\3QORStorageProperty"];
             const std::string type = "QORStorageProperty" + stored::U32(12);  // the storage type follows
             description[description.find(type) + type.size()] ^= 0x5A;
         }},
        {"its user identifier", FeatureContainer::kType,
         [&](StorageTree& tree) { tree[storageOf(FeatureContainer::kType) + "\3QORPropertySets"] = "?"; }},
        // A user identifier that damage changed into another text still reads, as that of no container.
        {"the first letter of its user identifier", FeatureContainer::kType,
         damageUserId(FeatureContainer::kType, kLength)},
        {"a middle letter of its user identifier", FeatureContainer::kType,
         damageUserId(FeatureContainer::kType, kLength + 2)},
        {"the last letter of its user identifier", FeatureContainer::kType,
         damageUserId(FeatureContainer::kType, kLength + std::string_view(FeatureContainer::kType).size() - 1)},
        {"the length of its user identifier", FeatureContainer::kType, damageUserId(FeatureContainer::kType, 0)},
        {"the capital of a user identifier of the program's own", kSketch, damageUserId(kSketch, kLength)},
        // Its late type, damaged too, is no longer the type that the user identifier is one octet away from; but a
        // late type with a control character, or no UTF-8, is no type's.
        {"its late type, into a control character, and its user identifier", FeatureContainer::kType,
         [&](StorageTree& tree) {
             damageUserId(FeatureContainer::kType, kLength + 1)(tree);
             std::string& description = tree[storageOf(FeatureContainer::kType) + "\3QORStorageProperty"];
             description[description.find(stored::Counted(FeatureContainer::kType)) + kLength] ^= 0x5A;
         }},
        {"its late type, into no UTF-8, and its user identifier", FeatureContainer::kType,
         [&](StorageTree& tree) {
             damageUserId(FeatureContainer::kType, kLength + 1)(tree);
             std::string& description = tree[storageOf(FeatureContainer::kType) + "\3QORStorageProperty"];
             description[description.find(stored::Counted(FeatureContainer::kType)) + kLength + 2] ^= 0x80;
         }},
        {"its data", FeatureContainer::kType, [&](StorageTree& tree) { tree[dataOf(FeatureContainer::kType)] = "?"; }},
        {"more data than it reads", FeatureContainer::kType,
         [&](StorageTree& tree) { tree[dataOf(FeatureContainer::kType)] += "?"; }},
    };
    for (const auto& [damage, userId, spoil] : damages) {
        SCOPED_TRACE(damage);
        const std::string storage = storageOf(userId);
        StorageTree tree = good;
        spoil(tree);
        Require(SaveTree(path, tree), "SaveTree");
        ClearIncidents();
        QORDocument& document = Open("part.QORPart");
        EXPECT_EQ(FeatureContainer::Of(document, userId), nullptr);
        EXPECT_FALSE(Incidents().empty());
        if (const QORRef<QORError> told = FindIncident("ERR_TYX_0015")) {
            EXPECT_TRUE(told->GetNLSMessage().Contains("part.QORPart")) << told->GetNLSMessage().ToStdString();
        }
        Require(DataContainer::Open(document, kNotes)->SetData(QORBinary(AsOctets(std::string_view("m")))), "SetData");
        ASSERT_EQ(QORDocumentServices::Save(document), S_OK);
        RestartSession();

        // The file keeps the container as it was; mended, it reads again beside the change.
        StorageTree saved = LoadTree(path);
        for (const auto& [name, bytes] : tree) {
            if (name.starts_with(storage)) {
                EXPECT_EQ(saved[name], bytes) << name;
            }
        }
        for (const auto& [name, bytes] : good) {
            if (name.starts_with(storage))
                saved[name] = bytes;
        }
        Require(SaveTree(path, saved), "SaveTree");
        QORDocument& mended = Open("part.QORPart");
        EXPECT_EQ(GetFeature(mended, "joint").GetValue(), 1);
        ASSERT_NE(FeatureContainer::Of(mended, kSketch), nullptr);
        ASSERT_NE(FeatureContainer::Of(mended, kSketch)->FindFeature("line"), nullptr);
        EXPECT_EQ(FeatureContainer::Of(mended, kSketch)->FindFeature("line")->GetValue(), 5);
        EXPECT_EQ(GetData(mended, kNotes), "m");
        RestartSession();
    }
}

// A storage whose description cannot be read is told once for each open of its file, in a sentence that names the
// file, whether the user opens the file or follows a link into it.
TEST_F(DamageNeverBecomesLoss, AStorageThatCannotBeReadIsToldOnceForEachOpen)
{
    QORDocument& part = NewDocument();
    Feature& target = AddFeature(part, "target", 7);
    AddData(part, kNotes, "n");
    const std::string path = SaveAs(part, "part.QORPart");
    QORDocument& product = NewDocument("QORProduct");
    Require(AddFeature(product, "source").SetLink("to", &target), "SetLink");
    SaveAs(product, "product.QORProduct");
    RestartSession();

    const StorageTree good = LoadTree(path);
    std::vector<std::string> containers;  // the storages of the part's two containers
    for (const auto& [name, bytes] : good) {
        if (name.find("/Cont_") != std::string::npos)
            containers.push_back(name.substr(0, name.rfind('/') + 1));
    }
    ASSERT_EQ(containers.size(), 2U);
    const auto toldOfThePart = [&] {
        const host::Failure failure = host::TakeFailure();
        return std::ranges::count_if(failure.sentences, [&](const host::Failure::Sentence& sentence) {
            return sentence.key == "ERR_TYX_0009" && sentence.text.Contains(std::string_view(path));
        });
    };
    // A container's description or user identifier, or the document's description, made unreadable.
    const std::pair<const char*, std::vector<std::string>> damages[] = {
        {"\3QORStorageProperty", {containers[0]}}, {"\3QORStorageProperty", containers},
        {"\3QORStorageProperty", {"ZYREX1/"}},     {"\3QORPropertySets", {containers[0]}},
        {"\3QORPropertySets", containers},
    };
    for (const auto& [stream, spoiled] : damages) {
        SCOPED_TRACE(testing::PrintToString(stream) + " of " + testing::PrintToString(spoiled));
        StorageTree tree = good;
        for (const std::string& storage : spoiled)
            tree[storage + stream] = "?";
        Require(SaveTree(path, tree), "SaveTree");
        for (int open = 0; open < 2; ++open) {
            static_cast<void>(host::TakeFailure());
            QORDocument* document = nullptr;
            static_cast<void>(QORDocumentServices::Open(path, document));
            EXPECT_EQ(toldOfThePart(), std::ssize(spoiled)) << "an open of the file";
            RestartSession();
        }
        // A follow opens the file again while the part is not in session.
        const Feature* source = FindFeature(Open("product.QORProduct"), "source");
        ASSERT_NE(source, nullptr);
        for (int follow = 0; follow < 2; ++follow) {
            const bool opens = DocumentCount() == 1;
            static_cast<void>(host::TakeFailure());
            static_cast<void>(Follow(*source, "to"));
            EXPECT_EQ(toldOfThePart(), opens ? std::ssize(spoiled) : 0) << "a follow into the file";
        }
        RestartSession();
    }
}

// A read takes a user identifier with a control character, or no UTF-8, or the late type of its container but for one
// octet, for one that damage made: no container is given one.
TEST_F(DamageNeverBecomesLoss, NoContainerIsGivenAUserIdentifierThatAReadTakesForDamaged)
{
    QORDocument& part = NewDocument();
    const std::pair<std::string, bool> userIds[] = {
        {"Sketch", true},          {"HostFeatures2", true}, {"HostFeat", true}, {"hostfeatures", true},
        {"Esquisse \u00e9", true}, {"S\tketch", false},     {"\x7f", false},    {"Esquisse \xe9", false},
        {"HostFeaturez", false},   {"hostFeatures", true},
    };
    for (const auto& [userId, given] : userIds) {
        SCOPED_TRACE(userId);
        EXPECT_EQ(FeatureContainer::Of(part, userId.c_str()) != nullptr, given);
    }
}

// The stored index of the symbol that a link names, damaged in any octet, names no symbol of the link table, since
// the links that a save writes name only symbols that it writes too; and the identifier of the object at the root of
// the link, of which the symbol's name and the link's own name each hold a copy, damaged in any octet of either, tells
// the two apart. The open tells such a link, the link leads nowhere and says so at each follow, and a save keeps it as
// the file held it, never bent to another target.
TEST_F(DamageNeverBecomesLoss, ALinkWhoseSymbolOrRootDamageChangedIsToldAndKept)
{
    QORDocument& part = NewDocument();
    Feature& target = AddFeature(part, "target", 7);
    AddFeature(part, "other", 8);
    SaveAs(part, "part.QORPart");
    QORDocument& product = NewDocument("QORProduct");
    Require(AddFeature(product, "source").SetLink("to", &target), "SetLink");
    const std::string path = SaveAs(product, "product.QORProduct");
    RestartSession();

    const StorageTree good = LoadTree(path);
    const auto data =
        std::ranges::find_if(good, [](const auto& named) { return named.first.ends_with("PLMComplementaryData"); });
    ASSERT_NE(data, good.end());
    const auto links =
        std::ranges::find_if(good, [](const auto& named) { return named.first.ends_with("LinkHandles"); });
    ASSERT_NE(links, good.end());
    // The byte-order mark, "#*CD", the version and the count; then the first record's two versions and its index.
    constexpr std::size_t kFirstIndex = 1 + 4 + 2 + 4 + 2 + 2;
    ASSERT_EQ(data->second.substr(kFirstIndex, 4), std::string("\1\0\0\0", 4));
    // Then whether it is pointed to save, its two counts, the letter, version and format of its name, and the length
    // of the root's identifier: the octet 3 and the uuid of the part's container, which the link's name holds too.
    constexpr std::size_t kRoot = kFirstIndex + 4 + 1 + 4 + 2 + 1 + 2 + 2 + 4;
    constexpr std::size_t kRootLength = 17;
    ASSERT_EQ(data->second[kRoot], '\3');
    const std::size_t copy = links->second.find(data->second.substr(kRoot, kRootLength));
    ASSERT_NE(copy, std::string::npos);
    std::vector<std::pair<std::string, std::size_t>> octets;
    for (std::size_t octet = 0; octet < 4; ++octet)
        octets.emplace_back(data->first, kFirstIndex + octet);
    for (std::size_t octet = 0; octet < kRootLength; ++octet) {
        octets.emplace_back(data->first, kRoot + octet);
        octets.emplace_back(links->first, copy + octet);
    }
    const auto told = [&] {
        return std::ranges::count_if(host::TakeFailure().sentences, [&](const host::Failure::Sentence& sentence) {
            return sentence.key == "ERR_LINK_TargetNotNamed" && sentence.text.Contains(std::string_view(path));
        });
    };
    for (const auto& [stream, octet] : octets) {
        SCOPED_TRACE(stream + " octet " + std::to_string(octet));
        StorageTree tree = good;
        tree[stream][octet] ^= 0x5A;
        Require(SaveTree(path, tree), "SaveTree");
        host::TakeFailure();

        QORDocument& damaged = Open("product.QORProduct");
        EXPECT_EQ(told(), 1) << "the open tells the link";
        QORBaseUnknown_var reached;
        EXPECT_EQ(GetFeature(damaged, "source").FollowLink("to", reached), HR_LINKSOLVE_InvalidLink);
        EXPECT_EQ(reached, nullptr);
        EXPECT_EQ(told(), 1) << "the follow tells it";
        EXPECT_EQ(DocumentCount(), 1);
        AddFeature(damaged, "added", 9);
        ASSERT_EQ(QORDocumentServices::Save(damaged), S_OK);
        RestartSession();

        QORDocument& saved = Open("product.QORProduct");
        EXPECT_EQ(told(), 1) << "the saved file holds the link as the damaged one did";
        EXPECT_EQ(Follow(GetFeature(saved, "source"), "to"), nullptr);
        EXPECT_EQ(GetFeature(saved, "added").GetValue(), 9);
        RestartSession();
    }
    Require(SaveTree(path, good), "SaveTree");
    host::TakeFailure();
    EXPECT_EQ(Follow(GetFeature(Open("product.QORProduct"), "source"), "to")->GetValue(), 7);
    EXPECT_EQ(told(), 0);
}

TEST_F(DamageNeverBecomesLoss, APartDamagedInAnyOctetLosesNothingWhenSaved)
{
    MakePart();
    DamageEachOctet(7);
    std::cerr << "part: " << m_counts << "\n";
    EXPECT_EQ(m_counts.lost, 0) << m_counts;
}

TEST_F(DamageNeverBecomesLoss, AnAssemblyDamagedInAnyOctetLosesNothingWhenSaved)
{
    MakeAssembly(6);
    DamageEachOctet(23);
    std::cerr << "assembly: " << m_counts << "\n";
    EXPECT_EQ(m_counts.lost, 0) << m_counts;
}

TEST_F(DamageNeverBecomesLoss, ALinkThatTakesTheIdOfAnotherIsToldLostAndTheSessionEndsCleanly)
{
    MakeAssembly(12);
    GiveLinksTheIdsOfOthers();
    std::cerr << "shared ids: " << m_counts << "\n";
    EXPECT_GT(m_counts.copies, 40);
    EXPECT_EQ(m_counts.told, m_counts.opened) << m_counts;
    EXPECT_EQ(m_counts.lost, 0) << m_counts;
}

class ReadOnlyDocument : public SessionTest {};

// A read-only product whose link points at a part, both files in a folder that stays or moves between the sessions:
// a copy of either file damaged in one octet may be refused or tell what it could not read, but nothing that it holds
// makes the product count as changed, as the user changed nothing. Neither the open nor a follow into the part marks
// it, and neither its save nor a save of all from it is refused.
TEST_F(ReadOnlyDocument, CountsAsUnchangedWhateverOctetOfItsFileOrOfTheFileThatItPointsAtIsDamaged)
{
    {
        QORDocument& part = NewDocument();
        Feature& target = AddFeature(part, "target", 3);
        QORDocument& product = NewDocument("QORProduct");
        Require(AddFeature(product, "joint", 1).SetLink("to", &target), "SetLink");
        SaveAs(part, "f/part.QORPart");
        SaveAs(product, "f/product.QORProduct");
    }
    RestartSession();
    std::string folder = "f";
    for (const bool moved : {false, true}) {
        if (moved) {
            std::filesystem::rename(m_folder.Path(folder), m_folder.Path("g"));
            folder = "g";
        }
        for (const char* damaged : {"product.QORProduct", "part.QORPart"}) {
            SCOPED_TRACE(std::string("damaged: ") + damaged + (moved ? ", the folder moved" : ""));
            const std::string path = m_folder.Path(folder + "/" + damaged);
            const std::string good = ReadAll(path);
            std::vector<std::string> changed;
            int opened = 0;
            constexpr std::size_t kHeader = 512;
            for (std::size_t at = kHeader; at < good.size(); at += Step(17)) {
                std::string bytes = good;
                bytes[at] ^= 0x5A;
                std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
                RestartSession();
                QORDocument* product = nullptr;
                if (FAILED(QORDocumentServices::Open(m_folder.Path(folder + "/product.QORProduct"), product, true))
                    || !FeatureContainer::Of(*product))
                    continue;  // refused, or the container is: it said what it could not read
                ++opened;
                const bool atOpen = product->Dirty();
                if (Feature* joint = FeatureContainer::Of(*product)->FindFeature("joint")) {
                    QORBaseUnknown_var target;
                    // A link that cannot be followed leaves the product as it is, which the check holds.
                    static_cast<void>(joint->FollowLink("to", target));
                }
                const bool afterFollow = product->Dirty();
                const HRESULT saved = QORDocumentServices::Save(*product);
                const HRESULT savedAll = QORDocumentServices::Save(*product, true);
                if (atOpen || afterFollow || saved != S_FALSE || savedAll != S_FALSE)
                    changed.push_back("octet " + std::to_string(at) + ": modified at the open " + std::to_string(atOpen)
                                      + ", after the follow " + std::to_string(afterFollow) + "; save "
                                      + std::to_string(saved) + ", save of all " + std::to_string(savedAll));
            }
            std::ofstream(path, std::ios::binary | std::ios::trunc) << good;
            EXPECT_GT(opened, 0);
            EXPECT_THAT(changed, testing::IsEmpty());
        }
    }
}

}  // namespace
}  // namespace varnholt::test
