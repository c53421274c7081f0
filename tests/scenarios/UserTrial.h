#pragma once

// A trial of whole workflows: RapidCheck generates sequences of the operations that an application calls through the
// host and the document services, the library runs them, and after each step a small model of what the user should
// see is held against what the library shows. A failing sequence is shrunk and printed as the steps of a replay.

#include "support/platform/TemporaryFolder.h"
#include "varnholt/host/modeler/History.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <rapidcheck.h>
#include <rapidcheck/state.h>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

class QORDocument;

namespace varnholt::test::trial {

/// The behaviours of the library that are known to be wrong still. While one is listed here, the trial stays clear of
/// the sequences that show it; each entry goes once its mend lands.
enum class StillWrong {
    /// A link that cannot be followed, since its target has no file, leaves the reporter empty.
    SilentFailureOfAFollow,
    /// A damaged file can open with all its features and a link led astray, and no word.
    DamageLeadsALinkAstray,
    /// A save of all that meets a changed read-only document writes others before it refuses, or answers success
    /// and leaves that document unsaved.
    SaveAllPastAChangedReadOnlyDocument,
    /// A save under a new name with all seeks again the links that found their documents nowhere only once the saved
    /// document took its new name: a link of a document that it reaches, which would find the saved document by the
    /// name of its file, then finds nothing and is left leading nowhere.
    SaveAsWithAllSeeksPastTheNewName,
    /// A save of all leaves unwritten a changed new document that a link of a file names by the name that the document
    /// has in session, when the document lacks the linked features and a file of that name, of another document, is
    /// in the trial's folders.
    SaveAllPastANewDocumentLackingItsTargetsBesideAFileOfItsName,
    /// A follow of a link whose own file is there reaches, in place of opening that file, a document in session of the
    /// file's name and identity in another folder, which no link reached, once an undo or a redo took back or gave back
    /// a feature that a command added to that document.
    FollowIntoAFileOfANameAndIdentityInSessionWhoseFeatureWasPlayedBack,
    /// A link into a new document whose bare name a link of the same document holds, saved while another target was
    /// new under that name, takes that link along when the new document takes a file: it then leads nowhere.
    ALinkIntoANewDocumentTakesAlongALinkOfItsBareNameSavedWhileAnotherTargetWasNew,
};
inline constexpr StillWrong kStillWrong[] = {
    StillWrong::DamageLeadsALinkAstray,
    StillWrong::FollowIntoAFileOfANameAndIdentityInSessionWhoseFeatureWasPlayedBack,
    StillWrong::ALinkIntoANewDocumentTakesAlongALinkOfItsBareNameSavedWhileAnotherTargetWasNew,
};
/// The names of the behaviours, by which TRIAL_HOLD (a list separated by commas, or "all") makes the trial hold
/// listed behaviours all the same: to see whether an entry can go.
inline constexpr std::pair<StillWrong, const char*> kBehaviourNames[] = {
    {StillWrong::SilentFailureOfAFollow, "SilentFailureOfAFollow"},
    {StillWrong::DamageLeadsALinkAstray, "DamageLeadsALinkAstray"},
    {StillWrong::SaveAllPastAChangedReadOnlyDocument, "SaveAllPastAChangedReadOnlyDocument"},
    {StillWrong::SaveAsWithAllSeeksPastTheNewName, "SaveAsWithAllSeeksPastTheNewName"},
    {StillWrong::SaveAllPastANewDocumentLackingItsTargetsBesideAFileOfItsName,
     "SaveAllPastANewDocumentLackingItsTargetsBesideAFileOfItsName"},
    {StillWrong::FollowIntoAFileOfANameAndIdentityInSessionWhoseFeatureWasPlayedBack,
     "FollowIntoAFileOfANameAndIdentityInSessionWhoseFeatureWasPlayedBack"},
    {StillWrong::ALinkIntoANewDocumentTakesAlongALinkOfItsBareNameSavedWhileAnotherTargetWasNew,
     "ALinkIntoANewDocumentTakesAlongALinkOfItsBareNameSavedWhileAnotherTargetWasNew"},
};
/// Those that TRIAL_HOLD names.
std::set<StillWrong> HeldByTheEnvironment();

constexpr bool IsListed(StillWrong behaviour)
{
    for (const StillWrong listed : kStillWrong) {
        if (listed == behaviour)
            return true;
    }
    return false;
}

/// A feature of a document: by its key in session, or, while the document is not in session, by the file that holds
/// it (empty for a document that was never saved) and the document's identity, which its files keep.
struct Target {
    static constexpr int kNotInSession = -1;
    int document = kNotInSession;
    std::string file;
    int identity = 0;
    std::string feature;
    /// A follow bound it, in session, to a document of the target's identity under the name that it holds: the file
    /// of that name in another folder, or, for a link saved while its target was new, the file that the target took
    /// under that name since. What the pointing file holds stays `file`, which leads there.
    bool namesake = false;
    /// For a link saved while its target was new, the name that the target had then, which the pointing file holds.
    std::string firstName;
    /// While the target is out of session and `file` is the file that the link found beside the place that its
    /// document took, the path that the link holds still, which a save writes and from which a follow looks again once
    /// the document took another place; empty when the link holds `file`.
    std::string held;
    /// A link that only the history held, through a part of the link table that no link of its document used any more,
    /// when the document of its file came into session: it leads to that document while the document keeps the file,
    /// and follows it into another name only while a link of the pointing document, or of its file, goes there.
    bool awaited = false;
    /// For a link of a document that may not be written, whose target in session had a file and took another name
    /// since: that file, which the pointing file goes on naming, though a follow in session leads to the renamed
    /// document. The pointing document stays as its file holds it.
    std::string formerFile;
    bool operator==(const Target&) const = default;
};

/// Where a stored link leads: the file of the target when its document was saved (empty when it had none), and the
/// target document's identity.
struct StoredTarget {
    std::string file;
    int identity = 0;
    std::string feature;
    std::string firstName;  // as a Target's
    bool operator==(const StoredTarget&) const = default;
};

struct FeatureState {
    double value = 0;
    std::map<std::string, Target> links;  // by attribute
};
struct StoredFeature {
    double value = 0;
    std::map<std::string, StoredTarget> links;
    bool operator==(const StoredFeature&) const = default;
};
using StoredFeatures = std::map<std::string, StoredFeature>;

/// A document in session as the user sees it.
struct Live {
    QORDocument* document = nullptr;
    std::string type;
    std::string file;  // relative to the trial's folder; empty while the document is new
    int identity = 0;
    std::map<std::string, FeatureState> features;
    bool readOnly = false;
    /// Made new in this session: a link saved while the document had no file names it by a name that only this
    /// session knows, whatever file the document took since.
    bool made = false;
    /// A change, an undo or a redo touched it since it came into session, or a document that it points at took another
    /// name: it may count as changed though it holds what its file holds (a value set to the one it had, a link set
    /// back, a pointed document saved back onto its former file).
    bool touched = false;
    /// Where its file was last written before it came into session, when that is another place than the file's: once
    /// a save in this session writes the file (`written`), the documents that it points at take it for the one of that
    /// place, as a link of theirs that an undo or a redo gives back, whose own file is gone, finds it.
    std::string formerPlace;
    bool written = false;
    /// An undo or a redo took back or gave back a feature that a command added to it.
    bool featurePlayedBack = false;
    /// For a document that may not be written, the file that a link of its file led to as it came into session, by
    /// feature and attribute, where a save since made a file at a path that the link seeks first: the document keeps
    /// what it found, and stays as its file held it then.
    std::map<std::string, std::map<std::string, std::string>> foundAtOpen;
};

/// A file in the trial's folder as its last save wrote it.
struct File {
    std::string type;
    int identity = 0;
    StoredFeatures features;  // the links lead to the files that hold their targets now
    int damaged = 0;          // the octets that damage changed since its last save
    /// Where its last save wrote it, and the links as they were written then: a link holds the path of its target and,
    /// through the path of the file, the way to it from there, which moves of folders since do not change.
    std::string savedAt;
    StoredFeatures written;
};

/// One change that an undo takes back: a value, a link (an attribute) or a new feature.
struct Change {
    int document = 0;
    std::string feature;
    enum class Kind { Value, Link, NewFeature } kind = Kind::Value;
    std::string attribute;
    double before = 0, after = 0;
    std::optional<Target> linkBefore, linkAfter;
    /// The key that the next document to come into session was to take when the change was made.
    int nextKey = 0;
};

/// The commands of the application's history as the user sees them.
struct HistoryModel {
    std::vector<std::vector<Change>> commands;
    std::size_t done = 0;
    bool begun = false;       // a command takes the changes
    bool refusing = false;    // after an undo or a redo, until the next Begin
    bool unplayable = false;  // a command removed a document: undo and redo fail until the next Begin
};

/// What RapidCheck knows of a sequence as it draws and shrinks it: how many documents it made. A step names a document
/// by its place among those in session, so that it stays meaningful when the shrinking drops the steps before it; what
/// the user should see is kept with the session, since some answers (a locked document's refusal to go, the name that
/// a save gives a new document) are the library's to give.
struct Outline {
    int documents = 0;
};

class Session;
using Step = rc::state::Command<Outline, Session>;
using StepPtr = std::shared_ptr<const Step>;
using Steps = rc::state::Commands<Step>;

/// The library's session, a folder for its files and the model of what the user should see.
class Session {
public:
    /// The session stays clear of the behaviours in kStillWrong but those it is asked to hold.
    explicit Session(std::set<StillWrong> held = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    /// Ends the session, then opens every file alone in a new one and follows each of its links; ends that too.
    void Finish();

    // The operations, each one step of the user. A document, a feature or a link is chosen by its place, counted
    // round, among those in session; a step that finds none does nothing.
    void NewDocument(const std::string& type, double value);
    void AddFeature(int document, double value);
    void SetValue(int document, int feature, double value);
    void SetLink(int document, int feature, const std::string& attribute, int target, int targetFeature);
    void Follow(int document, int feature, int link);
    void Begin();
    void Undo();
    void Redo();
    void Save(int document);
    /// NewNameWithAll saves, under a new name, the document with all that it points at.
    enum class Where { NewName, OtherFolder, ClosedDocumentsFile, OwnFile, NewNameWithAll };
    void SaveAs(int document, Where where, int file);
    void SaveAll(int document);
    void Remove(int document);
    void NewSession();
    void OpenAlone(int file, bool readOnly);
    /// Ends the session, moves a folder of the trial's files, with all in it, into another folder or to a new name
    /// beside it, and starts a new session.
    void MoveFolder(int folder, int into);
    /// Changes one octet past the header of a file that no document in session holds, then opens it alone.
    void Damage(int file, int offset);

    /// The library shows what the model says; throws what differs.
    void Check(const std::string& step);

    /// How many sequences and steps ran in the process.
    static std::string Counts();

private:
    void Start();
    void End();
    bool IsStillWrong(StillWrong behaviour) const { return IsListed(behaviour) && !m_held.contains(behaviour); }
    static void Held(QORDocument* document);
    Live* Find(int key);
    /// The key of the document at that place, counted round among those in session (and not `except`); 0 for none.
    int Pick(int document, int except = 0) const;
    std::string NewFeatureName() { return "f" + std::to_string(m_nextFeature++); }
    /// The name of one of the document's features, chosen by `choice`; empty when it has none.
    std::string PickFeature(const Live& live, int choice) const;
    /// What the document's file holds once it is up to date; `writing`: what a save that writes it writes.
    StoredFeatures Stored(const Live& live, bool writing = false) const;
    bool IsUpToDate(const Live& live) const;
    /// The features of the file of a document that may not be written, with the links that it found as it came into
    /// session leading there still.
    static StoredFeatures AsFoundAtOpen(const Live& live, StoredFeatures features);
    /// Whether the read-only document, though it holds what its file holds, may count as changed for the library.
    bool MayCountAsChanged(int key) const;
    /// How the links of a document opened from the file lead other than the model says, for targets in session.
    /// `lost` gets the links, as feature and attribute, that lead nowhere and say that the file names no target.
    std::string LinksAstray(QORDocument& document, const std::string& file,
                            std::vector<std::pair<std::string, std::string>>& lost) const;
    std::string Relative(const std::string& path) const;
    void Load(int key, QORDocument* document, const std::string& file);
    void Record(Change change);
    /// A save with all that the document points at, under its own name or a new one.
    void SaveAllOf(int key, const std::string& newFile);
    void RemovedInTheCommand();
    /// An undo, or a redo when `forward`, checked against the model.
    void PlayBack(bool forward);
    /// The change, as an undo (or a redo when `forward`) plays it back; it keeps the link that it takes back as that
    /// leads then.
    void Revert(Change& change, bool forward);
    /// The documents in session that the links of the document lead to; `named` takes also those whose feature that a
    /// link names is not there (the link names the document all the same).
    std::set<int> PointedBy(int key, bool named = false) const;
    /// What a save with all reaches from the document, through the documents that links name.
    std::set<int> Reached(int key) const;
    /// A save with all from the document seeks again, as a follow would, the targets that the links of the documents
    /// that it reaches find nowhere: each such link whose file is nowhere leads to the document of that file's name
    /// and identity in another folder, where there is one, and takes the document's other links into that file along.
    void SeekNamesakesReachedBy(int key);
    std::set<int> PointingClosure(int key) const;
    /// When each file was last written.
    using WriteTimes = std::map<std::string, std::filesystem::file_time_type>;
    WriteTimes Times() const;
    /// The document's file now holds what it does. A save may leave the file of a document that has not changed as it
    /// was (the times before the save tell): it then keeps where it was saved and the links as they were written.
    void Written(int key, const WriteTimes* before = nullptr);
    /// A save made a file where there was none: a stored link that seeks its target's file there before the file that
    /// it found leads there now.
    void Appeared(const std::string& file);
    /// The links that wait for the document, which came into session or took a file, lead to it.
    void Arrived(int key);
    /// A link of the document now leads to `namesake`, a document of its target's file name and identity in another
    /// folder: the document's links, and those that its commands took out, into a file of that name and identity,
    /// which are not in session, lead there too. Counts each such link of the document as `operation`.
    void TakeAlongInto(int key, int namesake, const char* operation);
    /// The documents in session but `pointing` that a link whose target is out of session finds by the name of its file
    /// and its identity, in another folder, as its own file is nowhere: the first of them that came is the pointed one.
    std::vector<int> NamesakesOf(const Target& target, int pointing) const;
    /// Whether a link of the document leads to a document of its file's name in another folder, as the file does not
    /// say yet: the document then counts as changed, unless it may not be written.
    bool LeadsElsewhereThanItsFile(const Live& live) const;
    /// Whether a link of a document in session, or one that the history keeps, is bound into the document.
    bool IsLinkedInto(int key) const;
    /// Whether the library holds that link of the document bound into the document `into`, asked without opening
    /// anything.
    bool IsBoundInto(int key, const std::string& feature, const std::string& attribute, int into) const;
    /// Whether the file of the document holds that link of the feature, to that target.
    bool FileHolds(int key, const std::string& feature, const std::string& attribute, const Target& target) const;
    /// The document takes another name: those whose links lead to it become modified, so that their next save names
    /// it there, and stay so should it take its former name back.
    void Renamed(int key);
    /// Whether a link of the pointing document, or else of its file when asked, leads to the document in session.
    bool GoesInto(int pointing, int key, bool orItsFile) const;
    /// Clears the reporter before a call; After checks that a failure left a sentence there.
    void Before();
    void After(HRESULT result, const std::string& call);
    void CheckFiles(const std::string& step) const;
    void CheckStoredFile(const std::string& file);

    std::set<StillWrong> m_held;
    TemporaryFolder m_folder;
    std::optional<host::History> m_history;
    std::map<int, Live> m_live;
    std::map<std::string, File> m_files;
    HistoryModel m_commands;
    int m_nextKey = 1, m_nextFeature = 1, m_nextFile = 1, m_nextIdentity = 1;
    bool m_running = false;
};

/// How a step prints: as the line of a replay that makes it.
class StepText {
public:
    StepText(std::ostream& stream, const char* name)
        : m_stream(stream)
    {
        m_stream << "Do<" << name << ">(";
    }
    ~StepText() { m_stream << "),"; }
    StepText(const StepText&) = delete;
    StepText& operator=(const StepText&) = delete;

    template <class T>
    StepText& operator<<(const T& argument)
    {
        m_stream << (m_first ? "" : ", ");
        m_first = false;
        if constexpr (std::is_convertible_v<T, std::string>)
            m_stream << '"' << argument << '"';
        else if constexpr (std::is_same_v<T, Session::Where>)
            m_stream << "Session::Where::" << kWhereNames[static_cast<int>(argument)];
        else
            m_stream << argument;
        return *this;
    }

private:
    static constexpr const char* kWhereNames[] = {"NewName", "OtherFolder", "ClosedDocumentsFile", "OwnFile",
                                                  "NewNameWithAll"};
    std::ostream& m_stream;
    bool m_first = true;
};

/// A step on a document of the session, which a sequence has once it made one.
struct OnADocument : Step {
    explicit OnADocument(int document)
        : document(document)
    {
    }
    explicit OnADocument(const Outline& outline);
    void checkPreconditions(const Outline& outline) const override { RC_PRE(outline.documents > 0); }
    int document;
};

/// A new document with a first feature.
struct NewDocument final : Step {
    NewDocument(std::string type, int value)
        : type(std::move(type))
        , value(value)
    {
    }
    explicit NewDocument(const Outline& outline);
    void apply(Outline& outline) const override { ++outline.documents; }
    void run(const Outline&, Session& session) const override;
    void show(std::ostream& os) const override { StepText(os, "NewDocument") << type << value; }
    std::string type;
    int value;
};

struct AddFeature final : OnADocument {
    AddFeature(int document, int value)
        : OnADocument(document)
        , value(value)
    {
    }
    explicit AddFeature(const Outline& outline);
    void run(const Outline&, Session& session) const override;
    void show(std::ostream& os) const override { StepText(os, "AddFeature") << document << value; }
    int value;
};

struct SetValue final : OnADocument {
    SetValue(int document, int feature, int value)
        : OnADocument(document)
        , feature(feature)
        , value(value)
    {
    }
    explicit SetValue(const Outline& outline);
    void run(const Outline&, Session& session) const override;
    void show(std::ostream& os) const override { StepText(os, "SetValue") << document << feature << value; }
    int feature, value;
};

/// Points an attribute of a feature at a feature of another document.
struct SetLink final : OnADocument {
    SetLink(int document, int feature, int attribute, int target, int targetFeature)
        : OnADocument(document)
        , feature(feature)
        , attribute(attribute)
        , target(target)
        , targetFeature(targetFeature)
    {
    }
    explicit SetLink(const Outline& outline);
    void run(const Outline&, Session& session) const override;
    void show(std::ostream& os) const override
    {
        StepText(os, "SetLink") << document << feature << attribute << target << targetFeature;
    }
    int feature, attribute, target, targetFeature;
};

/// Follows a link of a document that has links, which opens the target's file when its document is not in session.
struct Follow final : OnADocument {
    Follow(int document, int feature, int link)
        : OnADocument(document)
        , feature(feature)
        , link(link)
    {
    }
    explicit Follow(const Outline& outline);
    void run(const Outline&, Session& session) const override;
    void show(std::ostream& os) const override { StepText(os, "Follow") << document << feature << link; }
    int feature, link;
};

struct Begin final : Step {
    Begin() = default;
    void run(const Outline&, Session& session) const override;
    void show(std::ostream& os) const override { StepText(os, "Begin"); }
};

struct Undo final : Step {
    Undo() = default;
    void run(const Outline&, Session& session) const override;
    void show(std::ostream& os) const override { StepText(os, "Undo"); }
};

struct Redo final : Step {
    Redo() = default;
    void run(const Outline&, Session& session) const override;
    void show(std::ostream& os) const override { StepText(os, "Redo"); }
};

/// A save of a document that has a file.
struct Save final : OnADocument {
    using OnADocument::OnADocument;
    void run(const Outline&, Session& session) const override;
    void show(std::ostream& os) const override { StepText(os, "Save") << document; }
};

/// A save under a name; `file` chooses the folder, or the closed document's file.
struct SaveAs final : OnADocument {
    SaveAs(int document, Session::Where where, int file)
        : OnADocument(document)
        , where(where)
        , file(file)
    {
    }
    explicit SaveAs(const Outline& outline);
    void run(const Outline&, Session& session) const override;
    void show(std::ostream& os) const override { StepText(os, "SaveAs") << document << where << file; }
    Session::Where where;
    int file;
};

/// A save of a document that has a file, with all that it points at.
struct SaveAll final : OnADocument {
    using OnADocument::OnADocument;
    void run(const Outline&, Session& session) const override;
    void show(std::ostream& os) const override { StepText(os, "SaveAll") << document; }
};

struct Remove final : OnADocument {
    using OnADocument::OnADocument;
    void run(const Outline&, Session& session) const override;
    void show(std::ostream& os) const override { StepText(os, "Remove") << document; }
};

/// Ends the session and starts another.
struct NewSession final : Step {
    NewSession() = default;
    void run(const Outline&, Session& session) const override;
    void show(std::ostream& os) const override { StepText(os, "NewSession"); }
};

struct MoveFolder final : Step {
    MoveFolder(int folder, int into)
        : folder(folder)
        , into(into)
    {
    }
    explicit MoveFolder(const Outline& outline);
    void run(const Outline&, Session& session) const override;
    void show(std::ostream& os) const override { StepText(os, "MoveFolder") << folder << into; }
    int folder, into;
};

struct Damage final : Step {
    Damage(int file, int offset)
        : file(file)
        , offset(offset)
    {
    }
    explicit Damage(const Outline& outline);
    void apply(Outline& outline) const override { ++outline.documents; }
    void run(const Outline&, Session& session) const override;
    void show(std::ostream& os) const override { StepText(os, "Damage") << file << offset; }
    int file, offset;
};

/// Opens a file that no document in session holds, as a document that may not be written.
struct OpenReadOnly final : Step {
    explicit OpenReadOnly(int file)
        : file(file)
    {
    }
    explicit OpenReadOnly(const Outline& outline);
    void apply(Outline& outline) const override { ++outline.documents; }
    void run(const Outline&, Session& session) const override;
    void show(std::ostream& os) const override { StepText(os, "OpenReadOnly") << file; }
    int file;
};

/// Opens a file that no document in session holds.
struct OpenAlone final : Step {
    explicit OpenAlone(int file)
        : file(file)
    {
    }
    explicit OpenAlone(const Outline& outline);
    void apply(Outline& outline) const override { ++outline.documents; }
    void run(const Outline&, Session& session) const override;
    void show(std::ostream& os) const override { StepText(os, "OpenAlone") << file; }
    int file;
};

/// Makes a step, as a replay lists it.
template <class S, class... Arguments>
StepPtr Do(Arguments&&... arguments)
{
    return std::make_shared<const S>(std::forward<Arguments>(arguments)...);
}

/// Where the trial notes, one a line and before it writes, the path of each file that it damages, for a reader of the
/// files in another process.
std::string DamagedFiles();

/// Runs the steps as the trial does, checking after each, and ends with the check of every file. A replay of a fault
/// that is still wrong names it, so as to hold that behaviour, and is disabled.
void Replay(const Steps& steps, std::set<StillWrong> shown = {});

/// How a sequence of steps ended.
struct Outcome {
    enum class Kind { Passed, Failed, Crashed };
    Kind kind = Kind::Passed;
    /// What differed from the model; for a crash, how the process ended and the lines of its output that tell why.
    std::string message;
    /// How many of the steps began: the sequence failed in the last of them, or, when all began, in its final checks.
    std::size_t began = 0;
};

/// Runs the steps as the trial does, checking after each, and ends with the check of every file: in this process, or,
/// `inAChild`, in a child process of its own, where a fatal assertion, a signal or a hang ends only the child. What
/// the child counts joins the counts of this process, as far as it came.
Outcome RunSequence(const Steps& steps, bool inAChild, const std::set<StillWrong>& held);

/// What a shorter sequence keeps of a failure when it shows the same fault: how it ended and the words of its message,
/// without the steps, names, paths and numbers that it quotes (the codes of results stay), and the identifiers of the
/// sentences that the reporter gave.
std::string Signature(const Outcome& outcome);

/// A failing sequence shortened while it fails with the same signature: cut after the step that failed, then without
/// each session (the steps from one new session to the next), then without runs of steps of halving length down to
/// single steps, over and over until no step can go or the deadline passed.
struct Shrunk {
    Steps steps;
    Outcome outcome;
    std::size_t runs = 0;   // the sequences that the shrinking ran
    bool complete = false;  // no single step can go; otherwise the deadline passed first
};
Shrunk Shrink(const Steps& steps, const Outcome& failure, std::chrono::steady_clock::time_point deadline, bool inAChild,
              const std::set<StillWrong>& held);

/// A generator of the next step for the names so far.
rc::Gen<StepPtr> NextStep(const Outline& outline);

}  // namespace varnholt::test::trial
