// A long random run over many documents agrees, after every step, with a simple model of what they should hold.

#include "support/SessionTest.h"
#include "support/platform/Reports.h"
#include "varnholt/clipboard/transfer/Clipboard.h"
#include "varnholt/clipboard/transfer/ClipboardDocuments.h"
#include "varnholt/clipboard/transfer/QORFormat.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/host/modeler/History.h"
#include "varnholt/platform/system/SoftwareLevel.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>

namespace varnholt::test {
namespace {

/// A feature of a document of the model, by the document's key and the feature's name.
struct Target {
    int document = 0;
    std::string feature;
    auto operator<=>(const Target&) const = default;
};

struct FeatureState {
    double value = 0;
    std::map<std::string, Target> links;  // by attribute
    bool operator==(const FeatureState&) const = default;
};

using DocumentState = std::map<std::string, FeatureState>;

/// A change that the history can take back: a value, or the target of an attribute (none when it had no link).
struct Command {
    Target where;
    std::string attribute;  // empty for a value
    double oldValue = 0, newValue = 0;
    std::optional<Target> oldTarget, newTarget;
};

/// What a document in session holds, and what its file holds.
struct Live {
    QORDocument* document = nullptr;
    DocumentState state;
};
struct Stored {
    std::string file;
    DocumentState state;
};

/// A run is repeated with the seed in SCENARIO_SEED, if set.
class RandomEditing : public SessionTest, public testing::WithParamInterface<bool> {
protected:
    static unsigned Seed()
    {
        const char* seed = std::getenv("SCENARIO_SEED");
        return seed ? static_cast<unsigned>(std::strtoul(seed, nullptr, 10)) : 20261228u;
    }

    RandomEditing() { SetDevelopmentStage(GetParam()); }
    ~RandomEditing() override { SetDevelopmentStage(false); }

    void SetUp() override
    {
        SessionTest::SetUp();
        m_history.emplace();
    }

    int Pick(std::size_t count) { return static_cast<int>(m_random() % count); }
    double NewValue() { return static_cast<double>(m_random() % 1000); }

    template <class Map>
    auto& PickIn(Map& map)
    {
        return *std::next(map.begin(), Pick(map.size()));
    }

    Feature& FeatureOf(const Target& target)
    {
        return GetFeature(*m_session.at(target.document).document, target.feature.c_str());
    }

    /// A command that the model cannot undo: the history's commands before it stay out of reach.
    void BeginStructuralChange()
    {
        Require(m_history->Begin("structure"), "Begin");
        m_undo.clear();
        m_redo.clear();
    }

    void Apply(const Command& command, bool forward)
    {
        FeatureState& feature = m_session.at(command.where.document).state.at(command.where.feature);
        if (command.attribute.empty()) {
            feature.value = forward ? command.newValue : command.oldValue;
            return;
        }
        const std::optional<Target>& target = forward ? command.newTarget : command.oldTarget;
        if (target)
            feature.links[command.attribute] = *target;
        else
            feature.links.erase(command.attribute);
    }

    /// The other documents in session that a document's links reach. A link whose target is missing points at
    /// nothing, since it was never bound.
    std::set<int> PointedBy(int key) const
    {
        std::set<int> pointed;
        for (const auto& [name, feature] : m_session.at(key).state) {
            for (const auto& [attribute, target] : feature.links) {
                const auto reached = m_session.find(target.document);
                if (target.document != key && reached != m_session.end()
                    && reached->second.state.contains(target.feature))
                    pointed.insert(target.document);
            }
        }
        return pointed;
    }

    /// The documents that point at a document, those that point at them, and so on: they go with it.
    std::set<int> PointingClosure(int key) const
    {
        std::set<int> closure{key};
        for (bool grown = true; grown;) {
            grown = false;
            for (const auto& [pointing, live] : m_session) {
                if (std::ranges::any_of(PointedBy(pointing), [&](int pointed) { return closure.contains(pointed); }))
                    grown |= closure.insert(pointing).second;
            }
        }
        return closure;
    }

    /// As an application shows every document of the model, so an editor holds each of them. A document that
    /// nothing holds goes once the last link that keeps it goes, and may not be removed while it is held.
    static QORDocument* Held(QORDocument* document)
    {
        document->IncreaseEditorMeter(1);
        return document;
    }

    /// Whether anything, in session or in a file, points at the document.
    bool IsPointedAt(int key) const
    {
        const auto pointsAt = [key](const DocumentState& state) {
            for (const auto& [name, feature] : state) {
                for (const auto& [attribute, target] : feature.links) {
                    if (target.document == key)
                        return true;
                }
            }
            return false;
        };
        return std::ranges::any_of(m_session, [&](const auto& entry) { return pointsAt(entry.second.state); })
               || std::ranges::any_of(m_files, [&](const auto& entry) { return pointsAt(entry.second.state); });
    }

    void NewPart()
    {
        BeginStructuralChange();
        const int key = m_nextKey++;
        Live& live = m_session[key];
        live.document = Held(&NewDocument());
        live.state["f0"].value = NewValue();
        AddFeature(*live.document, "f0", live.state["f0"].value);
    }

    void AddAFeature()
    {
        BeginStructuralChange();
        auto& [key, live] = PickIn(m_session);
        const std::string name = "f" + std::to_string(m_nextFeature++);
        live.state[name].value = NewValue();
        AddFeature(*live.document, name.c_str(), live.state[name].value);
    }

    void Edit()
    {
        auto& [key, live] = PickIn(m_session);
        auto& [name, feature] = PickIn(live.state);
        const Command command{{key, name}, "", feature.value, NewValue()};
        Require(m_history->Begin("edit"), "Begin");
        Require(GetFeature(*live.document, name.c_str()).SetValue(command.newValue), "SetValue");
        Done(command);
    }

    /// Links or retargets an attribute to a feature of another document that has a file.
    void Link()
    {
        std::vector<Target> targets;
        for (const auto& [key, live] : m_session) {
            if (m_files.contains(key)) {
                for (const auto& [name, feature] : live.state)
                    targets.push_back({key, name});
            }
        }
        auto& [key, live] = PickIn(m_session);
        std::erase_if(targets, [key = key](const Target& target) { return target.document == key; });
        if (targets.empty())
            return;
        auto& [name, feature] = PickIn(live.state);
        Command command{{key, name}, "a" + std::to_string(Pick(3))};
        if (const auto found = feature.links.find(command.attribute); found != feature.links.end())
            command.oldTarget = found->second;
        command.newTarget = targets[Pick(targets.size())];
        Require(m_history->Begin("link"), "Begin");
        Require(
            GetFeature(*live.document, name.c_str()).SetLink(command.attribute.c_str(), &FeatureOf(*command.newTarget)),
            "SetLink");
        Done(command);
    }

    void Done(const Command& command)
    {
        Apply(command, true);
        m_undo.push_back(command);
        m_redo.clear();
    }

    void Undo()
    {
        if (m_undo.empty())
            return;
        Require(m_history->Undo(), "Undo");
        Apply(m_undo.back(), false);
        m_redo.push_back(m_undo.back());
        m_undo.pop_back();
    }

    void Redo()
    {
        if (m_redo.empty())
            return;
        Require(m_history->Redo(), "Redo");
        Apply(m_redo.back(), true);
        m_undo.push_back(m_redo.back());
        m_redo.pop_back();
    }

    void Save()
    {
        auto& [key, live] = PickIn(m_session);
        const auto file = m_files.find(key);
        if (file == m_files.end())
            return;
        Require(QORDocumentServices::Save(*live.document), "Save");
        file->second.state = live.state;
    }

    /// A first save, or a save under a new name of a document that nothing points at, after which the former file
    /// goes.
    void SaveAs()
    {
        auto& [key, live] = PickIn(m_session);
        const auto former = m_files.find(key);
        if (former != m_files.end() && IsPointedAt(key))
            return;
        const std::string file = "d" + std::to_string(key) + "-" + std::to_string(m_nextFile++) + ".QORPart";
        SessionTest::SaveAs(*live.document, file);
        if (former != m_files.end())
            std::filesystem::remove(m_folder.Path(former->second.file));
        m_files[key] = {file, live.state};
    }

    void Remove()
    {
        BeginStructuralChange();
        const int key = PickIn(m_session).first;
        const std::set<int> removed = PointingClosure(key);
        for (const int closing : removed)
            m_session.at(closing).document->IncreaseEditorMeter(-1);
        // A document that the undo log still needs, since a link to it was replaced, is locked and stays, and so
        // does all that would go with it.
        const bool locked =
            std::ranges::any_of(removed, [&](int document) { return m_session.at(document).document->IsLocked() > 0; });
        const HRESULT result = QORDocumentServices::Remove(*m_session.at(key).document);
        if (m_clipboard && m_clipboard->second == key)
            m_clipboard.reset();  // emptied first, whether the document goes or not
        if (locked) {
            EXPECT_EQ(result, E_FAIL);
            for (const int staying : removed)
                m_session.at(staying).document->IncreaseEditorMeter(1);
            return;
        }
        Require(result, "Remove");
        for (const int gone : removed)
            m_session.erase(gone);
        if (m_clipboard && removed.contains(m_clipboard->second))
            m_clipboard.reset();
    }

    void OpenAFile()
    {
        std::vector<int> closed;
        for (const auto& [key, stored] : m_files) {
            if (!m_session.contains(key))
                closed.push_back(key);
        }
        if (closed.empty())
            return;
        BeginStructuralChange();
        const int key = closed[Pick(closed.size())];
        m_session[key] = {Held(&Open(m_files.at(key).file)), m_files.at(key).state};
    }

    /// Follows a link of a document in session; a target that is not in session comes from its file.
    void FollowALink()
    {
        auto& [key, live] = PickIn(m_session);
        std::vector<std::pair<std::string, std::string>> links;
        for (const auto& [name, feature] : live.state) {
            for (const auto& [attribute, target] : feature.links)
                links.emplace_back(name, attribute);
        }
        if (links.empty())
            return;
        BeginStructuralChange();
        const auto& [name, attribute] = links[Pick(links.size())];
        const Target target = live.state.at(name).links.at(attribute);
        const bool wasInSession = m_session.contains(target.document);
        const std::set<QORDocument*> before = DocumentsOfTheModel();
        const Feature* reached = Follow(GetFeature(*live.document, name.c_str()), attribute.c_str());
        if (!wasInSession) {
            const Stored& stored = m_files.at(target.document);
            std::set<QORDocument*> opened = DocumentsOfTheModel();
            std::erase_if(opened, [&](QORDocument* document) { return before.contains(document); });
            ASSERT_EQ(opened.size(), 1u) << "following opens the target alone";
            m_session[target.document] = {Held(*opened.begin()), stored.state};
        }
        const DocumentState& state = m_session.at(target.document).state;
        EXPECT_EQ(reached != nullptr, state.contains(target.feature)) << attribute << " of " << name;
        if (reached && state.contains(target.feature)) {
            EXPECT_EQ(reached->GetValue(), state.at(target.feature).value);
        }
    }

    /// Copies a feature through the clipboard, or pastes the one copied as a new feature.
    void Copy()
    {
        BeginStructuralChange();
        auto& [key, live] = PickIn(m_session);
        auto& [name, feature] = PickIn(live.state);
        // The documents of the former copy go first, as the clipboard holds one copy at a time.
        for (QORQuvIter<QORDocument*> former = QORTyxGetAllClipboards(); const auto* document = former.Next();)
            Require(QORDocumentServices::Remove(**document), "Remove");
        QOROpenClipboard();
        QORDocument& clip = NewDocument("QORSpecClip");
        clip.storageName("ccp_dummy12_Format_Text");
        QORTyxSetSourceDocument(&clip, live.document);
        Feature& copy = AddFeature(clip, name.c_str(), feature.value);
        QORSetSourceDocument(live.document);
        QORSetClipboard(&copy, TextBindNativeFormat());
        QORCloseClipboard();
        m_clipboard = {feature.value, key};
    }

    void Paste()
    {
        Feature* copied = QORSysDynamicCast<Feature>(QORGetClipboard(TextBindNativeFormat()));
        ASSERT_EQ(copied != nullptr, m_clipboard.has_value());
        if (!copied)
            return;
        EXPECT_EQ(copied->GetValue(), m_clipboard->first);
        BeginStructuralChange();
        auto& [key, live] = PickIn(m_session);
        const std::string name = "p" + std::to_string(m_nextFeature++);
        AddFeature(*live.document, name.c_str(), copied->GetValue());
        live.state[name].value = m_clipboard->first;
    }

    void RestartSession()
    {
        m_history.reset();
        SessionTest::RestartSession();
        m_history.emplace();
        m_session.clear();
        m_undo.clear();
        m_redo.clear();
        m_clipboard.reset();
    }

    /// The documents in session but those of the clipboard.
    static std::set<QORDocument*> DocumentsOfTheModel()
    {
        std::set<QORDocument*> documents;
        for (QORDocument* document : *ListDocuments()) {
            if (document->GetType() != "QORSpecClip")
                documents.insert(document);
        }
        return documents;
    }

    /// The documents in session are those of the model, with its values, and their links reach its targets.
    void ExpectAgreement(const std::string& step)
    {
        const std::set<QORDocument*> inSession = DocumentsOfTheModel();
        std::set<QORDocument*> expected;
        for (const auto& [key, live] : m_session)
            expected.insert(live.document);
        ASSERT_EQ(inSession, expected) << step;

        for (const auto& [key, live] : m_session) {
            FeatureContainer* features = FeatureContainer::Of(*live.document);
            ASSERT_NE(features, nullptr) << step;
            for (const auto& [name, state] : live.state) {
                const Feature* feature = features->FindFeature(name.c_str());
                ASSERT_NE(feature, nullptr) << step << ": " << name << " of document " << key;
                EXPECT_EQ(feature->GetValue(), state.value) << step << ": " << name << " of document " << key;
                for (const auto& [attribute, target] : state.links) {
                    // A target that its file lacks, since it was added after the file was written, is not found.
                    if (m_session.contains(target.document)) {
                        const bool exists = m_session.at(target.document).state.contains(target.feature);
                        Feature* found = Follow(*feature, attribute.c_str());
                        EXPECT_EQ(found, exists ? &FeatureOf(target) : nullptr)
                            << step << ": " << attribute << " of " << name << " of document " << key << " reaches "
                            << (found ? found->GetAlias().ToStdString() : "nothing") << " for " << target.feature;
                    }
                }
            }
        }
    }

    /// Takes random steps, and compares library and model after each.
    void Run(int count)
    {
        constexpr std::size_t kMostInSession = 10;
        using Step = std::pair<const char*, void (RandomEditing::*)()>;
        const Step steps[] = {
            {"new", &RandomEditing::NewPart},    {"add", &RandomEditing::AddAFeature},
            {"edit", &RandomEditing::Edit},      {"edit", &RandomEditing::Edit},
            {"link", &RandomEditing::Link},      {"link", &RandomEditing::Link},
            {"undo", &RandomEditing::Undo},      {"undo", &RandomEditing::Undo},
            {"redo", &RandomEditing::Redo},      {"save", &RandomEditing::Save},
            {"save as", &RandomEditing::SaveAs}, {"remove", &RandomEditing::Remove},
            {"open", &RandomEditing::OpenAFile}, {"follow", &RandomEditing::FollowALink},
            {"copy", &RandomEditing::Copy},      {"paste", &RandomEditing::Paste},
        };
        std::map<std::string, int> done;
        for (int i = 0; i < count; ++i) {
            const bool restart = m_random() % 100 == 0;
            const bool grow = m_session.empty() || (m_session.size() < kMostInSession && m_random() % 8 == 0);
            const Step& step = grow ? steps[0] : steps[Pick(std::size(steps))];
            const std::string name = std::to_string(i) + " " + (restart ? "restart" : step.first);
            if (restart)
                RestartSession();
            else if (step.second != &RandomEditing::NewPart || m_session.size() < kMostInSession)
                (this->*step.second)();
            ++done[restart ? "restart" : step.first];
            ExpectAgreement(name);
            ASSERT_FALSE(HasFailure()) << name;
        }
        RestartSession();
        EXPECT_EQ(DocumentCount(), 0);
        for (const char* kind : {"undo", "redo", "save as", "remove", "open", "follow", "paste", "restart"})
            EXPECT_GT(done[kind], 10) << kind;
    }

    std::mt19937 m_random{Seed() + GetParam()};
    std::optional<host::History> m_history;
    std::map<int, Live> m_session;
    std::map<int, Stored> m_files;
    std::vector<Command> m_undo, m_redo;
    std::optional<std::pair<double, int>> m_clipboard;  // the value copied and the document it came from
    int m_nextKey = 0, m_nextFeature = 1, m_nextFile = 0;
};

INSTANTIATE_TEST_SUITE_P(, RandomEditing, testing::Values(false, true),
                         [](const auto& stage) { return stage.param ? "InDevelopment" : "InProduction"; });

TEST_P(RandomEditing, AgreesWithTheModelAfterEveryStep)
{
    Run(2000);
}
}  // namespace
}  // namespace varnholt::test
