#include "UserTrial.h"

#include "support/Reported.h"
#include "support/SessionTest.h"
#include "support/platform/Reports.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/host/modeler/Modeler.h"
#include "varnholt/links/objects/QORTyxLink.h"
#include "varnholt/naming/solvers/LinkResolutionCodes.h"
#include "varnholt/platform/object/ScopeExit.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace varnholt::test::trial {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSessionName = "trial";
constexpr const char* kAttributes[] = {"a0", "a1", "a2"};
constexpr const char* kWhere[] = {"save as a new name", "save as in another folder", "save onto a closed file",
                                  "save onto its own file", "save as a new name with all"};

/// A difference between the library and the model.
[[noreturn]] void Fail(const std::string& what)
{
    throw std::runtime_error(what);
}

void Expect(bool holds, const std::string& what)
{
    if (!holds)
        Fail(what);
}

std::string Hex(HRESULT result)
{
    std::ostringstream text;
    text << "0x" << std::hex << static_cast<std::uint32_t>(result);
    return text.str();
}

std::string Folder(const std::string& file)
{
    const std::string folder = fs::path(file).parent_path().string();
    return folder.empty() ? folder : folder + "/";
}

/// The file that a link of the file `pointing`, last saved at `savedAt`, leads to when it holds `held`: the first of
/// those files that is there: the path that it holds, the same name beside the pointing file, and the way from where
/// the pointing file was saved, taken from where it is now; the path that it holds when none is.
template <class Files>
std::string Leads(const Files& files, const std::string& pointing, const std::string& savedAt, const std::string& held)
{
    if (held.empty())
        return held;
    const std::string beside = Folder(pointing) + fs::path(held).filename().string();
    const std::string away =
        (fs::path(pointing).parent_path() / fs::path(held).lexically_relative(fs::path(savedAt).parent_path()))
            .lexically_normal()
            .generic_string();
    for (const std::string& candidate : {held, beside, away}) {
        if (files.contains(candidate))
            return candidate;
    }
    return held;
}

/// The file that a stored link of the file `pointing` holds, or, for a link saved while its target was new, the file
/// of the name that the target had then beside the pointing file, when that file holds the target's document; empty
/// when there is none.
template <class Files>
std::string FoundByFirstName(const Files& files, const std::string& pointing, const StoredTarget& target)
{
    if (!target.file.empty() || target.firstName.empty())
        return target.file;
    const std::string beside = Folder(pointing) + fs::path(target.firstName).filename().string();
    const auto found = files.find(beside);
    return found != files.end() && found->second.identity == target.identity ? beside : std::string();
}

/// Whether a link that holds `file`, out of session, may open a damaged file: that file, or, for a link saved while its
/// target was new (`file` empty), any file that the target took since, as one under the name that it had then may be
/// the one that the link finds.
template <class Files>
bool MayMeetDamage(const Files& files, const std::string& file, int identity)
{
    return std::ranges::any_of(files, [&](const auto& held) {
        return held.second.damaged && (file.empty() ? held.second.identity == identity : held.first == file);
    });
}

/// Whether both files have one name, in any case of its letters, as the session compares the names of its documents.
bool SameFileName(const std::string& file, const std::string& other)
{
    const auto lower = [](const std::string& path) {
        std::string name = fs::path(path).filename().string();
        std::ranges::transform(name, name.begin(), [](unsigned char c) { return std::tolower(c); });
        return name;
    };
    return !file.empty() && !other.empty() && lower(file) == lower(other);
}

/// Whether the document in session is the one that a link of the file `pointing`, stored or loaded, names while its
/// target is out of session: the document of the file that it holds, or, for a link saved while its target was new,
/// that new document of this session, or in a later one a document of the target's identity whose file has the name
/// that the target had then beside the pointing file, where that name leads as it is held.
template <class Link>
bool Names(const Link& link, const Live& held, const std::string& pointing)
{
    if (held.identity != link.identity)
        return false;
    if (!link.file.empty())
        return held.file == link.file;
    return held.made
           || (!held.file.empty() && !link.firstName.empty()
               && held.file == Folder(pointing) + fs::path(link.firstName).filename().string());
}

/// The document in session that a link of the file `pointing` names while its target is out of session, as `Names`
/// says; kNotInSession for none. The new document of this session that the link names is its target still, though a
/// file of the name that it had then lies beside the pointing file and is open too.
template <class Link>
int NamedInSession(const Link& link, const std::map<int, Live>& live, const std::string& pointing)
{
    int named = Target::kNotInSession;
    for (const auto& [key, held] : live) {
        if (Names(link, held, pointing) && (named == Target::kNotInSession || held.made))
            named = key;
    }
    return named;
}

/// The name, without its folder, that a document has in session.
std::string NameInSession(QORDocument& document)
{
    return fs::path(document.StorageName().ToStdString()).filename().string();
}

/// The documents in session but those of the clipboard.
std::set<QORDocument*> DocumentsInSession()
{
    std::set<QORDocument*> documents;
    for (QORDocument* document : *ListDocuments()) {
        if (document->GetType() != "QORSpecClip")
            documents.insert(document);
    }
    return documents;
}

Feature* FeatureOf(QORDocument& document, const std::string& name)
{
    FeatureContainer* features = FeatureContainer::Of(document);
    return features ? features->FindFeature(name.c_str()) : nullptr;
}

/// What the document's features hold other than the stored ones; empty when nothing.
std::string Differences(QORDocument& document, const StoredFeatures& stored)
{
    const FeatureContainer* features = FeatureContainer::Of(document);
    if (!features)
        return "it has no features";
    if (features->GetFeatures().size() != stored.size())
        return std::to_string(features->GetFeatures().size()) + " features in place of "
               + std::to_string(stored.size());
    for (const auto& [name, feature] : stored) {
        const Feature* read = features->FindFeature(name.c_str());
        if (!read)
            return name + " is missing";
        if (read->GetValue() != feature.value)
            return name + " holds " + std::to_string(read->GetValue()) + " in place of "
                   + std::to_string(feature.value);
        for (const char* attribute : kAttributes) {
            if ((read->GetLink(attribute) != nullptr) != feature.links.contains(attribute))
                return name + (feature.links.contains(attribute) ? " lacks " : " has ") + "a link " + attribute;
        }
    }
    return {};
}

/// Whether a follow since the incidents were cleared told that its link names no target in its file. Damage to the
/// link table may leave such a link, which the file cannot hide: it leads nowhere and says so, and is kept as the file
/// holds it.
bool ToldThatItNamesNoTarget()
{
    return std::ranges::any_of(Incidents(), [](const QORRef<QORError>& error) {
        return std::string_view(error->GetMsgId()) == "ERR_LINK_TargetNotNamed";
    });
}

/// Whether the link of that attribute is one that names no target, without opening anything.
bool NamesNoTarget(const Feature& feature, const std::string& attribute)
{
    QORTyxLink* link = feature.GetLink(attribute.c_str());
    QORRef<QORBaseUnknown> target;
    return link && link->GetLoadedTarget(target.Out()) == HR_LINKSOLVE_InvalidLink;
}

/// Whether damage in `damaged` octets may leave the document reading other than the stored features, with no word:
/// each octet may change the name, the value or the links of one feature, since nothing in a container's stream tells
/// a damaged value from a sound one; and two may turn the user identifier of the container, or it and the container's
/// late type, into others that no read takes for damaged, so that the container asked for is made anew, empty, while
/// the file keeps the one that it holds.
bool ReadsOtherwiseWithNoWord(QORDocument& document, const StoredFeatures& stored, int damaged)
{
    const FeatureContainer* features = FeatureContainer::Of(document);
    if (features && damaged > 1 && features->GetFeatures().empty() && !stored.empty())
        return true;
    if (!features || features->GetFeatures().size() != stored.size())
        return false;
    const auto readAlike = [&](const auto& named) {
        const Feature* read = features->FindFeature(named.first.c_str());
        return read && read->GetValue() == named.second.value
               && std::ranges::all_of(kAttributes, [&](const char* attribute) {
                      return (read->GetLink(attribute) != nullptr) == named.second.links.contains(attribute);
                  });
    };
    const auto otherwise = std::ranges::count_if(stored, [&](const auto& named) { return !readAlike(named); });
    return otherwise >= 1 && otherwise <= damaged;
}

int g_sequences = 0;
long g_steps = 0;
std::map<std::string, long> g_done;  // the steps that reached the library, by operation

/// In a child that runs a sequence, the pipe on which it tells its parent, a line each, what it counts as it counts it,
/// so that a crash loses nothing counted before it; -1 elsewhere.
int g_report = -1;

void Tell(const std::string& text)
{
    if (g_report < 0)
        return;
    for (std::size_t sent = 0; sent < text.size();) {
        const ssize_t written = write(g_report, text.data() + sent, text.size() - sent);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;  // the parent is gone; nothing waits for the counts
        sent += static_cast<std::size_t>(written);
    }
}

void Did(const char* operation)
{
    ++g_done[operation];
    Tell(std::string("d ") + operation + '\n');
}

}  // namespace

std::set<StillWrong> HeldByTheEnvironment()
{
    std::set<StillWrong> held;
    const char* text = std::getenv("TRIAL_HOLD");
    const std::string names = text ? "," + std::string(text) + "," : "";
    for (const auto& [behaviour, name] : kBehaviourNames) {
        if (names == ",all," || names.find("," + std::string(name) + ",") != std::string::npos)
            held.insert(behaviour);
    }
    return held;
}

Session::Session(std::set<StillWrong> held)
    : m_held(std::move(held))
{
    ++g_sequences;
    Tell("q\n");
    Start();
}

std::string Session::Counts()
{
    std::string counts = std::to_string(g_sequences) + " sequences, " + std::to_string(g_steps) + " steps;";
    for (const auto& [operation, count] : g_done)
        counts += " " + operation + " " + std::to_string(count);
    return counts;
}

Session::~Session()
{
    if (!m_running)
        return;
    m_history.reset();
    // Always S_OK.
    static_cast<void>(Delete_Session(kSessionName));
}

void Session::Start()
{
    host::StartModeler();
    QORSession* session = nullptr;
    Require(Create_Session(kSessionName, session), "Create_Session");
    m_history.emplace();
    m_running = true;
}

void Session::End()
{
    m_running = false;
    Require(Delete_Session(kSessionName), "Delete_Session");
    Expect(FAILED(m_history->Undo()), "an undo after the end of the session answered success");
    Expect(FAILED(m_history->Redo()), "a redo after the end of the session answered success");
    m_history.reset();
    m_live.clear();
    m_commands = {};
}

Live* Session::Find(int key)
{
    const auto found = m_live.find(key);
    return found == m_live.end() ? nullptr : &found->second;
}

void Session::Held(QORDocument* document)
{
    // As an application shows every document of the model, so an editor holds each of them: a document that
    // nothing holds goes once the last link that keeps it goes.
    document->IncreaseEditorMeter(1);
}

int Session::Pick(int document, int except) const
{
    std::vector<int> keys;
    for (const auto& [key, live] : m_live) {
        if (key != except)
            keys.push_back(key);
    }
    return keys.empty() ? 0 : keys[static_cast<std::size_t>(document) % keys.size()];
}

std::string Session::PickFeature(const Live& live, int choice) const
{
    if (live.features.empty())
        return {};
    return std::next(live.features.begin(), choice % static_cast<int>(live.features.size()))->first;
}

std::string Session::Relative(const std::string& path) const
{
    return fs::path(path).lexically_relative(m_folder.Path()).generic_string();
}

StoredFeatures Session::Stored(const Live& live, bool writing) const
{
    StoredFeatures stored;
    for (const auto& [name, feature] : live.features) {
        StoredFeature& written = stored[name];
        written.value = feature.value;
        for (const auto& [attribute, target] : feature.links) {
            const auto document = m_live.find(target.document);
            if (!target.formerFile.empty() && document != m_live.end() && !writing)
                written.links[attribute] = {target.formerFile, target.identity, target.feature};
            else if (document == m_live.end() || (target.namesake && !writing))
                written.links[attribute] = {writing && !target.held.empty() ? target.held : target.file,
                                            target.identity, target.feature, target.firstName};
            else if (document->second.file.empty())
                written.links[attribute] = {
                    {}, target.identity, target.feature, NameInSession(*document->second.document)};
            else
                written.links[attribute] = {document->second.file, document->second.identity, target.feature};
        }
    }
    return stored;
}

bool Session::IsUpToDate(const Live& live) const
{
    // The file holds the links as its last save wrote them, which may lead elsewhere than they hold from where it is.
    const auto file = m_files.find(live.file);
    if (live.file.empty() || file == m_files.end() || (!live.readOnly && LeadsElsewhereThanItsFile(live)))
        return false;
    const StoredFeatures stored = Stored(live);
    return file->second.features == stored || (file->second.savedAt == live.file && file->second.written == stored)
           || (!live.foundAtOpen.empty() && AsFoundAtOpen(live, file->second.features) == stored);
}

StoredFeatures Session::AsFoundAtOpen(const Live& live, StoredFeatures features)
{
    for (const auto& [name, links] : live.foundAtOpen) {
        const auto feature = features.find(name);
        for (const auto& [attribute, found] : links) {
            if (feature != features.end() && feature->second.links.contains(attribute))
                feature->second.links.at(attribute).file = found;
        }
    }
    return features;
}

bool Session::MayCountAsChanged(int key) const
{
    // A change, or an undo or a redo, that took it back to what its file holds leaves it changed. A document that may
    // not be written stays as its file holds it when the open finds the files of its links where they moved, with the
    // folder or alone, or under the name that a new target had then beside the file: its file finds them there again.
    return m_live.at(key).touched;
}

Session::WriteTimes Session::Times() const
{
    WriteTimes times;
    for (const auto& [file, stored] : m_files) {
        std::error_code missing;
        times[file] = fs::last_write_time(m_folder.Path(file), missing);
    }
    return times;
}

void Session::Written(int key, const WriteTimes* before)
{
    Live& live = m_live.at(key);
    const StoredFeatures stored = Stored(live);
    const bool appeared = before ? !before->contains(live.file) : !m_files.contains(live.file);
    File& file = m_files[live.file];
    std::error_code missing;
    const bool kept = before && before->contains(live.file)
                      && before->at(live.file) == fs::last_write_time(m_folder.Path(live.file), missing);
    if (kept) {
        // Where its links lead from there stays as it was, when they are as they were written.
        file = {live.type, live.identity, file.written == stored ? file.features : stored,
                0,         file.savedAt,  file.written};
    } else {
        // A link bound to a namesake is written as leading there.
        const StoredFeatures written = Stored(live, true);
        for (auto& [name, feature] : live.features) {
            for (auto& [attribute, target] : feature.links) {
                if (target.namesake && m_live.contains(target.document)) {
                    target.file = m_live.at(target.document).file;
                    target.namesake = false;
                }
            }
        }
        // A link whose target's file is not where the link holds it may find a file of that name beside its new place,
        // which may be the file itself, once the target's file was written over.
        file = {live.type, live.identity, written, 0, live.file, written};
        live.written = true;
        for (auto& [name, feature] : file.features) {
            for (auto& [attribute, target] : feature.links)
                target.file = Leads(m_files, live.file, live.file, target.file);
        }
        // In session too, a link whose target is not in session looks for the target's file beside the place that the
        // document took: a follow finds it there. The link holds the path that it held all the same, and looks again
        // from there once the document takes another place.
        for (auto& [name, feature] : live.features) {
            for (auto& [attribute, target] : feature.links) {
                if (target.document != Target::kNotInSession)
                    continue;
                const std::string held = target.held.empty() ? target.file : target.held;
                target.file = Leads(m_files, live.file, live.file, held);
                target.held = target.file == held ? std::string() : held;
                // The document in session that holds the file found there is the one that the link leads to.
                for (const auto& [other, found] : m_live) {
                    if (!target.held.empty() && other != key && Names(target, found, live.file))
                        target.document = other;
                }
            }
        }
    }
    if (appeared)
        Appeared(live.file);
    Arrived(key);
}

void Session::Appeared(const std::string& path)
{
    // A link seeks the path that it holds, then the same name beside the pointing file, then the way from where that
    // was saved, and leads to the first file that is there, whichever document that file holds. A link of a document in
    // session keeps the file that it found.
    for (auto& [file, stored] : m_files) {
        for (auto& [name, feature] : stored.features) {
            const auto written = stored.written.find(name);
            for (auto& [attribute, target] : feature.links) {
                if (file == path || written == stored.written.end() || !written->second.links.contains(attribute))
                    continue;
                if (Leads(m_files, file, stored.savedAt, written->second.links.at(attribute).file) != path)
                    continue;
                for (auto& [key, live] : m_live) {
                    if (live.readOnly && live.file == file)
                        live.foundAtOpen[name].emplace(attribute, target.file);
                }
                target.file = path;
            }
        }
    }
}

void Session::Renamed(int key)
{
    const Live& renamed = m_live.at(key);
    // A document that may not be written goes on naming the file that the renamed one had, which stays: it is not
    // marked, and its links, those that the history holds too, count as naming that file, while a follow in session
    // leads to the renamed document. One whose target was new is marked, as its file names that target by a name
    // that only this session knows.
    const auto keepsTheFormerFile = [&](Target& target) {
        if (target.document == key && target.formerFile.empty() && !target.namesake)
            target.formerFile = renamed.file;
    };
    for (auto& [other, held] : m_live) {
        if (other == key)
            continue;
        const bool points = std::ranges::any_of(held.features, [&](const auto& feature) {
            return std::ranges::any_of(feature.second.links,
                                       [&](const auto& link) { return link.second.document == key; });
        });
        if (held.readOnly && !renamed.file.empty()) {
            if (points)
                Did("rename past a read-only document that points at it");
            for (auto& [name, feature] : held.features) {
                for (auto& [attribute, target] : feature.links)
                    keepsTheFormerFile(target);
            }
        } else if (points) {
            held.touched = true;
        }
    }
    if (!renamed.file.empty()) {
        for (std::vector<Change>& command : m_commands.commands) {
            for (Change& change : command) {
                const Live* pointing = Find(change.document);
                if (!pointing || !pointing->readOnly || change.document == key)
                    continue;
                for (std::optional<Target>* target : {&change.linkBefore, &change.linkAfter}) {
                    if (*target)
                        keepsTheFormerFile(**target);
                }
            }
        }
    }
    // A link that the history holds into the file that the document leaves follows it into the new name when the
    // document holds its target and came into session before the change that took the link out: the document of that
    // file is its target then, whether it was opened from that file or saved onto it.
    for (std::vector<Change>& command : m_commands.commands) {
        for (Change& change : command) {
            for (std::optional<Target>* target : {&change.linkBefore, &change.linkAfter}) {
                if (*target && (*target)->document == Target::kNotInSession && !renamed.file.empty()
                    && (*target)->file == renamed.file && (*target)->identity == renamed.identity
                    && key < change.nextKey && renamed.features.contains((*target)->feature)) {
                    (*target)->document = key;
                    (*target)->awaited = false;
                }
            }
        }
    }
    // A link that the history holds, bound to the document as it came into session by the file that the link names,
    // follows it into the new name only while a link of the pointing document or of its file goes there: else it
    // leads to that file, which another document may hold when the link is given back.
    for (std::vector<Change>& command : m_commands.commands) {
        for (Change& change : command) {
            for (std::optional<Target>* target : {&change.linkBefore, &change.linkAfter}) {
                if (*target && (*target)->document == key && (*target)->awaited
                    && !GoesInto(change.document, key, true))
                    (*target)->document = Target::kNotInSession;
            }
        }
    }
}

bool Session::GoesInto(int pointing, int key, bool orItsFile) const
{
    const auto live = m_live.find(pointing);
    if (live == m_live.end())
        return false;
    const auto into = [](const auto& features, const auto& leads) {
        return std::ranges::any_of(features, [&](const auto& feature) {
            return std::ranges::any_of(feature.second.links, [&](const auto& link) { return leads(link.second); });
        });
    };
    if (into(live->second.features, [&](const Target& target) { return target.document == key; }))
        return true;
    const Live& target = m_live.at(key);
    const auto file = m_files.find(live->second.file);
    return orItsFile && !target.file.empty() && file != m_files.end()
           && into(file->second.features, [&](const StoredTarget& stored) {
                  return stored.file == target.file && stored.identity == target.identity;
              });
}

void Session::Arrived(int key)
{
    // The links that led to the document's file, or to the document before it had one, while it was not in session
    // now lead to it.
    const Live& live = m_live.at(key);
    for (auto& [other, held] : m_live) {
        for (auto& [name, feature] : held.features) {
            for (auto& [attribute, target] : feature.links) {
                if (target.document == Target::kNotInSession && Names(target, live, held.file)) {
                    target.document = key;
                    target.namesake = target.file.empty() && !live.made;
                }
            }
        }
    }
    // So does a link that a command took out of a document whose file holds it: the undo that brings it back leads it
    // there, and it follows the document into another name, as the file names the document so. So too one whose
    // document has a link into that file that now leads there: the two share the pointed document.
    const auto sharesItsPointed = [&](int pointing, const Target& taken) {
        const Live* holder = Find(pointing);
        return holder && std::ranges::any_of(holder->features, [&](const auto& feature) {
                   return std::ranges::any_of(feature.second.links, [&](const auto& link) {
                       return link.second.document == key && link.second.file == taken.file;
                   });
               });
    };
    for (std::vector<Change>& command : m_commands.commands) {
        for (Change& change : command) {
            for (std::optional<Target>* target : {&change.linkBefore, &change.linkAfter}) {
                if (*target && (*target)->document == Target::kNotInSession && (*target)->identity == live.identity
                    && !(*target)->file.empty() && (*target)->file == live.file
                    && (FileHolds(change.document, change.feature, change.attribute, **target)
                        || sharesItsPointed(change.document, **target))) {
                    (*target)->document = key;
                    (*target)->awaited = !GoesInto(change.document, key, false);
                }
            }
        }
    }
}

std::vector<int> Session::NamesakesOf(const Target& target, int pointing) const
{
    std::vector<int> namesakes;
    if (target.document != Target::kNotInSession || target.file.empty() || m_files.contains(target.file))
        return namesakes;
    for (const auto& [key, held] : m_live) {
        if (key != pointing && held.identity == target.identity && SameFileName(held.file, target.file))
            namesakes.push_back(key);
    }
    return namesakes;
}

bool Session::LeadsElsewhereThanItsFile(const Live& live) const
{
    return std::ranges::any_of(live.features, [&](const auto& feature) {
        return std::ranges::any_of(feature.second.links, [&](const auto& link) {
            const Target& target = link.second;
            const auto reached = m_live.find(target.document);
            return target.namesake && reached != m_live.end() && !target.file.empty()
                   && reached->second.file != target.file;
        });
    });
}

bool Session::IsLinkedInto(int key) const
{
    const auto into = [&](const Target& target) { return target.document == key; };
    const bool live = std::ranges::any_of(m_live, [&](const auto& held) {
        return std::ranges::any_of(held.second.features, [&](const auto& feature) {
            return std::ranges::any_of(feature.second.links, [&](const auto& link) { return into(link.second); });
        });
    });
    return live || std::ranges::any_of(m_commands.commands, [&](const std::vector<Change>& command) {
               return std::ranges::any_of(command, [&](const Change& change) {
                   return (change.linkBefore && into(*change.linkBefore))
                          || (change.linkAfter && into(*change.linkAfter));
               });
           });
}

bool Session::IsBoundInto(int key, const std::string& feature, const std::string& attribute, int into) const
{
    const auto pointing = m_live.find(key);
    const auto pointed = m_live.find(into);
    if (pointing == m_live.end() || pointed == m_live.end())
        return false;
    const Feature* source = FeatureOf(*pointing->second.document, feature);
    QORTyxLink* link = source ? source->GetLink(attribute.c_str()) : nullptr;
    QORRef<QORBaseUnknown> target;
    if (!link || FAILED(link->GetLoadedTarget(target.Out())))
        return false;
    const Feature* reached = QORSysDynamicCast<Feature>(target.Get());
    return reached && reached->GetOwner().GetDocument() == pointed->second.document;
}

bool Session::FileHolds(int key, const std::string& feature, const std::string& attribute, const Target& target) const
{
    const auto live = m_live.find(key);
    const auto file = live == m_live.end() ? m_files.end() : m_files.find(live->second.file);
    if (file == m_files.end())
        return false;
    const auto stored = file->second.features.find(feature);
    if (stored == file->second.features.end())
        return false;
    const auto link = stored->second.links.find(attribute);
    return link != stored->second.links.end()
           && link->second == StoredTarget{target.file, target.identity, target.feature};
}

void Session::Load(int key, QORDocument* document, const std::string& file)
{
    Held(document);
    Live& live = m_live[key];
    File& stored = m_files.at(file);
    live = {document, stored.type, file, stored.identity, {}};
    if (stored.savedAt != file)
        live.formerPlace = stored.savedAt;
    for (auto& [name, read] : stored.features) {
        FeatureState& feature = live.features[name];
        feature.value = read.value;
        for (auto& [attribute, target] : read.links) {
            const int reached = NamedInSession(target, m_live, file);
            // One whose file is nowhere finds the document in session of that file's name and identity in another
            // folder: it leads there, and the document counts as changed, so that its save names that file.
            if (const std::vector<int> namesakes =
                    NamesakesOf({Target::kNotInSession, target.file, target.identity, target.feature}, key);
                reached == Target::kNotInSession && !namesakes.empty()) {
                Did("open finds a namesake");
                feature.links[attribute] = {namesakes.front(), target.file, target.identity, target.feature, true};
                continue;
            }
            // One found by the name that its target had while new leads there as the file holds it.
            const bool byFirstName =
                reached != Target::kNotInSession && target.file.empty() && !m_live.at(reached).made;
            // Out of session, such a link leads to the file of that name beside the pointing file, when that holds its
            // target: the document holds what its file holds, and a save elsewhere names that file.
            if (reached == Target::kNotInSession && target.file.empty()) {
                target.file = FoundByFirstName(m_files, file, target);
                if (!target.file.empty())
                    target.firstName.clear();
            }
            feature.links[attribute] = {reached,        target.file, target.identity,
                                        target.feature, byFirstName, target.firstName};
        }
    }
    Arrived(key);
}

void Session::Before()
{
    const QORIReporter_var reporter = QORSession::GetPtrSession();
    if (reporter)
        static_cast<void>(reporter->Clear());  // always S_OK
    ClearIncidents();
}

void Session::After(HRESULT result, const std::string& call)
{
    if (FAILED(result))
        Expect(!Reported().empty(), call + " failed with " + Hex(result) + " and left the reporter empty");
}

void Session::Record(Change change)
{
    change.nextKey = m_nextKey;
    if (m_commands.begun)
        m_commands.commands[m_commands.done - 1].push_back(std::move(change));
}

void Session::Revert(Change& change, bool forward)
{
    Live* live = Find(change.document);
    if (!live)
        return;
    live->touched = true;
    switch (change.kind) {
    case Change::Kind::Value:
        live->features.at(change.feature).value = forward ? change.after : change.before;
        break;
    case Change::Kind::Link: {
        std::optional<Target> target = forward ? change.linkAfter : change.linkBefore;
        auto& links = live->features.at(change.feature).links;
        // The link that this takes back leads, when it is given back, to the document that it was taken back from, as
        // a follow or an arrival bound it since: one that took another name meanwhile is its target still.
        std::optional<Target>& takenBack = forward ? change.linkBefore : change.linkAfter;
        std::optional<Target> replaced;
        if (const auto current = links.find(change.attribute); current != links.end()) {
            replaced = current->second;
            if (takenBack)
                takenBack = current->second;
        }
        // A link saved while its target was new names it by the name that it had then. The link that this takes back,
        // made into the document of that name and identity wherever its folder, left the pointing document leading
        // there for that target, and the link that comes back leads there too.
        if (target && target->document == Target::kNotInSession && target->file.empty() && !target->firstName.empty()
            && replaced) {
            const Live* into = Find(replaced->document);
            if (into && into->identity == target->identity && SameFileName(into->file, target->firstName)) {
                Did("link given back into the file of its first name");
                target->document = replaced->document;
                target->namesake = true;
            }
        }
        if (target && target->document == Target::kNotInSession) {
            // A link into a document that left the session leads to the document that came into it from that file
            // since. Failing that, it seeks its target in session by the name of its file and its identity, as a
            // follow does: it finds a document of that name in another folder, where the folder moved, once a link of
            // any document, or one that the history keeps, is bound into it; or, while the link's own file is gone,
            // once a save in this session wrote the file of that document, which its file held in the link's place
            // before, when it points at the document of the link: the save takes it for the document of that place,
            // for the documents that it points at. It may find such a document at once all the same, whose roots the
            // library has at hand without loading anything (as after an undo took back a feature that a command added
            // to it), which the user cannot tell: the follow that the user sees leads there either way, and the link
            // is bound there when the library says so. The document's other links into a file of that name and
            // identity go along.
            for (const auto& [other, held] : m_live) {
                if (held.identity == target->identity && !target->file.empty() && held.file == target->file)
                    target->document = other;
            }
            for (const auto& [other, held] : m_live) {
                const bool movedFromThere = held.written && held.formerPlace == target->file
                                            && !m_files.contains(target->file)
                                            && PointedBy(other, true).contains(change.document);
                if (target->document == Target::kNotInSession && held.identity == target->identity
                    && SameFileName(held.file, target->file)
                    && (IsLinkedInto(other) || movedFromThere
                        || IsBoundInto(change.document, change.feature, change.attribute, other))) {
                    Did("link given back into a namesake");
                    target->document = other;
                    target->namesake = true;
                    TakeAlongInto(change.document, other, "link along with a link given back into a namesake");
                }
            }
        }
        if (target) {
            target->awaited = false;  // a link of the document goes through it now
            links[change.attribute] = *target;
        } else {
            links.erase(change.attribute);
        }
        break;
    }
    case Change::Kind::NewFeature:
        if (forward)
            live->features[change.feature].value = change.after;
        else
            live->features.erase(change.feature);
        live->featurePlayedBack = true;
        break;
    }
}

void Session::NewDocument(const std::string& type, double value)
{
    const int key = m_nextKey++;
    QORDocument* document = nullptr;
    Did("newdocument");
    Before();
    const HRESULT result = QORDocumentServices::New(type.c_str(), document);
    After(result, "New");
    Require(result, "New");
    Held(document);
    m_live[key] = {document, type, {}, m_nextIdentity++, {}};
    m_live.at(key).made = true;
    AddFeature(static_cast<int>(std::distance(m_live.begin(), m_live.find(key))), value);
}

void Session::AddFeature(int document, double value)
{
    const int key = Pick(document);
    Live* live = Find(key);
    if (!live)
        return;
    const std::string name = NewFeatureName();
    Did("add");
    FeatureContainer* features = FeatureContainer::Of(*live->document);
    Expect(features != nullptr, "the document has no features");
    const Feature* added = features->AddFeature(name.c_str(), value);
    if (m_commands.refusing) {
        Expect(added == nullptr, "a feature was added after an undo or a redo, before the next Begin");
        return;
    }
    Expect(added != nullptr, "AddFeature refused");
    live->touched = true;
    live->features[name].value = value;
    Record({key, name, Change::Kind::NewFeature, {}, 0, value});
}

void Session::SetValue(int document, int featureChoice, double value)
{
    const int key = Pick(document);
    Live* live = Find(key);
    const std::string name = live ? PickFeature(*live, featureChoice) : "";
    if (name.empty())
        return;
    Did("value");
    Feature* feature = FeatureOf(*live->document, name);
    Expect(feature != nullptr, name + " is missing");
    const HRESULT result = feature->SetValue(value);
    if (m_commands.refusing) {
        Expect(FAILED(result), "a value was changed after an undo or a redo, before the next Begin");
        return;
    }
    Require(result, "SetValue");
    live->touched = true;
    FeatureState& state = live->features.at(name);
    Record({key, name, Change::Kind::Value, {}, state.value, value});
    state.value = value;
}

void Session::SetLink(int document, int featureChoice, const std::string& attribute, int targetDocument,
                      int targetChoice)
{
    const int key = Pick(document);
    const int targetKey = Pick(targetDocument, key);
    Live* live = Find(key);
    Live* target = Find(targetKey);
    if (!live || !target)
        return;
    const std::string name = PickFeature(*live, featureChoice);
    const std::string targetName = PickFeature(*target, targetChoice);
    if (name.empty() || targetName.empty())
        return;
    if (IsStillWrong(StillWrong::ALinkIntoANewDocumentTakesAlongALinkOfItsBareNameSavedWhileAnotherTargetWasNew)
        && target->file.empty()) {
        const std::string bareName = NameInSession(*target->document);
        const bool sharesItsName = std::ranges::any_of(live->features, [&](const auto& held) {
            return std::ranges::any_of(held.second.links, [&](const auto& link) {
                return link.second.file.empty() && link.second.identity != target->identity
                       && SameFileName(link.second.firstName, bareName);
            });
        });
        if (sharesItsName)
            return;
    }
    Did("link");
    Feature* feature = FeatureOf(*live->document, name);
    Expect(feature != nullptr, name + " is missing");
    const HRESULT result = feature->SetLink(attribute.c_str(), FeatureOf(*target->document, targetName));
    if (m_commands.refusing) {
        Expect(FAILED(result), "a link was changed after an undo or a redo, before the next Begin");
        return;
    }
    Require(result, "SetLink");
    live->touched = true;
    auto& links = live->features.at(name).links;
    Change change{key, name, Change::Kind::Link, attribute};
    if (const auto former = links.find(attribute); former != links.end())
        change.linkBefore = former->second;
    change.linkAfter = Target{targetKey, {}, target->identity, targetName};
    links[attribute] = *change.linkAfter;
    Record(std::move(change));
    TakeAlongInto(key, targetKey, "link into a namesake");
}

void Session::TakeAlongInto(int key, int namesake, const char* operation)
{
    // The links of one document into two files of one name and identity, in two folders, share one pointed document,
    // which leads to one of them: one whose target is not in session, in a file of the namesake's name, leads to the
    // namesake now. So does one that a command took out of the document, this one or an earlier: the undo or the redo
    // that gives it back leads it there.
    const Live& into = m_live.at(namesake);
    const auto intoANamesake = [&](Target& bound) {
        if (bound.document != Target::kNotInSession || bound.identity != into.identity
            || !SameFileName(bound.file, into.file))
            return false;
        bound.document = namesake;
        bound.namesake = true;
        return true;
    };
    for (auto& [other, state] : m_live.at(key).features) {
        for (auto& [held, bound] : state.links) {
            if (intoANamesake(bound))
                Did(operation);
        }
    }
    for (std::vector<Change>& command : m_commands.commands) {
        for (Change& taken : command) {
            for (std::optional<Target>* bound : {&taken.linkBefore, &taken.linkAfter}) {
                if (taken.document == key && *bound && intoANamesake(**bound))
                    Did("link of the history into a namesake");
            }
        }
    }
}

void Session::Follow(int document, int featureChoice, int linkChoice)
{
    // Among the documents that have links, since the others have nothing to follow.
    std::vector<int> pointing;
    for (const auto& [key, held] : m_live) {
        if (std::ranges::any_of(held.features, [](const auto& feature) { return !feature.second.links.empty(); }))
            pointing.push_back(key);
    }
    if (pointing.empty())
        return;
    const int pointingKey = pointing[static_cast<std::size_t>(document) % pointing.size()];
    Live* live = Find(pointingKey);
    std::vector<std::string> linking;
    for (const auto& [name, feature] : live->features) {
        if (!feature.links.empty())
            linking.push_back(name);
    }
    if (linking.empty())
        return;
    const std::string name = linking[static_cast<std::size_t>(featureChoice) % linking.size()];
    const auto& links = live->features.at(name).links;
    const auto& [attribute, target] = *std::next(links.begin(), linkChoice % static_cast<int>(links.size()));
    const Target reachedTarget = target;
    const bool damaged = !Find(target.document) && MayMeetDamage(m_files, target.file, target.identity);
    if (damaged && IsStillWrong(StillWrong::DamageLeadsALinkAstray))
        return;
    if (IsStillWrong(StillWrong::FollowIntoAFileOfANameAndIdentityInSessionWhoseFeatureWasPlayedBack)
        && !Find(target.document) && m_files.contains(target.file)
        && std::ranges::any_of(m_live, [&](const auto& held) {
               return held.second.featurePlayedBack && held.second.identity == target.identity
                      && held.second.file != target.file && SameFileName(held.second.file, target.file);
           }))
        return;
    const std::string step = "following " + attribute + " of " + name;
    Feature* feature = FeatureOf(*live->document, name);
    Expect(feature != nullptr, name + " is missing");

    const std::set<QORDocument*> before = DocumentsInSession();
    Did("follow");
    Before();
    QORBaseUnknown_var object;
    const HRESULT result = feature->FollowLink(attribute.c_str(), object);
    Feature* reached = QORSysDynamicCast<Feature>(object.Get());
    if (!IsStillWrong(StillWrong::SilentFailureOfAFollow))
        After(result, step);
    std::set<QORDocument*> opened = DocumentsInSession();
    std::erase_if(opened, [&](QORDocument* document) { return before.contains(document); });

    if (const Live* inSession = Find(reachedTarget.document)) {
        Expect(opened.empty(), step + " opened a document, though its target is in session");
        const bool exists = inSession->features.contains(reachedTarget.feature);
        Expect(reached == (exists ? FeatureOf(*inSession->document, reachedTarget.feature) : nullptr),
               step + " reached another feature than " + reachedTarget.feature);
        return;
    }
    // A link to a document that had no file when it was saved may find a file of that document since.
    const auto named = m_files.find(reachedTarget.file);
    const bool leads = named != m_files.end() && named->second.identity == reachedTarget.identity;
    if (opened.empty()) {
        // A file that lacks the feature is opened in vain, if at all, and leaves the session again.
        Expect(!leads || !named->second.features.contains(reachedTarget.feature) || damaged,
               step + " opened nothing, though " + reachedTarget.file + " holds its target");
        // A document in session of the target's identity under the name of the file that the link holds, in another
        // folder, is the pointed document for the session, which finds it there at once when that file is nowhere,
        // and before its own file once a link of any document bound into it: the follow may reach its feature, and
        // the link then leads there. A link saved while its target was new holds the name that the target had then,
        // which the target may have kept when it took a file.
        const auto namesake = std::ranges::find_if(m_live, [&](const auto& held) {
            const bool named = SameFileName(held.second.file, reachedTarget.file)
                               || (reachedTarget.file.empty() && !held.second.file.empty());
            return reached && named && held.second.identity == reachedTarget.identity
                   && reached == FeatureOf(*held.second.document, reachedTarget.feature);
        });
        // Where the file is nowhere, the follow finds the first such document that came, whether it holds the
        // feature or not, and the link leads there.
        const std::vector<int> namesakes = NamesakesOf(reachedTarget, pointingKey);
        const int into = namesake != m_live.end() ? namesake->first : namesakes.empty() ? 0 : namesakes.front();
        if (into != 0) {
            Expect(namesake != m_live.end() || !m_live.at(into).features.contains(reachedTarget.feature),
                   step + " did not reach " + reachedTarget.feature + " in " + m_live.at(into).file
                       + ", of its file's name and identity");
            Did(namesake != m_live.end() ? "follow into a namesake" : "follow into a namesake without the feature");
            Target& bound = live->features.at(name).links.at(attribute);
            bound.document = into;
            bound.namesake = true;
            // The document's other links into a file of that name and identity go along, as they do with a link made
            // into the namesake.
            TakeAlongInto(pointingKey, into, "link along with a follow into a namesake");
            return;
        }
        Expect(reached == nullptr, step + " reached a feature, where its target has no file");
        return;
    }
    Expect(opened.size() == 1, step + " opened " + std::to_string(opened.size()) + " documents, in place of one");
    const std::string file = Relative((*opened.begin())->StorageName().ToStdString());
    const auto found = m_files.find(file);
    Expect(found != m_files.end() && found->second.identity == reachedTarget.identity
               && (reachedTarget.file.empty() || file == reachedTarget.file),
           step + " opened " + file + ", which is no file of its target");
    const int key = m_nextKey++;
    Load(key, *opened.begin(), file);
    // The link leads to the document that it opened, also one that it found by the name that it held while its target
    // had no file: the pointing file holds it as it was, which leads there.
    Target& bound = live->features.at(name).links.at(attribute);
    bound.document = key;
    bound.namesake = reachedTarget.file.empty();
    const auto stored = found->second.features.find(reachedTarget.feature);
    Expect((reached != nullptr) == (stored != found->second.features.end()),
           step + (reached ? " reached a feature that its file lacks" : " reached nothing"));
    if (reached)
        Expect(reached->GetValue() == stored->second.value, step + " reached another value than its file holds");
}

void Session::Begin()
{
    Did("begin");
    Before();
    const HRESULT result = m_history->Begin("step");
    After(result, "Begin");
    Require(result, "Begin");
    HistoryModel& model = m_commands;
    if (model.unplayable) {
        model.commands.clear();
        model.done = 0;
    }
    model.commands.resize(model.done);
    model.commands.emplace_back();
    ++model.done;
    model.begun = true;
    model.refusing = false;
    model.unplayable = false;
}

void Session::Undo()
{
    PlayBack(false);
}

void Session::Redo()
{
    PlayBack(true);
}

void Session::PlayBack(bool forward)
{
    HistoryModel& model = m_commands;
    const std::string call = forward ? "a redo" : "an undo";
    Did(forward ? "redo" : "undo");
    Before();
    const HRESULT result = forward ? m_history->Redo() : m_history->Undo();
    After(result, forward ? "Redo" : "Undo");
    if (model.unplayable) {
        Expect(result != S_OK, call + " answered S_OK after a command removed a document");
        return;
    }
    if (model.done == (forward ? model.commands.size() : 0)) {
        Expect(result == S_FALSE, call + " with no command left answered " + Hex(result));
        return;
    }
    Expect(result == S_OK, call + " answered " + Hex(result));
    if (forward) {
        for (Change& change : model.commands[model.done])
            Revert(change, true);
        ++model.done;
    } else {
        std::vector<Change>& command = model.commands[model.done - 1];
        for (auto change = command.rbegin(); change != command.rend(); ++change)
            Revert(*change, false);
        --model.done;
    }
    model.refusing = true;
}

void Session::Save(int document)
{
    const int key = Pick(document);
    Live* live = Find(key);
    if (!live || live->file.empty())
        return;
    const bool upToDate = IsUpToDate(*live);
    const WriteTimes times = Times();
    Did("save");
    Before();
    const HRESULT result = QORDocumentServices::Save(*live->document);
    After(result, "Save");
    if (live->readOnly) {
        Did("save of a read-only document");
        // One that holds what its file holds may still count as changed, and be refused.
        Expect(upToDate || FAILED(result), "a save of a changed read-only document answered " + Hex(result));
        Expect(!upToDate || MayCountAsChanged(key) || result == S_FALSE,
               "a save of an unchanged read-only document answered " + Hex(result));
        return;
    }
    Require(result, "Save");
    Expect(result == S_OK || upToDate, "a save answered S_FALSE, though its file holds other than the document");
    Written(key, &times);
}

void Session::SaveAs(int document, Where where, int fileChoice)
{
    const int key = Pick(document);
    Live* live = Find(key);
    if (!live)
        return;
    const std::string extension = "." + live->type;
    const std::string name = "d" + std::to_string(key) + "-" + std::to_string(m_nextFile++) + extension;
    if (where == Where::NewNameWithAll) {
        SaveAllOf(key, Folder(live->file) + name);
        return;
    }
    if (live->readOnly)
        return;
    std::string file;
    switch (where) {
    case Where::NewNameWithAll:
    case Where::NewName:
        file = Folder(live->file) + name;
        break;
    case Where::OtherFolder:
        file = std::string(1, static_cast<char>('a' + fileChoice % 3)) + "/" + name;
        break;
    case Where::ClosedDocumentsFile: {
        std::vector<std::string> closed;
        for (const auto& [path, stored] : m_files) {
            if (stored.type == live->type
                && std::ranges::none_of(m_live, [&](const auto& held) { return held.second.file == path; }))
                closed.push_back(path);
        }
        if (closed.empty())
            return;
        file = closed[static_cast<std::size_t>(fileChoice) % closed.size()];
        break;
    }
    case Where::OwnFile:
        file = live->file;
        if (file.empty())
            return;
        break;
    }
    Did(kWhere[static_cast<int>(where)]);
    const std::string path = m_folder.Path(file);
    fs::create_directories(fs::path(path).parent_path());
    Before();
    const HRESULT result = QORDocumentServices::SaveAs(*live->document, path.c_str());
    After(result, "SaveAs");
    Expect(result == S_OK, "SaveAs onto " + file + " answered " + Hex(result));
    if (file != live->file)
        Renamed(key);
    live->file = file;
    Written(key);
}

std::set<int> Session::PointedBy(int key, bool named) const
{
    std::set<int> pointed;
    for (const auto& [name, feature] : m_live.at(key).features) {
        for (const auto& [attribute, target] : feature.links) {
            const auto reached = m_live.find(target.document);
            if (target.document != key && reached != m_live.end()
                && (named || reached->second.features.contains(target.feature)))
                pointed.insert(target.document);
        }
    }
    return pointed;
}

std::set<int> Session::Reached(int key) const
{
    std::set<int> reached;
    std::vector<int> next{key};
    while (!next.empty()) {
        const int at = next.back();
        next.pop_back();
        for (const int pointed : PointedBy(at, true)) {
            if (pointed != key && reached.insert(pointed).second)
                next.push_back(pointed);
        }
    }
    return reached;
}

void Session::SeekNamesakesReachedBy(int key)
{
    std::set<int> seen;
    std::vector<int> next{key};
    while (!next.empty()) {
        const int at = next.back();
        next.pop_back();
        if (!seen.insert(at).second)
            continue;
        for (auto& [name, feature] : m_live.at(at).features) {
            for (auto& [attribute, target] : feature.links) {
                const std::vector<int> namesakes = NamesakesOf(target, at);
                if (namesakes.empty())
                    continue;
                Did("save of all into a namesake");
                target.document = namesakes.front();
                target.namesake = true;
                TakeAlongInto(at, namesakes.front(), "link along with a save of all into a namesake");
            }
        }
        for (const int pointed : PointedBy(at, true))
            next.push_back(pointed);
    }
}

std::set<int> Session::PointingClosure(int key) const
{
    std::set<int> closure{key};
    for (bool grown = true; grown;) {
        grown = false;
        for (const auto& [pointing, live] : m_live) {
            if (std::ranges::any_of(PointedBy(pointing), [&](int pointed) { return closure.contains(pointed); }))
                grown |= closure.insert(pointing).second;
        }
    }
    return closure;
}

void Session::SaveAll(int document)
{
    SaveAllOf(Pick(document), {});
}

void Session::SaveAllOf(int key, const std::string& newFile)
{
    Live* live = Find(key);
    if (!live || (newFile.empty() && live->file.empty()) || (!newFile.empty() && live->readOnly))
        return;
    if (!newFile.empty() && newFile != live->file && IsStillWrong(StillWrong::SaveAsWithAllSeeksPastTheNewName)) {
        std::set<int> reaching = Reached(key);
        reaching.insert(key);
        const bool seeksTheSavedOne = std::ranges::any_of(reaching, [&](int at) {
            return std::ranges::any_of(m_live.at(at).features, [&](const auto& feature) {
                return std::ranges::any_of(feature.second.links, [&](const auto& link) {
                    const std::vector<int> namesakes = NamesakesOf(link.second, at);
                    return !namesakes.empty() && namesakes.front() == key;
                });
            });
        });
        if (seeksTheSavedOne)
            return;
    }
    SeekNamesakesReachedBy(key);
    const std::set<int> reached = Reached(key);
    if (IsStillWrong(StillWrong::SaveAllPastANewDocumentLackingItsTargetsBesideAFileOfItsName)) {
        std::set<int> pointing = reached;
        pointing.insert(key);
        const auto lacksItsTargets = [&](int other) {
            const Live& held = m_live.at(other);
            bool besideAFileOfItsName = false, holdsATarget = false;
            for (const int at : pointing) {
                for (const auto& [name, feature] : m_live.at(at).features) {
                    for (const auto& [attribute, target] : feature.links) {
                        if (target.document != other)
                            continue;
                        holdsATarget |= held.features.contains(target.feature);
                        besideAFileOfItsName |= std::ranges::any_of(
                            m_files, [&](const auto& file) { return SameFileName(file.first, target.firstName); });
                    }
                }
            }
            return held.file.empty() && besideAFileOfItsName && !holdsATarget;
        };
        if (std::ranges::any_of(reached, lacksItsTargets))
            return;
    }
    std::set<int> saved = reached;
    saved.insert(key);
    // A changed document that may not be written stops the save before anything is written; so does one that names a
    // new document, to which the save gives a name that its file would then have to hold.
    const auto namesANewOne = [&](int other) {
        return std::ranges::any_of(PointedBy(other, true), [&](int pointed) {
            return reached.contains(pointed) && m_live.at(pointed).file.empty();
        });
    };
    bool refused = std::ranges::any_of(saved, [&](int other) {
        const Live& each = m_live.at(other);
        return each.readOnly && (!IsUpToDate(each) || namesANewOne(other));
    });
    if (refused && IsStillWrong(StillWrong::SaveAllPastAChangedReadOnlyDocument))
        return;
    std::set<int> upToDate;
    for (const int other : saved) {
        if (IsUpToDate(m_live.at(other)))
            upToDate.insert(other);
    }
    // The answer is that of the saved document's own file: S_FALSE when that was up to date, though the documents that
    // it points at were written.
    const bool ownFileUpToDate = newFile.empty() && upToDate.contains(key);
    const std::string call = newFile.empty() ? "Save of all" : "SaveAs of all onto " + newFile;
    const WriteTimes times = Times();
    Did(newFile.empty() ? "saveall" : "save as a new name with all");
    Before();
    const HRESULT result = newFile.empty()
                               ? QORDocumentServices::Save(*live->document, true)
                               : QORDocumentServices::SaveAs(*live->document, m_folder.Path(newFile).c_str(), {}, true);
    After(result, call);
    // A read-only document that holds what its file holds may count as changed all the same, and refuse the save as
    // a changed one does.
    const bool mayBeRefused =
        std::ranges::any_of(saved, [&](int other) { return m_live.at(other).readOnly && MayCountAsChanged(other); });
    if (!refused && mayBeRefused && FAILED(result)) {
        Did("refused save of all past a read-only document that may count as changed");
        refused = true;
    }
    if (refused) {
        Did("refused save of all");
        Expect(Times() == times, call + " was refused, but wrote a file first");
        Expect(FAILED(result), call + " answered success past a changed read-only document");
        Expect(Relative(live->document->StorageName().ToStdString()) == live->file || live->file.empty(),
               call + " was refused, but the document took the new name");
        return;
    }
    Require(result, call);
    Expect(result == S_OK || ownFileUpToDate, call + " answered S_FALSE, though a file holds other than its document");
    if (!newFile.empty() && newFile != live->file) {
        Renamed(key);
        live->file = newFile;
    }
    // The new documents take their names before any is written, so that each file names the others by them.
    for (const int other : reached) {
        Live& named = m_live.at(other);
        if (named.file.empty()) {
            Renamed(other);
            named.file = Relative(named.document->StorageName().ToStdString());
            Expect(Folder(named.file) == Folder(live->file),
                   call + " named a new document " + named.file + " outside the folder of " + live->file);
            Expect(!m_files.contains(named.file), call + " gave a new document the name of " + named.file);
        }
    }
    // The save writes them all before any link is read again: a link into a document that it writes finds that
    // document's file where the link holds it, not a file of that name beside the pointing file, whichever is written
    // first.
    for (const int other : saved) {
        const Live& each = m_live.at(other);
        if (!each.readOnly && !m_files.contains(each.file))
            m_files[each.file] = {each.type, each.identity};
    }
    // A document that the save did not write, as its file held what it held, keeps that file: one that points back
    // at the document saved under a new name says so, as it is modified now.
    for (const int other : saved) {
        const Live& each = m_live.at(other);
        if (each.readOnly)
            continue;
        std::error_code missing;
        const bool unwritten =
            times.contains(each.file) && times.at(each.file) == fs::last_write_time(m_folder.Path(each.file), missing);
        if (other == key || !unwritten)
            Written(other, &times);
        else
            Expect(upToDate.contains(other), call + " left " + each.file + " unwritten, though it was changed");
    }
    // It writes nothing else: not a document whose file has the name and identity of a link's target that is out of
    // session while the link's own file is there, which the link finds only once it is bound there; nor one that a
    // refused change left as it was.
    std::set<std::string> written;
    for (const int other : saved)
        written.insert(m_live.at(other).file);
    for (const auto& [file, time] : Times())
        Expect(!times.contains(file) || times.at(file) == time || written.contains(file),
               call + " wrote " + file + ", which it does not reach");
}

void Session::Remove(int document)
{
    const int key = Pick(document);
    Live* live = Find(key);
    if (!live)
        return;
    const std::set<int> removed = PointingClosure(key);
    for (const int closing : removed)
        m_live.at(closing).document->IncreaseEditorMeter(-1);
    // A document that the undo log still needs, since a link to it was replaced or undone, is locked and stays, and
    // so does all that would go with it, while a command takes the changes. After an undo or a redo the removal is no
    // command's change: the commands go on without what they did to it, and nothing but the history locks a document
    // of the trial between its steps, so it goes.
    const bool anyLocked =
        std::ranges::any_of(removed, [&](int document) { return m_live.at(document).document->IsLocked() > 0; });
    const bool locked = anyLocked && !m_commands.refusing;
    Did(anyLocked ? (locked ? "refused removal" : "removal past the history's lock") : "remove");
    // A new one is named by the name that it had, which the files saved meanwhile hold.
    std::map<int, std::string> firstNames;
    for (const int closing : removed) {
        if (m_live.at(closing).file.empty())
            firstNames[closing] = NameInSession(*m_live.at(closing).document);
    }
    Before();
    const HRESULT result = QORDocumentServices::Remove(*live->document);
    After(result, "Remove");
    if (locked) {
        Expect(result == E_FAIL, "the removal of a locked document answered " + Hex(result));
        for (const int staying : removed)
            m_live.at(staying).document->IncreaseEditorMeter(1);
        return;
    }
    Require(result, "Remove");
    for (const int gone : removed) {
        const std::string file = m_live.at(gone).file;
        const std::string firstName = firstNames[gone];
        m_live.erase(gone);
        for (auto& [other, held] : m_live) {
            for (auto& [name, feature] : held.features) {
                for (auto& [attribute, target] : feature.links) {
                    if (target.document != gone)
                        continue;
                    // A document that may not be written, whose link its open led to the removed document of that
                    // file's name and identity elsewhere, or whose file names the file that the removed document had
                    // before it took another name, stays as its file holds it: the link leads to the removed
                    // document's file, and the document holds what it found.
                    if (held.readOnly && !file.empty()
                        && ((target.namesake && target.file != file) || !target.formerFile.empty()))
                        held.foundAtOpen[name][attribute] = file;
                    target = {Target::kNotInSession, file, target.identity, target.feature, false, firstName};
                }
            }
        }
        // A link that an undo or a redo brings back into a document that stays leads where the removed document's
        // file is, as the others.
        for (std::vector<Change>& command : m_commands.commands) {
            for (Change& change : command) {
                for (std::optional<Target>* target : {&change.linkBefore, &change.linkAfter}) {
                    if (*target && (*target)->document == gone)
                        **target = {Target::kNotInSession, file,  (*target)->identity,
                                    (*target)->feature,    false, firstName};
                }
            }
        }
    }
    RemovedInTheCommand();
}

void Session::RemovedInTheCommand()
{
    // Nothing can undo a removal: the commands so far can no longer be played back. One after an undo or a redo is
    // no command's change.
    if (m_commands.begun && !m_commands.refusing)
        m_commands.unplayable = true;
}

void Session::NewSession()
{
    Did("session");
    End();
    Start();
}

void Session::OpenAlone(int fileChoice, bool readOnly)
{
    std::vector<std::string> closed;
    for (const auto& [path, stored] : m_files) {
        if (std::ranges::none_of(m_live, [&](const auto& held) { return held.second.file == path; }))
            closed.push_back(path);
    }
    if (closed.empty())
        return;
    std::erase_if(closed, [&](const std::string& path) { return m_files.at(path).damaged; });
    if (closed.empty())
        return;
    const std::string file = closed[static_cast<std::size_t>(fileChoice) % closed.size()];
    const std::set<QORDocument*> before = DocumentsInSession();
    QORDocument* document = nullptr;
    Did("openalone");
    Before();
    const HRESULT result = QORDocumentServices::Open(m_folder.Path(file).c_str(), document, readOnly);
    After(result, "Open of " + file);
    Expect(result == S_OK, "Open of " + file + " answered " + Hex(result));
    std::set<QORDocument*> opened = DocumentsInSession();
    std::erase_if(opened, [&](QORDocument* other) { return before.contains(other); });
    Expect(opened == std::set<QORDocument*>{document}, "Open of " + file + " opened other documents too");
    const int key = m_nextKey++;
    Load(key, document, file);
    m_live.at(key).readOnly = readOnly;
}

namespace {

/// The path of `file` once `from` is moved to `to`; `file` itself when it is not inside.
std::string Moved(const std::string& file, const std::string& from, const std::string& to)
{
    return file.starts_with(from + "/") ? to + file.substr(from.size()) : file;
}

}  // namespace

void Session::MoveFolder(int folder, int into)
{
    std::set<std::string> tops;
    for (const auto& [file, stored] : m_files) {
        if (const auto slash = file.find('/'); slash != std::string::npos)
            tops.insert(file.substr(0, slash));
    }
    if (tops.empty())
        return;
    const std::string from = *std::next(tops.begin(), folder % static_cast<int>(tops.size()));
    tops.erase(from);
    const int place = into % static_cast<int>(tops.size() + 1);
    const std::string name = from.substr(0, 1) + std::to_string(m_nextFile++);
    const std::string to = place == 0 ? name : *std::next(tops.begin(), place - 1) + "/" + name;
    Did("move a folder");
    End();
    for (const auto& [file, stored] : m_files) {
        if (stored.damaged && Moved(file, from, to) != file)  // for the reader, before it may see it there
            std::ofstream(DamagedFiles(), std::ios::app) << m_folder.Path(Moved(file, from, to)) << '\n';
    }
    fs::rename(m_folder.Path(from), m_folder.Path(to));
    std::map<std::string, File> files;
    for (auto& [file, stored] : m_files)
        files[Moved(file, from, to)] = std::move(stored);
    // A link leads to the first file that is there of: the path it holds, the same name beside the pointing file, and
    // the way from where the pointing file was saved, taken from where it is now. So links between documents that
    // moved together since their save find each other, those from outside into the folder lead nowhere, and those
    // from inside to the rest find it where it was; but a link whose file moved without its target since the save
    // holds a way that no longer fits, and once the target moves too, it leads nowhere.
    for (auto& [file, stored] : files) {
        for (auto& [name, feature] : stored.features) {
            for (auto& [attribute, target] : feature.links) {
                const auto written = stored.written.find(name);
                const auto link = written == stored.written.end() ? nullptr : &written->second.links;
                const std::string held = link && link->contains(attribute) ? link->at(attribute).file : target.file;
                target.file = Leads(files, file, stored.savedAt, held);
                // One that holds the name that its target had while new holds it still, and looks for it afresh.
                if (link && link->contains(attribute))
                    target.firstName = link->at(attribute).firstName;
            }
        }
    }
    m_files = std::move(files);
    Start();
}

void Session::Damage(int fileChoice, int offset)
{
    std::vector<std::string> closed;
    for (const auto& [path, stored] : m_files) {
        if (std::ranges::none_of(m_live, [&](const auto& held) { return held.second.file == path; }))
            closed.push_back(path);
    }
    if (closed.empty())
        return;
    const std::string file = closed[static_cast<std::size_t>(fileChoice) % closed.size()];
    const std::string path = m_folder.Path(file);
    std::string bytes = ReadFile(path);
    constexpr std::size_t kHeader = 512;
    if (bytes.size() <= kHeader)
        return;
    Did("damage");
    bytes[kHeader + static_cast<std::size_t>(offset) % (bytes.size() - kHeader)] ^= 0x5A;
    std::ofstream(DamagedFiles(), std::ios::app) << path << '\n';
    m_folder.WriteFile(file, bytes);
    ++m_files.at(file).damaged;

    const std::set<QORDocument*> before = DocumentsInSession();
    QORDocument* document = nullptr;
    Before();
    const HRESULT result = QORDocumentServices::Open(path.c_str(), document);
    After(result, "Open of the damaged " + file);
    if (FAILED(result)) {
        Expect(DocumentsInSession() == before, "a failed open of the damaged " + file + " left a document in session");
        return;
    }
    // What opens holds all that the file held, or tells what it could not read: the container is then refused.
    const std::string step = "the damaged " + file;
    if (!FeatureContainer::Of(*document)) {
        Expect(!Reported().empty(), step + " opened with a container that could not be read, and no word");
        Require(QORDocumentServices::Remove(*document), "Remove");
        RemovedInTheCommand();
        return;
    }
    const std::string differs = Differences(*document, m_files.at(file).features);
    if (!differs.empty() && ReadsOtherwiseWithNoWord(*document, m_files.at(file).features, m_files.at(file).damaged)) {
        Did("damage read otherwise with no word");
        Require(QORDocumentServices::Remove(*document), "Remove");
        RemovedInTheCommand();
        return;
    }
    Expect(differs.empty(), step + " opened, but " + differs);
    // While damage may still lead a link astray, one that cannot be checked here (its target is not in session)
    // may be: the document goes, so that nothing of it is saved again.
    if (IsStillWrong(StillWrong::DamageLeadsALinkAstray)) {
        Require(QORDocumentServices::Remove(*document), "Remove");
        RemovedInTheCommand();
        return;
    }
    std::vector<std::pair<std::string, std::string>> lost;
    const std::string astray = LinksAstray(*document, file, lost);
    Expect(astray.empty(), step + " opened, but " + astray);
    const int key = m_nextKey++;
    Load(key, document, file);
    for (const auto& [name, attribute] : lost)
        m_live.at(key).features.at(name).links.at(attribute) = Target{};  // leads nowhere
}

std::string Session::LinksAstray(QORDocument& document, const std::string& file,
                                 std::vector<std::pair<std::string, std::string>>& lost) const
{
    const bool told = ToldThatItNamesNoTarget();
    for (const auto& [name, feature] : m_files.at(file).features) {
        for (const auto& [attribute, target] : feature.links) {
            if (told && NamesNoTarget(*FeatureOf(document, name), attribute)) {
                lost.emplace_back(name, attribute);
                continue;
            }
            const auto reached = m_live.find(NamedInSession(target, m_live, file));
            if (reached == m_live.end())
                continue;  // following would open it
            QORBaseUnknown_var object;
            // A link that cannot be followed reaches nothing, which the check expects.
            static_cast<void>(FeatureOf(document, name)->FollowLink(attribute.c_str(), object));
            const bool exists = reached->second.features.contains(target.feature);
            if (QORSysDynamicCast<Feature>(object.Get())
                != (exists ? FeatureOf(*reached->second.document, target.feature) : nullptr))
                return attribute + " of " + name + " leads elsewhere than to " + target.feature;
        }
    }
    return {};
}

void Session::Check(const std::string& step)
{
    ++g_steps;
    Tell("s\n");
    std::set<QORDocument*> expected;
    for (const auto& [key, live] : m_live)
        expected.insert(live.document);
    Expect(DocumentsInSession() == expected, step + ": the documents in session are others than the model's");

    for (const auto& [key, live] : m_live) {
        const std::string where = " of document " + std::to_string(key);
        FeatureContainer* features = FeatureContainer::Of(*live.document);
        Expect(features != nullptr, step + ": no features" + where);
        Expect(features->GetFeatures().size() == live.features.size(),
               step + ": " + std::to_string(features->GetFeatures().size()) + " features" + where + " in place of "
                   + std::to_string(live.features.size()));
        for (const auto& [name, state] : live.features) {
            const Feature* feature = features->FindFeature(name.c_str());
            Expect(feature != nullptr, step + ": " + name + where + " is missing");
            Expect(feature->GetValue() == state.value, step + ": " + name + where + " holds "
                                                           + std::to_string(feature->GetValue()) + " in place of "
                                                           + std::to_string(state.value));
            for (const char* attribute : kAttributes) {
                const auto link = state.links.find(attribute);
                if (link == state.links.end()) {
                    Expect(feature->GetLink(attribute) == nullptr,
                           step + ": " + name + where + " has a link " + attribute);
                    continue;
                }
                const Target& target = link->second;
                const Live* reached = Find(target.document);
                if (!reached)
                    continue;  // following would open it
                const bool exists = reached->features.contains(target.feature);
                QORBaseUnknown_var object;
                // A link that cannot be followed reaches nothing, which the check expects.
                static_cast<void>(feature->FollowLink(attribute, object));
                const Feature* found = QORSysDynamicCast<Feature>(object.Get());
                Expect(found == (exists ? FeatureOf(*reached->document, target.feature) : nullptr),
                       step + ": " + attribute + " of " + name + where + " reaches "
                           + (found ? found->GetOwner().GetDocument()->StorageName().ToStdString() : "nothing")
                           + " for " + target.feature);
            }
        }
    }
    CheckFiles(step);
}

void Session::CheckFiles(const std::string& step) const
{
    std::set<std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(m_folder.Path())) {
        if (!entry.is_directory())
            files.insert(Relative(entry.path().string()));
    }
    std::set<std::string> expected;
    for (const auto& [file, stored] : m_files)
        expected.insert(file);
    for (const std::string& file : files)
        Expect(expected.contains(file), step + ": a file that no save wrote: " + file);
    for (const std::string& file : expected)
        Expect(files.contains(file), step + ": a saved file is missing: " + file);
}

void Session::CheckStoredFile(const std::string& file)
{
    QORDocument* document = nullptr;
    const std::string path = m_folder.Path(file);
    Before();
    const HRESULT result = QORDocumentServices::Open(path.c_str(), document);
    After(result, "Open of " + file);
    const bool damaged = m_files.at(file).damaged;
    if (damaged && (FAILED(result) || !FeatureContainer::Of(*document)))
        return;  // it said what it could not read
    if (damaged && ReadsOtherwiseWithNoWord(*document, m_files.at(file).features, m_files.at(file).damaged))
        return;
    Expect(SUCCEEDED(result), "Open of " + file + " answered " + Hex(result));
    const StoredFeatures& stored = m_files.at(file).features;
    const std::string differs = Differences(*document, stored);
    Expect(differs.empty(), file + " reads back other than it was saved: " + differs);
    FeatureContainer* features = FeatureContainer::Of(*document);
    // The links whose file is nowhere go first, while nothing of the name of that file is in session: a follow of one
    // would find such a document, which a follow of another link may open.
    for (const bool nowhere : {true, false}) {
        for (const auto& [name, feature] : stored) {
            const Feature* read = features->FindFeature(name.c_str());
            for (const auto& [attribute, target] : feature.links) {
                const auto named = m_files.find(target.file);
                if (nowhere != (!target.file.empty() && named == m_files.end()))
                    continue;
                const bool intoDamage = MayMeetDamage(m_files, target.file, target.identity);
                if ((damaged || intoDamage) && IsStillWrong(StillWrong::DamageLeadsALinkAstray))
                    continue;
                const std::string step = file + ": " + attribute + " of " + name;
                Before();
                QORBaseUnknown_var object;
                const HRESULT followed = read->FollowLink(attribute.c_str(), object);
                if (damaged && !object && ToldThatItNamesNoTarget())
                    continue;
                if (!IsStillWrong(StillWrong::SilentFailureOfAFollow))
                    After(followed, step);
                const Feature* reached = QORSysDynamicCast<Feature>(object.Get());
                const bool leads = named != m_files.end() && named->second.identity == target.identity
                                   && named->second.features.contains(target.feature);
                // A link to a document that had no file when it was saved may find a file of that document since.
                Expect(reached != nullptr || !leads || intoDamage, step + " leads nowhere");
                if (!reached)
                    continue;
                const std::string reachedFile =
                    Relative(reached->GetOwner().GetDocument()->StorageName().ToStdString());
                Expect(leads || target.file.empty(), step + " leads somewhere: to " + reachedFile);
                const auto found = m_files.find(reachedFile);
                Expect(found != m_files.end() && found->second.identity == target.identity
                           && (target.file.empty() || reachedFile == target.file),
                       step + " leads to " + reachedFile + ", which is no file of its target");
                const auto value = found->second.features.find(target.feature);
                Expect(value != found->second.features.end() && reached->GetValue() == value->second.value,
                       step + " leads to another value than " + reachedFile + " holds");
            }
        }
    }
}

void Session::Finish()
{
    // Each file in a session of its own, where nothing but what it leads to is open.
    for (const auto& [file, stored] : m_files) {
        End();
        Start();
        CheckStoredFile(file);
    }
    End();
    CheckFiles("after the last session");
}

std::string DamagedFiles()
{
    return (fs::temp_directory_path() / "trial-damaged").string();
}

void Replay(const Steps& steps, std::set<StillWrong> shown)
{
    Outline outline;
    Session session(std::move(shown));
    for (const StepPtr& step : steps) {
        step->checkPreconditions(outline);
        step->run(outline, session);
        step->apply(outline);
    }
    session.Finish();
}

namespace {

/// Whether each step finds what it needs, as the steps before it leave the sequence.
bool Valid(const Steps& steps)
{
    Outline outline;
    for (const StepPtr& step : steps) {
        try {
            step->checkPreconditions(outline);
        } catch (const rc::detail::CaseResult&) {
            return false;
        }
        step->apply(outline);
    }
    return true;
}

Outcome RunHere(const Steps& steps, const std::set<StillWrong>& held)
{
    Outcome outcome;
    try {
        Outline outline;
        Session session(held);
        for (const StepPtr& step : steps) {
            ++outcome.began;
            Tell("b\n");
            step->checkPreconditions(outline);
            step->run(outline, session);
            step->apply(outline);
        }
        session.Finish();
    } catch (const std::exception& error) {
        outcome.kind = Outcome::Kind::Failed;
        outcome.message = error.what();
    } catch (const rc::detail::CaseResult& result) {
        outcome.kind = Outcome::Kind::Failed;
        outcome.message = "a step found the sequence unfit for it: " + result.description;
    }
    return outcome;
}

/// The lines of what a crashed process wrote that tell why it ended; the last few lines when none does.
std::string CauseOfTheCrash(const std::string& output)
{
    constexpr const char* kCauses[] = {"AssertionFailed", "Sanitizer", "runtime error", "terminate called",
                                       "this step of the trial hangs"};
    std::vector<std::string> lines;
    std::string causes;
    std::istringstream text(output);
    for (std::string line; std::getline(text, line);) {
        if (line.empty())
            continue;
        lines.push_back(line);
        if (std::ranges::any_of(kCauses, [&](const char* cause) { return line.find(cause) != std::string::npos; }))
            causes += line + '\n';
    }
    if (!causes.empty())
        return causes;
    const std::size_t shown = std::min<std::size_t>(lines.size(), 5);
    for (std::size_t i = lines.size() - shown; i < lines.size(); ++i)
        causes += lines[i] + '\n';
    return causes;
}

/// Folds what a child told into this process's counts and gives the outcome that it told, if it told one.
std::optional<Outcome> Heard(const std::string& told, std::size_t& began)
{
    std::optional<Outcome> outcome;
    for (std::size_t at = 0; at < told.size();) {
        const std::size_t end = told.find('\n', at);
        if (end == std::string::npos)
            break;  // a line cut short by a crash
        const std::string line = told.substr(at, end - at);
        at = end + 1;
        if (line == "q")
            ++g_sequences;
        else if (line == "s")
            ++g_steps;
        else if (line == "b")
            ++began;
        else if (line.starts_with("d "))
            ++g_done[line.substr(2)];
        else if (line.starts_with("o ")) {
            std::istringstream fields(line.substr(2));
            int kind = 0;
            std::size_t size = 0;
            fields >> kind >> size;
            if (told.size() - at < size)
                break;
            outcome = Outcome{static_cast<Outcome::Kind>(kind), told.substr(at, size), 0};
            at += size;
        }
    }
    return outcome;
}

/// In the child, the leak check that the end of the process would make, where the leak sanitizer is linked in.
extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));

Outcome RunInAChild(const Steps& steps, const std::set<StillWrong>& held)
{
    int ends[2];
    if (pipe(ends) != 0)
        throw std::runtime_error("no pipe for a child of the trial");
    std::FILE* output = std::tmpfile();
    if (!output)
        throw std::runtime_error("no file for the output of a child of the trial");
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("no child process for the trial");
    if (child == 0) {
        close(ends[0]);
        g_report = ends[1];
        dup2(fileno(output), STDERR_FILENO);
        Outcome outcome = RunHere(steps, held);
        if (outcome.kind == Outcome::Kind::Passed && __lsan_do_recoverable_leak_check
            && __lsan_do_recoverable_leak_check() != 0)
            outcome = {Outcome::Kind::Failed, "the sequence leaked memory", steps.size()};
        Tell("o " + std::to_string(static_cast<int>(outcome.kind)) + ' ' + std::to_string(outcome.message.size()) + '\n'
             + outcome.message);
        std::fflush(nullptr);
        _exit(EXIT_SUCCESS);
    }
    close(ends[1]);
    std::string told;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(ends[0], buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        told.append(buffer, static_cast<std::size_t>(got));
    }
    close(ends[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    // What the child wrote goes on to this process's output, as it would have without the child.
    std::string written;
    std::rewind(output);
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof(buffer), output)) > 0;)
        written.append(buffer, got);
    std::fclose(output);
    std::cerr << written << std::flush;

    std::size_t began = 0;
    std::optional<Outcome> outcome = Heard(told, began);
    if (outcome && WIFEXITED(status) && WEXITSTATUS(status) == EXIT_SUCCESS) {
        outcome->began = began;
        return *outcome;
    }
    std::string how = WIFSIGNALED(status)
                          ? "the sequence crashed with signal " + std::to_string(WTERMSIG(status)) + " ("
                                + strsignal(WTERMSIG(status)) + ")"
                          : "the sequence ended its process with status " + std::to_string(WEXITSTATUS(status));
    return {Outcome::Kind::Crashed, how + '\n' + CauseOfTheCrash(written), began};
}

/// A line with the steps, names, paths and numbers that it quotes left out; the codes of results stay.
std::string Masked(const std::string& line)
{
    static const std::regex steps(R"(Do<(\w+)>\([^)]*\),?)"), quoted(R"("[^"]*")"), paths(R"([^\s"]*/[^\s"]*)");
    std::string text = std::regex_replace(line, steps, "Do<$1>");
    text = std::regex_replace(text, quoted, "\"\"");
    text = std::regex_replace(text, paths, "/");
    std::string masked;
    for (std::size_t at = 0; at < text.size();) {
        const auto isWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
        if (!isWord(text[at])) {
            masked += text[at++];
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && isWord(text[end]))
            ++end;
        const std::string word = text.substr(at, end - at);
        const bool result = word.size() == 10 && word.starts_with("0x");
        masked +=
            std::ranges::any_of(word, [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) && !result
                ? "#"
                : word;
        at = end;
    }
    return masked;
}

}  // namespace

Outcome RunSequence(const Steps& steps, bool inAChild, const std::set<StillWrong>& held)
{
    return inAChild ? RunInAChild(steps, held) : RunHere(steps, held);
}

std::string Signature(const Outcome& outcome)
{
    std::istringstream lines(outcome.message);
    std::string first;
    std::getline(lines, first);
    std::string signature = std::to_string(static_cast<int>(outcome.kind)) + ' ' + Masked(first);
    static const std::regex sentence(R"(\bERR_\w+)");
    for (std::string line; std::getline(lines, line);) {
        if (outcome.kind == Outcome::Kind::Crashed) {
            signature += '\n' + Masked(line);
            continue;
        }
        for (auto found = std::sregex_iterator(line.begin(), line.end(), sentence); found != std::sregex_iterator();
             ++found)
            signature += ' ' + found->str();
    }
    return signature;
}

Shrunk Shrink(const Steps& steps, const Outcome& failure, std::chrono::steady_clock::time_point deadline, bool inAChild,
              const std::set<StillWrong>& held)
{
    const std::string signature = Signature(failure);
    Shrunk shrunk{steps, failure, 0, false};
    bool late = false;
    // Keeps the candidate when it is fit to run and fails as the sequence did.
    const auto keeps = [&](const Steps& candidate) {
        if (late || std::chrono::steady_clock::now() >= deadline) {
            late = true;
            return false;
        }
        if (candidate.size() >= shrunk.steps.size() || !Valid(candidate))
            return false;
        ++shrunk.runs;
        Outcome outcome = RunSequence(candidate, inAChild, held);
        if (outcome.kind == Outcome::Kind::Passed || Signature(outcome) != signature)
            return false;
        shrunk.steps = candidate;
        shrunk.outcome = std::move(outcome);
        return true;
    };
    const auto without = [&](std::size_t from, std::size_t to) {
        Steps candidate(shrunk.steps.begin(), shrunk.steps.begin() + static_cast<std::ptrdiff_t>(from));
        candidate.insert(candidate.end(), shrunk.steps.begin() + static_cast<std::ptrdiff_t>(to), shrunk.steps.end());
        return candidate;
    };
    for (bool progress = true; progress && !late;) {
        progress = false;
        // The steps after the one that failed never ran.
        if (shrunk.outcome.began > 0 && shrunk.outcome.began < shrunk.steps.size())
            progress |= keeps(without(shrunk.outcome.began, shrunk.steps.size()));
        // Each session as a whole, the last first: what an earlier one saved may be what a later one needs.
        std::vector<std::size_t> starts{0};
        for (std::size_t i = 0; i < shrunk.steps.size(); ++i) {
            if (dynamic_cast<const NewSession*>(shrunk.steps[i].get())
                || dynamic_cast<const MoveFolder*>(shrunk.steps[i].get()))
                starts.push_back(i);
        }
        starts.push_back(shrunk.steps.size());
        for (std::size_t i = starts.size() - 1; i-- > 0;) {
            if (starts[i] < starts[i + 1] && starts[i + 1] <= shrunk.steps.size())
                progress |= keeps(without(starts[i], starts[i + 1]));
        }
        // Runs of steps, of halving length; a run that can go leaves the next one at its place.
        for (std::size_t length = shrunk.steps.size() / 2; length >= 1 && !late; length /= 2) {
            for (std::size_t from = 0; from < shrunk.steps.size() && !late;) {
                if (keeps(without(from, std::min(from + length, shrunk.steps.size()))))
                    progress = true;
                else
                    from += length;
            }
        }
    }
    shrunk.complete = !late;
    return shrunk;
}

namespace {

int Choice()
{
    return *rc::gen::inRange(0, 16);
}

int Value()
{
    return *rc::gen::inRange(0, 1000);
}

std::string Text(const Step& step)
{
    std::ostringstream text;
    step.show(text);
    return text.str();
}

/// The step that runs, for the alarm to print: a step that hangs ends the process, naming it.
char g_running[512];
std::size_t g_runningSize = 0;
constexpr unsigned kLongestStep = 120;  // seconds, under the sanitizers on a busy machine

void Hung(int)
{
    constexpr char kText[] = "\nthis step of the trial hangs: ";
    [[maybe_unused]] const auto written = write(STDERR_FILENO, kText, sizeof(kText) - 1)
                                          + write(STDERR_FILENO, g_running, g_runningSize)
                                          + write(STDERR_FILENO, "\n", 1);
    _exit(EXIT_FAILURE);
}

/// Runs the operation of a step, then holds the library against the model.
template <class Operation>
void Checked(const Step& step, Session& session, Operation operation)
{
    const std::string text = Text(step);
    g_runningSize = text.copy(g_running, sizeof(g_running));
    std::signal(SIGALRM, Hung);
    alarm(kLongestStep);
    const ScopeExit disarm([] { alarm(0); });
    operation();
    session.Check(text);
}

}  // namespace

OnADocument::OnADocument(const Outline&)
    : document(Choice())
{
}

NewDocument::NewDocument(const Outline&)
    : type(*rc::gen::element<std::string>("QORPart", "QORProduct"))
    , value(Value())
{
}

void NewDocument::run(const Outline&, Session& session) const
{
    Checked(*this, session, [&] { session.NewDocument(type, value); });
}

AddFeature::AddFeature(const Outline& outline)
    : OnADocument(outline)
    , value(Value())
{
}

void AddFeature::run(const Outline&, Session& session) const
{
    Checked(*this, session, [&] { session.AddFeature(document, value); });
}

SetValue::SetValue(const Outline& outline)
    : OnADocument(outline)
    , feature(Choice())
    , value(Value())
{
}

void SetValue::run(const Outline&, Session& session) const
{
    Checked(*this, session, [&] { session.SetValue(document, feature, value); });
}

SetLink::SetLink(const Outline& outline)
    : OnADocument(outline)
    , feature(Choice())
    , attribute(*rc::gen::inRange(0, static_cast<int>(std::size(kAttributes))))
    , target(Choice())
    , targetFeature(Choice())
{
}

void SetLink::run(const Outline&, Session& session) const
{
    Checked(*this, session, [&] { session.SetLink(document, feature, kAttributes[attribute], target, targetFeature); });
}

Follow::Follow(const Outline& outline)
    : OnADocument(outline)
    , feature(Choice())
    , link(Choice())
{
}

void Follow::run(const Outline&, Session& session) const
{
    Checked(*this, session, [&] { session.Follow(document, feature, link); });
}

void Begin::run(const Outline&, Session& session) const
{
    Checked(*this, session, [&] { session.Begin(); });
}

void Undo::run(const Outline&, Session& session) const
{
    Checked(*this, session, [&] { session.Undo(); });
}

void Redo::run(const Outline&, Session& session) const
{
    Checked(*this, session, [&] { session.Redo(); });
}

void Save::run(const Outline&, Session& session) const
{
    Checked(*this, session, [&] { session.Save(document); });
}

SaveAs::SaveAs(const Outline& outline)
    : OnADocument(outline)
    , where(*rc::gen::element(Session::Where::NewName, Session::Where::OtherFolder, Session::Where::ClosedDocumentsFile,
                              Session::Where::OwnFile, Session::Where::NewNameWithAll))
    , file(Choice())
{
}

void SaveAs::run(const Outline&, Session& session) const
{
    Checked(*this, session, [&] { session.SaveAs(document, where, file); });
}

void SaveAll::run(const Outline&, Session& session) const
{
    Checked(*this, session, [&] { session.SaveAll(document); });
}

void Remove::run(const Outline&, Session& session) const
{
    Checked(*this, session, [&] { session.Remove(document); });
}

void NewSession::run(const Outline&, Session& session) const
{
    Checked(*this, session, [&] { session.NewSession(); });
}

OpenAlone::OpenAlone(const Outline&)
    : file(Choice())
{
}

void OpenAlone::run(const Outline&, Session& session) const
{
    Checked(*this, session, [&] { session.OpenAlone(file, false); });
}

OpenReadOnly::OpenReadOnly(const Outline&)
    : file(Choice())
{
}

void OpenReadOnly::run(const Outline&, Session& session) const
{
    Checked(*this, session, [&] { session.OpenAlone(file, true); });
}

MoveFolder::MoveFolder(const Outline&)
    : folder(Choice())
    , into(Choice())
{
}

void MoveFolder::run(const Outline&, Session& session) const
{
    Checked(*this, session, [&] { session.MoveFolder(folder, into); });
}

Damage::Damage(const Outline&)
    : file(Choice())
    , offset(*rc::gen::inRange(0, 1 << 20))
{
}

void Damage::run(const Outline&, Session& session) const
{
    Checked(*this, session, [&] { session.Damage(file, offset); });
}

namespace {

template <class S>
std::pair<std::uint32_t, rc::Gen<StepPtr>> Weighted(std::uint32_t weight, const Outline& outline)
{
    return {weight, rc::state::gen::execOneOfWithArgs<S>()(outline)};
}

}  // namespace

rc::Gen<StepPtr> NextStep(const Outline& outline)
{
    return rc::gen::weightedOneOf<StepPtr>({
        Weighted<NewDocument>(7, outline),
        Weighted<AddFeature>(5, outline),
        Weighted<SetValue>(12, outline),
        Weighted<SetLink>(12, outline),
        Weighted<Follow>(6, outline),
        Weighted<Begin>(10, outline),
        Weighted<Undo>(7, outline),
        Weighted<Redo>(4, outline),
        Weighted<Save>(6, outline),
        Weighted<SaveAs>(7, outline),
        Weighted<SaveAll>(4, outline),
        Weighted<Remove>(3, outline),
        Weighted<NewSession>(2, outline),
        Weighted<OpenAlone>(5, outline),
        Weighted<OpenReadOnly>(2, outline),
        Weighted<MoveFolder>(1, outline),
        Weighted<Damage>(1, outline),
    });
}

}  // namespace varnholt::test::trial
