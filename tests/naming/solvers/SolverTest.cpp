/*
 * Checks how link solvers turn the name of an object in a saved document into the object itself,
 * and what they tell their listeners on the way. The solver tests share a fixture whose two bind
 * helpers store the object found in one member: one lets the document be opened, the other keeps
 * to what the session holds. A recording listener turns events into text, so a test compares one
 * string for the kind, time and order of what was heard. Later tests cover the table that files
 * solvers by name and by object, the native locator, document identifiers, error codes and the
 * resolution space. Order matters: restarting the session or removing a document ends its objects,
 * so names are taken before that and objects are looked up again afterwards.
 */
#include "support/DocIds.h"
#include "support/LinkNames.h"
#include "support/SavedTargetTest.h"
#include "support/platform/FailingAllocations.h"
#include "varnholt/naming/link_table/QORDocIdTable.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/naming/locating/QORBindParameters.h"
#include "varnholt/naming/locating/QORILocate.h"
#include "varnholt/naming/locating/QORLocatorDescriber.h"
#include "varnholt/naming/names/QORDocIdSequence.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/naming/names/QORLinkSequenceName.h"
#include "varnholt/naming/services/QORTyxUnsetBySystemServices.h"
#include "varnholt/naming/solvers/QORLinkBinder.h"
#include "varnholt/naming/solvers/QORLinkResolutionSpace.h"
#include "varnholt/naming/solvers/QORLinkSolverTable.h"
#include "varnholt/naming/solvers/QORLinkStaticSolver.h"
#include "varnholt/naming/solvers/ResolutionErrors.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/platform/components/ProductStructure.h"
#include "varnholt/platform/identifiers/QORPLMIdentificationAccessToolbox.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/storage/virtual/QORTyxStreamInfo.h"

#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace varnholt;
using namespace varnholt::test;
using Status = QORLinkSolver::Status;

namespace {

/// Writes down what it hears.
class Heard : public QORLinkSolverListener {
public:
    // Hands over the text and empties it in one step, so each expectation sees just the events
    // since the previous call. Calling it without using the result drops what was heard so far.
    std::string Take() { return std::exchange(m_text, {}); }

    ListnerType GetListenerType() const override { return ListnerType::Other; }
    void OnEvent(QORLinkSolver&, const QORLinkSolverEvent& event) override
    {
        // Both arrays are indexed by the numeric value of the enumerators, so their order must
        // follow the declarations of the event's kind and time. Each event adds one word with a
        // space behind it: a bind told before and after gives "BindBefore BindAfter ", and that
        // last space belongs in the expected strings.
        constexpr const char* kKinds[] = {"Bind", "Unload", "Broken", "Rename"};
        constexpr const char* kTimes[] = {"Before ", "After ", "Now "};
        m_text += std::string(kKinds[static_cast<int>(event.kind)]) + kTimes[static_cast<int>(event.when)];
    }

private:
    std::string m_text;
};

/// Listens to a solver for as long as it lives.
class Events : public Heard {
public:
    explicit Events(QORLinkSolver_var solver)
        : m_solver(std::move(solver))
    {
        // A solver that is already bound tells a new listener so at once, within this call. Tests
        // that listen to a bound solver therefore call Take() first, to drop that "BindNow ".
        EXPECT_EQ(m_solver->AddListener(this), S_OK);
    }
    // The solver was given a plain pointer to this object, so it must let go of it before the
    // recorded text is destroyed with the base class.
    virtual ~Events() { EXPECT_EQ(m_solver->RemoveListener(this), S_OK); }

private:
    // Holds a reference, so that the solver still exists when the destructor takes the listener
    // away, even if the test has dropped its own.
    QORLinkSolver_var m_solver;
};

/// Answers success, and gives nothing.
class EmptyHandedLocator : public QORILocate {
    QOR_CLASS(EmptyHandedLocator, QORILocate);

public:
    // A locator that succeeds without an object must not count as a resolved link: the test that
    // registers this one expects HR_LINKSOLVE_NoSuchUuid and a broken solver.
    HRESULT Seek(_SHAREDSEQUENCE_octet, _SHAREDSEQUENCE_octet, _SHAREDSEQUENCE_octet, QORDocument*, QORIBindParameters*,
                 const char*, QORBaseUnknown** object) override
    {
        *object = nullptr;
        return S_OK;
    }
};

/// The environment of a provider that only makes identifiers, to name a file apart from its name in "File".
class OstelEnvironment : public IdentifyingEnvironment {
    QOR_CLASS(OstelEnvironment, IdentifyingEnvironment);
};
// The test of two names with one key asks for this environment by the same string, "OstelDocEnv",
// when it makes its second document identifier. The two must stay equal.
QOR_DEFINE_EXTENSION(OstelEnvironment, "OstelDocEnv", QORExtensionKind::Code);
QOR_ANSWERS(OstelEnvironment, QORIDocEnvironment);

class Solver : public SavedTargetTest {
protected:
    // A synchronous solver is unbound as soon as its target's symbolic link goes. One made with
    // false keeps its recorded status until it is asked to bind again.
    static QORLinkSolver_var SolverOf(const _SEQUENCE_octet& name, bool synchronous = true)
    {
        return QORLinkSolver::Create(QORLinkSequenceName(name), synchronous, false);
    }

    // With the default parameters the solver may open the document and load the container that it
    // needs. Either helper writes into m_bound, so a later bind replaces the object of an earlier
    // one.
    HRESULT Bind(const QORLinkSolver_var& solver) { return solver->Bind(QORBindParameters::Default().Get(), m_bound); }
    // With these parameters nothing is opened or loaded: the bind fails if the document or its
    // container is not in the session yet.
    HRESULT BindInSession(const QORLinkSolver_var& solver)
    {
        return solver->Bind(QORBindParameters::GetInSessionBindParameters(), m_bound);
    }

    void TearDown() override
    {
        // Lets go of the bound object before the base class tears down. As a member it would
        // otherwise be released with the fixture, which is after TearDown has run.
        m_bound.Reset();
        SavedTargetTest::TearDown();
    }

    QORBaseUnknown_var m_bound;
};

}  // namespace

TEST_F(Solver, OpensTheDocumentOnlyWhenLoadingIsAllowed)
{
    RestartSession();
    const QORLinkSolver_var solver = SolverOf(m_name);
    Events events(solver);
    // A refused bind within the session is not a broken link. The solver stays NotBound, tells its
    // listener nothing and can be asked again with other parameters.
    EXPECT_EQ(BindInSession(solver), HR_LINKSOLVE_NoDocumentFound);
    EXPECT_EQ(solver->GetStatus(), Status::NotBound);
    EXPECT_EQ(DocumentCount(), 0);
    EXPECT_EQ(events.Take(), "");

    Open(kPart);
    // An open document is not enough: its container is still unloaded, so the same request now
    // fails one step further on. The default bind that follows loads it and succeeds.
    EXPECT_EQ(BindInSession(solver), HR_LINKSOLVE_ContainerNotLoaded);
    EXPECT_EQ(Bind(solver), S_OK);
    EXPECT_EQ(AliasOf(m_bound), "inner");
    EXPECT_EQ(events.Take(), "BindBefore BindAfter ");
    // The listener lives just for this expression. It joins a solver that is bound already, so it
    // hears the present state as "BindNow " instead of a before and an after.
    EXPECT_EQ(Events(solver).Take(), "BindNow ");
}

TEST_F(Solver, IsUnboundWithItsSymbolicLinkAndBindsAgain)
{
    const QORLinkSolver_var solver = SolverOf(m_name);
    ASSERT_EQ(Bind(solver), S_OK);
    Events events(solver);
    events.Take();

    QORSymbolicLink::RemoveLinksOnDoc(m_part);
    EXPECT_EQ(events.Take(), "UnloadBefore UnloadAfter ");
    EXPECT_EQ(solver->GetStatus(), Status::NotBound);

    EXPECT_EQ(Bind(solver), S_OK);
    EXPECT_THAT(events.Take(), testing::EndsWith("BindBefore BindAfter "));  // locating the file counts as a rename
    // The document stayed open while its links were removed, so binding again gives the very same
    // object and not a reloaded copy. That is why the pointer can be compared here.
    EXPECT_EQ(m_bound.Get(), m_inner);

    // Unlike the removal of the symbolic link above, dropping the binding by hand is silent: the
    // solver is unbound, and its listener hears no unload.
    solver->ForgetBinding();
    EXPECT_FALSE(solver->IsBound());
    EXPECT_EQ(events.Take(), "");
}

// One made for a linkable object is bound at once to the object's symbolic link, with those made before for it, and
// is told with them when the link goes.
TEST_F(Solver, ForALinkableObjectIsBoundAtOnceAndIsUnboundWithItsSymbolicLink)
{
    const QORILinkableObject_var target(m_inner);
    ASSERT_TRUE(target);
    QORLinkSolver_var first;
    QORLinkSolver_var second;
    ASSERT_EQ(QORLinkSolver::CreateForLinkable(*target, nullptr, first), S_OK);
    ASSERT_EQ(QORLinkSolver::CreateForLinkable(*target, nullptr, second), S_OK);
    QORSymbolicLink* const link = QORSymbolicLink::Locate(m_inner);
    ASSERT_TRUE(link);
    for (const QORLinkSolver_var& solver : {first, second}) {
        EXPECT_EQ(solver->GetStatus(), Status::Bound);
        EXPECT_TRUE(solver->IsBound());
        EXPECT_EQ(solver->GetSymbolicLink(), link);
        EXPECT_EQ(solver->GetRn(), link->GetRn());
    }
    // Both share the entity of the target's document with the other solvers bound into it.
    {
        // The block ends the life of this third solver before the links are removed below, so that
        // just the two made for the linkable object are left to be unbound.
        const QORLinkStaticSolver_var bound = QORLinkStaticSolver::Create(*link);
        ASSERT_TRUE(bound->GetDocumentEntity());
        EXPECT_EQ(bound->GetDocumentEntity()->GetDocument(), m_part);
        for (const QORLinkSolver_var& solver : {first, second})
            EXPECT_EQ(solver->GetDocumentEntity(), bound->GetDocumentEntity());
    }
    // One listener is enough here: the events are checked on the first solver, and the second is
    // checked by its status after the link has gone.
    Events events(first);
    events.Take();

    QORSymbolicLink::RemoveLinksOnDoc(m_part);
    EXPECT_EQ(events.Take(), "UnloadBefore UnloadAfter ");
    for (const QORLinkSolver_var& solver : {first, second})
        EXPECT_EQ(solver->GetStatus(), Status::NotBound);
    EXPECT_EQ(Bind(first), S_OK);
    EXPECT_EQ(m_bound.Get(), m_inner);
    EXPECT_EQ(first->GetSymbolicLink(), QORSymbolicLink::Locate(m_inner));
}

TEST_F(Solver, ThatIsNotSynchronousLearnsOfADeadTargetWhenAsked)
{
    const QORLinkSolver_var solver = SolverOf(m_name, false);
    ASSERT_EQ(Bind(solver), S_OK);
    ASSERT_EQ(m_inner->Delete(), S_OK);
    // GetStatus() answers what the last bind recorded, while IsBound() looks at whether the target
    // is still there. So the two disagree between the deletion and the next bind, which then moves
    // the solver to Broken.
    EXPECT_EQ(solver->GetStatus(), Status::Bound);
    EXPECT_FALSE(solver->IsBound());
    EXPECT_EQ(Bind(solver), HR_LINKSOLVE_ObjectDoesNotExist);
    EXPECT_EQ(solver->GetStatus(), Status::Broken);
}

TEST_F(Solver, OutlivesItsDocumentAndOpensItAgain)
{
    const QORLinkSolver_var solver = SolverOf(m_name);
    ASSERT_EQ(Bind(solver), S_OK);
    ASSERT_EQ(QORDocumentServices::Remove(*m_part), S_OK);
    EXPECT_EQ(solver->GetStatus(), Status::NotBound);
    EXPECT_EQ(Bind(solver), S_OK);
    // The document was removed and read from its file again, so m_inner is no longer the object to
    // expect. The alias shows that the same feature was found in the new document.
    EXPECT_EQ(AliasOf(m_bound), "inner");
}

// The links of the assembly go with it unheard, but the solver of a caller, which no document holds, is unbound.
TEST_F(Solver, HeldByNoDocumentHearsItsTargetLeaveAtTheEndOfTheSession)
{
    QORDocument& assembly = NewDocument("QORProduct");
    ASSERT_EQ(AddFeature(assembly, "user").SetLink("target", m_inner), S_OK);
    const QORLinkSolver_var solver = SolverOf(m_name);
    ASSERT_EQ(Bind(solver), S_OK);
    // The fixture's own reference to the target must go before the session ends, so that just the
    // solver is left to follow the target's departure.
    m_bound.Reset();
    Events events(solver);
    events.Take();

    RestartSession();
    EXPECT_EQ(events.Take(), "UnloadBefore UnloadAfter ");
    EXPECT_EQ(solver->GetStatus(), Status::NotBound);
}

TEST_F(Solver, BoundOnesIntoOneDocumentShareItsEntityUntilTheDocumentGoes)
{
    // Makes a static solver that is bound from the start, because it is created from the object's
    // symbolic link and not from a name. No call to Bind is needed before its entity is read.
    const auto boundTo = [](QORBaseUnknown& object) {
        return QORLinkStaticSolver::Create(*QORSymbolicLink::create(&object));
    };
    const QORLinkStaticSolver_var inner = boundTo(*m_inner);
    const QORLinkStaticSolver_var outer = boundTo(GetFeature(*m_part, "outer"));
    ASSERT_TRUE(inner->GetDocumentEntity());
    EXPECT_EQ(inner->GetDocumentEntity(), outer->GetDocumentEntity());
    EXPECT_EQ(inner->GetDocumentEntity()->GetDocument(), m_part);

    QORDocument& other = NewDocument();
    const QORLinkStaticSolver_var elsewhere = boundTo(AddFeature(other, "elsewhere"));
    EXPECT_NE(elsewhere->GetDocumentEntity(), inner->GetDocumentEntity());
    // Back in the first document after another: its entity again.
    EXPECT_EQ(boundTo(*m_inner)->GetDocumentEntity(), inner->GetDocumentEntity());

    // Once the last bound one into a document lets go, its entity goes, and the next one takes a new one of that
    // document, whether it comes at once or after one into another document.
    for (const bool afterAnother : {false, true}) {
        QORDocument& lone = NewDocument();
        // The static solver is released within this statement, so no bound one is left in this
        // document when the next is made. In the second round a solver into another document comes
        // between the two.
        boundTo(AddFeature(lone, "first")).Reset();
        if (afterAnother) {
            EXPECT_EQ(boundTo(*m_inner)->GetDocumentEntity(), inner->GetDocumentEntity());
        }
        const QORLinkStaticSolver_var next = boundTo(AddFeature(lone, "next"));
        ASSERT_TRUE(next->GetDocumentEntity()) << afterAnother;
        EXPECT_EQ(next->GetDocumentEntity()->GetDocument(), &lone) << afterAnother;
        EXPECT_EQ(next->GetDocumentEntity()->GetStatus(), QORDocumentEntity::Status::Solved) << afterAnother;
    }

    // Kept just to be compared with a later entity. It must not be followed once the document has
    // been removed.
    QORDocumentEntity* const former = inner->GetDocumentEntity();
    ASSERT_EQ(QORDocumentServices::Remove(*m_part), S_OK);
    QORDocument& next = NewDocument();
    const QORLinkStaticSolver_var later = boundTo(AddFeature(next, "later"));
    EXPECT_NE(later->GetDocumentEntity(), former);
    EXPECT_EQ(later->GetDocumentEntity()->GetDocument(), &next);
}

TEST_F(Solver, OneThatLetsGoOfItsTargetStopsSharingTheEntityOfTheDocumentWithTheBoundOnes)
{
    const auto binderTo = [](QORBaseUnknown& object) {
        return QORLinkSolver::CreateBinder(*QORSymbolicLink::create(&object), true, false);
    };
    const QORLinkSolver_var outer = binderTo(GetFeature(*m_part, "outer"));
    const QORLinkSolver_var inner = binderTo(*m_inner);
    ASSERT_EQ(outer->GetDocumentEntity(), inner->GetDocumentEntity());
    {
        const Events events(outer);  // meanwhile the binder listens to its entity
        // The entity is shared with the other binder, so this one has to leave it for another
        // instead of changing it. Otherwise forgetting one binding would disturb the second
        // binder, which is checked to be still bound at the end.
        outer->ForgetBinding();
        EXPECT_NE(outer->GetDocumentEntity(), inner->GetDocumentEntity());
    }
    EXPECT_EQ(Bind(outer), S_OK);
    EXPECT_EQ(AliasOf(m_bound), "outer");

    EXPECT_TRUE(inner->IsBound());
    EXPECT_EQ(inner->GetDocumentEntity()->GetDocument(), m_part);
}

TEST_F(Solver, AMissingRootBreaksItAndTheDocumentOpenedInVainLeaves)
{
    RestartSession();
    _SEQUENCE_octet uuid(m_uuid);
    // Flipping one bit keeps the length and form of the identifier but makes it one that no root
    // in the file has. The file is therefore found and opened, and the search fails inside it.
    uuid[5] ^= 1;
    const QORLinkSolver_var solver = SolverOf(RootName(AsChars(uuid), "ZYREX"));
    Events events(solver);
    EXPECT_EQ(Bind(solver), HR_LINKSOLVE_NoSuchUuid);
    EXPECT_EQ(solver->GetStatus(), Status::Broken);
    EXPECT_THAT(events.Take(), testing::EndsWith("BrokenNow "));
    // The bind opened the document just to look for the root. As nothing was bound in it, the
    // count is back at zero, as it was after the session restarted.
    EXPECT_EQ(DocumentCount(), 0);
}

TEST_F(Solver, TellsWhyANameDoesNotResolve)
{
    // The extension has to be registered under the name that one of the cases below gives as its
    // locator, before that case is bound.
    QORFillDictionary::RegisterExtension<EmptyHandedLocator, QORILocate>("TestBedRelLocator");
    const _SEQUENCE_octet missingFile = QORReplaceDocStorageName(m_name, m_folder.Path("none.QORPart"));
    // Code and status are given separately because neither follows from the other:
    // HR_LINKSOLVE_InvalidLink leaves the solver Broken for an empty name but NotBound for the
    // name with "VOLocator". A Broken one needs ResetBroken() or a change of its document before
    // it is worth asking again.
    const struct {
        _SEQUENCE_octet name;
        HRESULT code;
        Status status;
    } cases[] = {
        {{}, HR_LINKSOLVE_InvalidLink, Status::Broken},
        {{9, 1}, HR_LINKSOLVE_InvalidLink, Status::Broken},
        {missingFile, HR_LINKSOLVE_NoDocumentFound, Status::NotBound},
        {RootName("x", "NoSuchLocator"), HR_LINKSOLVE_NoLocator, Status::Broken},
        {RootName("x", "QORPLMIDLocator"), HR_LINKSOLVE_CurrentlyImpossible, Status::NotBound},
        {RootName("x", "VOLocator"), HR_LINKSOLVE_InvalidLink, Status::NotBound},
        {RootName("x", "TestBedRelLocator"), HR_LINKSOLVE_NoSuchUuid, Status::Broken},
        {RootName(AsChars(QORTyxUnsetBySystemServices::GetRootKey()), "ZYREX"), HR_LINKSOLVE_UnsetBySystem,
         Status::NotBound},
        {NameWithSteps(_SEQUENCE_octet{1, 0, 'x'}), HR_LINKSOLVE_ObjectDoesNotExist, Status::Broken},
    };
    for (const auto& [name, code, status] : cases) {
        QORUnicodeString reason;
        // Each code in the table must also have a reason that can be told, and that text is shown
        // when one of the checks below fails.
        EXPECT_EQ(QORTYXLinkResolutionError::GetErrorReason(code, reason), S_OK);
        const QORLinkSolver_var solver = SolverOf(name);
        EXPECT_EQ(Bind(solver), code) << reason;
        EXPECT_EQ(solver->GetStatus(), status) << reason;
    }
}

TEST_F(Solver, WithTheBindCacheStaysBrokenUntilItIsReset)
{
    QORPLMIdentificationAccessToolbox::OverrideActivation("Bind_Cache_Activated", true);
    _SEQUENCE_octet steps(m_steps);
    // Adds to one octet without a carry, so the number must not end in 255, which would wrap to 0.
    // The feature added further down is created in the same container, so it receives just this
    // number and the name fits it.
    steps[steps.length() - 8] += 1;  // the number of the next feature, before the generation of its container
    const QORLinkSolver_var solver = SolverOf(NameWithSteps(steps));
    EXPECT_EQ(Bind(solver), HR_LINKSOLVE_ObjectDoesNotExist);

    AddFeature(*m_part, "late", 0, m_inner->GetParent());
    // The feature exists by now, yet the bind still fails: the cached failure is answered without
    // a new search. The code also differs from the first answer, which came from a real attempt.
    // ResetBroken() makes the solver search again.
    EXPECT_EQ(Bind(solver), HR_LINKSOLVE_NoSuchUuid);
    solver->ResetBroken();
    EXPECT_EQ(Bind(solver), S_OK);
    EXPECT_EQ(AliasOf(m_bound), "late");

    _SEQUENCE_octet tooLong;  // a step of 65532 octets, then an empty one
    // The first two octets are a length with the low octet first: 0xFC and 0xFF give 65532. With
    // its own two octets that step ends at 65534, and the last two zeros are the length of the
    // empty step, which makes 65536 in all.
    tooLong.length(65536);
    tooLong[0] = 0xFC;
    tooLong[1] = 0xFF;
    const QORLinkSolver_var neverTried = SolverOf(NameWithSteps(tooLong));
    EXPECT_EQ(Bind(neverTried), HR_LINKSOLVE_NameTooLong);
    EXPECT_EQ(neverTried->GetStatus(), Status::Broken);
}

TEST_F(Solver, OpensOnlyCatalogsDuringARerouteTransaction)
{
    QORDocument& catalog = NewDocument("QORfct");
    Feature& feature = AddFeature(catalog, "entry");
    // The variable must be set before the catalog is saved and named, for the folder used next is
    // what makes it an installed one. setenv copies the text, so the temporary string need not
    // outlive the call.
    setenv("QORInstallPath", m_folder.MakeFolder("catalogs").c_str(), 1);  // catalogs are installed
    SaveAs(catalog, "catalogs/standard.QORfct");
    // The name is read after the save and before the session restarts, because the feature goes
    // with its document.
    const _SEQUENCE_octet entry = feature.GetName_B(QORNameKind::Complete);
    RestartSession();
    const QORLinkSolver_var solver = SolverOf(m_name);
    QORLinkPrivateServices::OnRerouteTransaction(true);
    EXPECT_TRUE(QORLinkPrivateServices::IsACurrentRerouteTransaction());
    // The part's file exists, but during the transaction a document that is no catalog is neither
    // found nor opened. The catalog's entry below binds in the same state.
    EXPECT_EQ(Bind(solver), HR_LINKSOLVE_NoDocumentFound);
    EXPECT_EQ(DocumentCount(), 0);
    EXPECT_EQ(Bind(SolverOf(entry)), S_OK);
    EXPECT_EQ(AliasOf(m_bound), "entry");
    // The two kinds of transaction exclude each other, which an assertion enforces. The death test
    // runs the call in a child process, so the reroute transaction is still the current one here
    // and must be ended below.
    EXPECT_DEATH(QORLinkPrivateServices::OnUnsetTransaction(true), "_SessionContext == Neutral");

    QORLinkPrivateServices::OnRerouteTransaction(false);
    EXPECT_EQ(Bind(solver), S_OK);
}

TEST_F(Solver, HearsOfTheRenamingOfItsDocument)
{
    const QORLinkSolver_var solver = QORLinkSolver::CreateBinder(*QORSymbolicLink::create(*m_inner), true, false);
    Events events(solver);
    events.Take();

    // A broken solver of an attached document is given another chance.
    QORDocIdTable documents;
    // The table of documents is declared before the solvers that are given its address, so it is
    // destroyed after them.
    const QORLinkSolver_var found = QORLinkSolver::Create(QORLinkSequenceName(m_name), true, true, &documents);
    ASSERT_EQ(Bind(found), S_OK);
    _SEQUENCE_octet steps(m_steps);
    // Changes the steps alone, so the name still leads to the right file and root. The bind gets
    // as far as looking for the object and fails there, which leaves the solver Broken as the test
    // needs.
    steps[steps.length() - 4] += 1;  // the number of the next feature
    const _SEQUENCE_octet name = NameWithSteps(steps);
    const QORLinkSolver_var missing = QORLinkSolver::Create(QORLinkSequenceName(name), true, true, &documents);
    Events heard(missing);
    EXPECT_EQ(Bind(missing), HR_LINKSOLVE_ObjectDoesNotExist);
    EXPECT_EQ(heard.Take(), "BrokenNow ");

    const std::string path = SaveAs(*m_part, "b/renamed.QORPart");
    EXPECT_EQ(events.Take(), "RenameBefore RenameAfter ");
    QORUnicodeString file;
    solver->GetFileFromName_B(file);
    EXPECT_EQ(file, path);
    EXPECT_EQ(heard.Take(), "RenameBefore RenameAfter ");
    // The renaming took the solver from Broken back to NotBound, so its next bind will search
    // again instead of repeating the failure.
    EXPECT_EQ(missing->GetStatus(), Status::NotBound);
}

// The binders of a document hear of its renaming in the order in which they came to listen to it, except that among
// more than six the last takes the place of one that leaves. One that leaves while the others hear, or that its caller
// lets go of, hears no more; one that comes meanwhile hears from the next renaming on; one that leaves and comes back
// meanwhile hears in its former place.
TEST_F(Solver, TellsTheBindersOfARenamedDocumentInTheOrderInWhichTheyCame)
{
    /// Writes the number of its binder into the line of the renaming's notice that it hears.
    struct Told final : QORLinkSolverListener {
        ListnerType GetListenerType() const override { return ListnerType::Other; }
        // Ignores all but renamings, since joining a bound binder tells "BindNow " at once. All
        // listeners of a row append to the same two strings, so the order of the numbers in them
        // is the order in which the binders were told.
        void OnEvent(QORLinkSolver&, const QORLinkSolverEvent& event) override
        {
            if (event.kind != QORLinkSolverEvent::Kind::Rename)
                return;
            (event.when == QORLinkSolverEvent::When::Before ? *before : *after) += ' ' + std::to_string(number);
            // The function is taken out before it is called, so the steps run once, in the middle
            // of the first notice, and not again at the second renaming.
            if (event.when == QORLinkSolverEvent::When::Before && whileTold)
                std::exchange(whileTold, nullptr)();
        }

        int number = 0;
        std::string* before = nullptr;
        std::string* after = nullptr;
        std::function<void()> whileTold;
    };
    enum class Step { Leave, Join, LetGo };
    struct Case {
        int binders;
        // A step may name a binder beyond the first ones, which is then created. Leave takes the
        // listener away but keeps the binder, while LetGo drops the binder together with its
        // listener.
        std::vector<std::pair<Step, int>> steps;      // before the renaming
        // With twelve binders, letting go of 0 puts 11 in its place, and the leaving of 11 puts 10
        // there. Then 12 joins, giving 10 1 2 to 9 12. The teller is 1, so 10 has already heard
        // when it leaves, and 12 takes its place for the second notice.
        int teller;                                   // whose binder hears first that the document is renamed
        // In the fourth case the order is 0 1 2 3 4 7 6 when 0 is told. Leaving 2 gives 0 1 6 3 4
        // 7, joining 5 and 8 adds them behind, losing 3 moves 8 into its place, leaving 4 moves 5
        // into its place, and 4 joins last: 0 1 6 8 5 7 4. The notice under way keeps to the
        // earlier order without 2 and 3, so it reads 0 1 4 7 6.
        std::vector<std::pair<Step, int>> whileTold;  // and does that meanwhile
        const char* before;
        const char* after;
        // The case with this flag expects the same two lines as the one above it: a failed
        // allocation must neither stop the notice nor change its order.
        bool memoryRunsOut = false;  // for the next allocation once the first binder did so
    };
    // In the third case eight binders stand as 0 to 7. Leaving 1 puts 7 in its place, and leaving
    // 3 puts 6 there: 0 7 2 6 4 5. Now six are left, so leaving 7 closes the gap instead: 0 2 6 4
    // 5. Then 8 joins at the end.
    const Case cases[] = {
        {4, {{Step::Leave, 1}, {Step::Join, 4}, {Step::Join, 1}}, 0, {}, " 0 2 3 4 1", " 0 2 3 4 1"},
        {3, {}, 0, {{Step::Leave, 1}, {Step::Join, 1}, {Step::LetGo, 2}}, " 0 1", " 0 1"},
        {8,
         {{Step::Leave, 1}, {Step::Leave, 3}, {Step::Leave, 7}, {Step::Join, 8}},
         0,
         {},
         " 0 2 6 4 5 8",
         " 0 2 6 4 5 8"},
        {8,
         {{Step::Leave, 5}},
         0,
         {{Step::Leave, 2}, {Step::Join, 5}, {Step::Join, 8}, {Step::LetGo, 3}, {Step::Leave, 4}, {Step::Join, 4}},
         " 0 1 4 7 6",
         " 0 1 6 8 5 7 4"},
        {8,
         {{Step::Leave, 5}},
         0,
         {{Step::Leave, 2}, {Step::Join, 5}, {Step::Join, 8}, {Step::LetGo, 3}, {Step::Leave, 4}, {Step::Join, 4}},
         " 0 1 4 7 6",
         " 0 1 6 8 5 7 4",
         true},
        {12,
         {{Step::LetGo, 0}, {Step::Leave, 11}, {Step::Join, 12}},
         1,
         {{Step::Leave, 10}},
         " 10 1 2 3 4 5 6 7 8 9 12",
         " 12 1 2 3 4 5 6 7 8 9"},
    };
    int renames = 0;
    for (const Case& row : cases) {
        SCOPED_TRACE(&row - cases);
        std::string before;
        std::string after;
        std::vector<QORLinkSolver_var> binders;
        // Each listener has its own allocation because the binders hold plain pointers to them,
        // and because this vector may grow while one of them is running its steps. Moving the
        // listeners then would pull the object from under its own call.
        std::vector<std::unique_ptr<Told>> told;
        const auto take = [&](std::pair<Step, int> step) {
            const auto [what, number] = step;
            // Creates binders up to the number asked for, so that an index in both vectors is the
            // number that the listener writes. A binder that was let go of leaves an empty
            // reference behind, and the later numbers keep their places.
            while (binders.size() <= static_cast<std::size_t>(number)) {
                binders.push_back(QORLinkSolver::CreateBinder(*QORSymbolicLink::create(*m_inner), true, false));
                told.push_back(std::make_unique<Told>());
                told.back()->number = static_cast<int>(told.size()) - 1;
                told.back()->before = &before;
                told.back()->after = &after;
            }
            if (what == Step::Join)
                EXPECT_EQ(binders[number]->AddListener(told[number].get()), S_OK);
            else if (what == Step::Leave)
                EXPECT_EQ(binders[number]->RemoveListener(told[number].get()), S_OK);
            else
                binders[number].Reset();  // with its listener
        };
        for (int number = 0; number < row.binders; ++number)
            take({Step::Join, number});
        for (const auto& step : row.steps)
            take(step);
        std::optional<FailingAllocations> failure;
        // The failure is set up after the steps, so that their own allocations succeed and the
        // next one made by the notice itself is hit.
        told[row.teller]->whileTold = [&] {
            for (const auto& step : row.whileTold)
                take(step);
            if (row.memoryRunsOut)
                failure.emplace(1);
        };

        SaveAs(*m_part, "told" + std::to_string(++renames) + ".QORPart");
        EXPECT_EQ(before, row.before);
        EXPECT_EQ(after, row.after);
        // Also proves that an allocation was really attempted and failed in the case that asks for
        // it. In the others the optional is empty and the left side is false.
        EXPECT_EQ(failure && failure->HasFailed(), row.memoryRunsOut);
        failure.reset();
        before.clear();
        after.clear();
        SaveAs(*m_part, "told" + std::to_string(++renames) + ".QORPart");
        // Nobody joins or leaves during the second renaming, so both of its notices follow the
        // order that the first renaming ended with.
        EXPECT_EQ(before, row.after);
        EXPECT_EQ(after, row.after);
        for (std::size_t number = 0; number < binders.size(); ++number) {
            // Skips binders that were let go of and those whose listener had left. The remaining
            // listeners must be removed here, since they are destroyed before the binders when the
            // row ends.
            if (binders[number] && static_cast<QORLinkBinder&>(*binders[number]).GetListeners().size() == 1) {
                EXPECT_EQ(binders[number]->RemoveListener(told[number].get()), S_OK);
            }
        }
    }
}

// Whichever allocation fails while a listener joins a binder, the listener joins and the binder listens to its
// document, or neither happens and the failure is answered: the listeners that were there hear on, the new one hears
// nothing, and no binder is left behind in what its document tells. Its binder has a listener already, or is the second
// binder of that document to have one.
TEST_F(Solver, AListenerThatRanOutOfMemoryJoinsNothing)
{
    const auto binderOfInner = [&] {
        return QORLinkSolver::CreateBinder(*QORSymbolicLink::create(*m_inner), true, false);
    };
    int renames = 0;
    const auto rename = [&] { SaveAs(*m_part, "r" + std::to_string(++renames) + ".QORPart"); };
    int failures = 0;
    for (const bool sameBinder : {true, false}) {
        SCOPED_TRACE(sameBinder ? "a second listener" : "a second binder");
        const QORLinkSolver_var listened = binderOfInner();
        Heard first;
        ASSERT_EQ(listened->AddListener(&first), S_OK);
        // In the first round this is a second reference to the same binder, which already listens
        // to the document. In the second round it is a new binder that must start to listen for
        // its first listener.
        QORLinkSolver_var joined = sameBinder ? listened : binderOfInner();
        Heard late;
        // Lets the first allocation fail, then the second, and so on until none is hit any more.
        // If joining needs two allocations, rounds 1 and 2 fail and round 3 joins. Each failed
        // round must leave everything as it was, or the next would start from another state.
        for (int failing = 1;; ++failing) {
            HRESULT added = S_OK;
            try {
                // Lives just as long as the call, so that memory is back before the checks below
                // allocate for themselves.
                const FailingAllocations failure(failing);
                added = joined->AddListener(&late);
            } catch (const std::bad_alloc&) {
                ADD_FAILURE() << "the failure is thrown, allocation " << failing;
                added = E_OUTOFMEMORY;
            }
            if (added == S_OK)
                break;
            ++failures;
            EXPECT_EQ(added, E_OUTOFMEMORY);
            // Counts the first listener where both share a binder, and none where the binder is
            // new: the one that failed must not be listed.
            EXPECT_EQ(static_cast<QORLinkBinder&>(*joined).GetListeners().size(), sameBinder ? 1u : 0u);
            first.Take();
            rename();
            EXPECT_EQ(first.Take(), "RenameBefore RenameAfter ") << failing;
            EXPECT_EQ(late.Take(), "") << failing;
        }
        EXPECT_EQ(late.Take(), "BindNow ");
        first.Take();
        rename();
        EXPECT_EQ(late.Take(), "RenameBefore RenameAfter ");
        EXPECT_EQ(first.Take(), "RenameBefore RenameAfter ");

        EXPECT_EQ(joined->RemoveListener(&late), S_OK);
        // In the second round this destroys the binder, and the renaming that follows must no
        // longer reach it. In the first round the other reference keeps the binder alive.
        joined.Reset();
        rename();
        EXPECT_EQ(first.Take(), "RenameBefore RenameAfter ");
        EXPECT_EQ(listened->RemoveListener(&first), S_OK);
    }
    // Without this the test would also pass if no allocation had ever been made to fail.
    EXPECT_GE(failures, 2);
}

TEST_F(Solver, TheNativeLocatorSeeksInTheDocumentThatTheHintNames)
{
    QORDocument& pointing = NewDocument();
    QORLocatorDescriber& native = *QORLocatorManager::GetZYREXLocatorDescriber();
    QORIBindParameters* const inSession = QORBindParameters::GetInSessionBindParameters();
    // Besides answering the result, checks for each search that it succeeds exactly when it gives
    // an object whose symbolic link has the identifier sought.
    const auto seek = [&](_SHAREDSEQUENCE_octet hint, QORDocument* document) {
        QORBaseUnknown_var found;
        const HRESULT result = native.Seek(m_uuid, hint, document, inSession, "QORBaseUnknown", &found.Out());
        const QORSymbolicLink* link = found ? QORSymbolicLink::create(found.Get()) : nullptr;
        EXPECT_EQ(link && link->GetUUID() == m_uuid, SUCCEEDED(result));
        return result;
    };
    // The hint decides over the document passed in: the part is found although another document is
    // given. The last call shows the reverse, where a hint to the other document makes the search
    // fail although the part is passed. Without a hint the passed document is searched.
    EXPECT_EQ(seek(m_hint, &pointing), S_OK);
    EXPECT_EQ(seek({}, m_part), S_OK);
    EXPECT_EQ(seek({}, &pointing), HR_LINKSOLVE_NoSuchUuid);
    QORRef<QORIDocId> docId;
    _SEQUENCE_octet sequence;
    ASSERT_EQ(pointing.GetDocId(&docId.Out()), S_OK);
    ASSERT_EQ(QORCreateSequenceFromDocId(sequence, docId.Get()), S_OK);
    EXPECT_EQ(seek(QORAssembleHint_B(QORGetDocIdId(), sequence, {}, {}), m_part), HR_LINKSOLVE_NoSuchUuid);
}

TEST_F(Solver, ResolvesAComponentNameThroughItsContext)
{
    const QORComponentId component = ProductStructure::Authoring().CreateReference("reference");
    const QORLinkSolver_var solver = SolverOf(RootName("x", "ZYREX"));
    // Both binds use one solver and one component, and just the flag of the push differs. With
    // true the name is refused as invalid, and with false the bind gets as far as finding no root
    // for it.
    solver->GetStaticSolver()->PushContextComponent(component, true);
    EXPECT_EQ(Bind(solver), HR_LINKSOLVE_InvalidLink);
    solver->GetStaticSolver()->PushContextComponent(component, false);
    EXPECT_EQ(Bind(solver), HR_LINKSOLVE_NoSuchUuid);
}

TEST_F(Solver, BelowARootTakesLightNamesAndRefusesMalformedOnes)
{
    const QORLinkSolver_var root = SolverOf(NameWithSteps({}));
    const auto below = [&](const _SEQUENCE_octet& name, const _SEQUENCE_octet& record = {}) {
        return QORLinkSolver::CreateFromRoot(*root, QORLinkSequenceName(name), true, false, record);
    };
    // A name that adds nothing to the root gives back the root's own solver and not a new one. A
    // malformed name gives an empty reference, so callers must check the result before they bind
    // it.
    EXPECT_EQ(below({}), root);
    EXPECT_EQ(below({'o'}), root);
    EXPECT_FALSE(below({9, 1}));

    _SEQUENCE_octet lightName;
    EXPECT_EQ(QORLinkSequenceName(m_name).GetLigthName(lightName), S_OK);
    // The name is the same one that binds in the next line. The malformed record alone is enough
    // for the solver to be refused.
    EXPECT_FALSE(below(lightName, {5, 0, 200}));
    EXPECT_EQ(Bind(below(lightName)), S_OK);
    EXPECT_EQ(m_bound.Get(), m_inner);
    // The root was never bound directly: binding the solver below it has bound it too.
    EXPECT_EQ(root->GetStatus(), Status::Bound);
}

TEST_F(Solver, IsRebuiltFromTheRecordOfItsName)
{
    using Version = QORLinkSplittedName::Version;
    _SEQUENCE_octet record;
    ASSERT_TRUE(SUCCEEDED(SolverOf(m_name)->GetLightNameStreamFor_CDATA_PLMDocID_Unknown(record)));
    const auto rebuild = [&](Version version) {
        return QORLinkSolver::CreateFromRecordWithLocator(record, true, false, version, MakeDocId(m_path).Get(),
                                                          nullptr, nullptr);
    };
    for (const Version version : {Version::Current, Version::Older}) {
        EXPECT_EQ(Bind(rebuild(version)), S_OK);
        EXPECT_EQ(m_bound.Get(), m_inner);
    }
    // A value that is neither of the two known versions is refused with an empty reference instead
    // of being read as one of them.
    EXPECT_FALSE(rebuild(Version(2)));

    QORTyxStreamInfo parts(record);
    // Replacing this one part and packing the record again is what makes the rebuilt solver answer
    // true to IsULR().
    EXPECT_EQ(S_OK, parts.SetPart(3u, QORTyxStreamInfo::ProxyId));
    record = parts.Pack();
    EXPECT_TRUE(rebuild(Version::Current)->IsULR());
    // A record cut short by three octets must be recognised as incomplete and yield no solver.
    record.length(record.length() - 3);
    EXPECT_FALSE(rebuild(Version::Current));
}

TEST_F(Solver, ThatHasNoStaticSolverIsTheEmptyNameOfTheCurrentForm)
{
    // The null pointer stands where the static solver would be, so each getter below has to give
    // an empty answer without following it, and binding has to fail instead of crashing.
    const auto binder = QORMakeRef<QORLinkBinder>(nullptr, true, false);
    EXPECT_TRUE(binder->IsANewSequence());
    for (const _SHAREDSEQUENCE_octet part :
         {binder->GetUUID(), binder->GetRn(), binder->GetDocId(), binder->GetAdd(), binder->OldDocType()})
        EXPECT_TRUE(part.empty());
    EXPECT_EQ(&binder->GetLD(), QORLocatorManager::GetLocatorDescriber({}));

    _SEQUENCE_octet hint;
    _SEQUENCE_octet expected;
    ASSERT_EQ(QORLinkPrivateServices::GetHint(expected, {}, {}, {}), S_OK);
    EXPECT_EQ(binder->GetHint(hint), S_OK);
    EXPECT_EQ(hint, expected);
    EXPECT_EQ(binder->GetImplKey(), 0u);
    QORSymbolicLink* link = nullptr;
    EXPECT_EQ(binder->BindSymbolicLink(nullptr, link), E_FAIL);
}

TEST_F(Solver, TableKeepsOneForEachRootThroughUnloadAndRename)
{
    QORDocIdTable documents;
    QORLinkSolverTable table(true, &documents, true, true);
    const QORLinkSequenceName name(m_name);
    // Find() answers null for an unknown name and files nothing, so the size stays 0. Get() below
    // creates the solver and binds it too.
    EXPECT_EQ(table.Find(name), nullptr);
    EXPECT_EQ(table.Size(), 0);

    QORLinkSolver* solver = table.Get(name);
    EXPECT_EQ(solver->GetStatus(), Status::Bound);
    // This table files by root, so the parent of the target, which has the same root, leads to the
    // same solver.
    EXPECT_EQ(table.Get(m_inner->GetParent()), solver);

    QORSymbolicLink::RemoveLinksOnDoc(m_part);
    EXPECT_EQ(table.GetRaw(name), solver);
    SaveAs(*m_part, "b/renamed.QORPart");
    // The solver lost its binding with the links and its document has a new path since, yet the
    // object still leads to it, and by the time of the next check it is bound again. A size of 1
    // shows that no second solver was filed for the new name.
    EXPECT_EQ(table.Find(m_inner), solver);
    EXPECT_EQ(solver->GetStatus(), Status::Bound);
    EXPECT_EQ(table.Size(), 1);
    EXPECT_TRUE(table.CheckCoherence());
}

TEST_F(Solver, TableOfFullNamesTellsObjectsOfOneRootApart)
{
    RestartSession();
    QORLinkSolverTable table(false, nullptr, true, false);
    const _SEQUENCE_octet rootName = NameWithSteps({});
    QORLinkSolver* inner = table.Get(QORLinkSequenceName(m_name));
    // The first argument of the table is false here, so the whole name counts: the root and the
    // object below it get a solver each, where the table of the previous test would give one for
    // both.
    EXPECT_NE(table.Get(QORLinkSequenceName(rootName)), inner);

    table.UpdateOnReidentify();
    // The session was restarted, so the object is looked up in the freshly opened part. The table
    // must find the solver that was filed under the name alone before.
    EXPECT_EQ(table.Find(&GetFeature(Open(kPart), "inner")), inner);
    EXPECT_EQ(table.Size(), 2);
}

// One file named in two environments gives names of one key that are not the same name: each keeps its own solver,
// found again by its name whichever of them came first or has left the names since.
TEST_F(Solver, TableTellsApartNamesOfOneKeyAndKeepsFindingThemAsOthersLeave)
{
    RestartSession();
    QORLinkSolverTable table(true, nullptr, true, false);
    _SEQUENCE_octet hint;
    ASSERT_EQ(QORLinkPrivateServices::GetDocumentLinkableHint(MakeDocId(m_path, "QORPart", "OstelDocEnv").Get(), hint,
                                                              {}, {}),
              S_OK);
    const _SEQUENCE_octet elsewhere = QORAssembleName_B(m_uuid, m_steps, m_locator, hint);
    const QORLinkSequenceName here(m_name), there(elsewhere);
    // These two conditions make the test meaningful: the names collide on their key, and just the
    // full comparison tells them apart. A table that trusted the key would give one solver for
    // both.
    ASSERT_EQ(here.GetNameKey(QORLinkName::CompareMode::Root), there.GetNameKey(QORLinkName::CompareMode::Root));
    ASSERT_FALSE(here.IsSameName(there, QORLinkName::CompareMode::Root));

    QORLinkSolver* const first = table.GetRaw(here);
    QORLinkSolver* const second = table.GetRaw(there);
    EXPECT_NE(first, second);
    EXPECT_EQ(table.GetRaw(here), first);
    EXPECT_EQ(table.GetRaw(there), second);

    // The first to have come is bound, and is filed under its object from then on.
    const QORBaseUnknown* const inner = &GetFeature(Open(kPart), "inner");
    // The object has been fetched from the open part by now, so its container is loaded and a bind
    // within the session can succeed.
    ASSERT_EQ(BindInSession(first), S_OK);
    EXPECT_EQ(table.FindFiled(first->GetPointedObject()), first);
    // The first solver has left the names for the objects. The second shared its key there and
    // must still be reachable.
    EXPECT_EQ(table.GetRaw(there), second);
    EXPECT_EQ(table.Size(), 2);
    EXPECT_TRUE(table.CheckCoherence());

    // Unbound, it leaves the objects and comes back among the names, after the other.
    first->Unbind();
    EXPECT_NE(first->GetStatus(), Status::Bound);
    EXPECT_EQ(table.GetRaw(there), second);
    EXPECT_EQ(table.GetRaw(here), first);
    EXPECT_EQ(table.Size(), 2);
    EXPECT_TRUE(table.CheckCoherence());
    table.RemoveAll();
    EXPECT_EQ(table.Size(), 0);
    EXPECT_EQ(table.FindFiled(inner), nullptr);
}

// Whichever allocation fails while a solver is made for a name, the table is as it was: the solver is filed nowhere and
// the table stays whole. Enough names that the tables of the solvers grow on the way.
TEST_F(Solver, ASolverWhoseFilingRanOutOfMemoryIsInNoIndex)
{
    QORLinkSolverTable table(true, nullptr, true, false);
    std::vector<QORLinkSolver*> made;
    // Room is made beforehand so that push_back never allocates. Otherwise it could be hit by the
    // failure after the table had already filed the solver, and the size would no longer be i.
    made.reserve(40);
    int failures = 0;
    for (int i = 0; i < 40; ++i) {
        const _SEQUENCE_octet name = MakeName({.uuid = "u" + std::to_string(i)});
        const QORLinkSequenceName link(name);
        failures += RetriedUntilMemoryLasts([&] { made.push_back(table.GetRaw(link)); },
                                            [&](int failing) {
                                                EXPECT_TRUE(table.CheckCoherence()) << i << " " << failing;
                                                // Before the solver for number i is made, the table
                                                // holds those for 0 to i - 1, so a failed attempt
                                                // must leave exactly i of them.
                                                EXPECT_EQ(table.Size(), i) << i << " " << failing;
                                            });
        EXPECT_EQ(table.GetRaw(link), made.back()) << i;
    }
    // More failures than names means that at least one name failed more than once, so more than
    // the first allocation of a filing was covered.
    EXPECT_GT(failures, 40);
    table.RemoveAll();
    EXPECT_EQ(table.Size(), 0);
}

TEST_F(Solver, APathIsReplacedOnlyByOneOfTheSameType)
{
    QORRef<QORIDocId> replaced;
    EXPECT_EQ(QORLinkPrivateServices::ReplaceDocId(MakeDocId(m_path).Get(), "/q.QORProduct", &replaced.Out()), E_FAIL);
    // The type is compared without regard to case, and the new identifier has the type in its
    // usual spelling, not the one in the path.
    ASSERT_EQ(QORLinkPrivateServices::ReplaceDocId(MakeDocId(m_path).Get(), "/q.qorpart", &replaced.Out()), S_OK);
    EXPECT_EQ(TypeOf(*replaced), "QORPart");

    _SEQUENCE_octet hint;
    EXPECT_EQ(QORLinkPrivateServices::ReplaceDocIdFromSequence(m_hint, "/q.QORProduct", hint), E_FAIL);
    // A hint that lacks its last octet is refused, and the output stays empty after both failures.
    EXPECT_EQ(QORLinkPrivateServices::ReplaceDocIdFromSequence(m_hint.first(m_hint.size() - 1), "/q.QORPart", hint),
              E_FAIL);
    EXPECT_TRUE(hint.empty());
    EXPECT_EQ(QORLinkPrivateServices::ReplaceDocIdFromSequence(m_hint, "/q.QORPart", hint), S_OK);
    EXPECT_EQ(QORAssembleName_B(m_uuid, m_steps, m_locator, hint), QORReplaceDocStorageName(m_name, "/q.QORPart"));
}

TEST(ResolutionErrors, ForeignCodesAreMappedOntoTheFamily)
{
    using Errors = QORTYXLinkPrivateResolutionError;
    using enum QORDocumentEntity::LoadDocStatus;
    // A foreign failure is translated by the state of the document: it was in the session, so its
    // root must be what is missing. A code of the family is kept as it is, unless the document was
    // not found, which then takes precedence.
    EXPECT_EQ(Errors::GetLocatorResult(E_FAIL, DocInSession, nullptr), HR_LINKSOLVE_NoSuchUuid);
    EXPECT_EQ(Errors::GetLocatorResult(HR_LINKSOLVE_ObjectNotLoaded, DocNotLoaded, nullptr),
              HR_LINKSOLVE_ObjectNotLoaded);
    EXPECT_EQ(Errors::GetLocatorResult(HR_LINKSOLVE_ObjectNotLoaded, DocNotFound, nullptr),
              HR_LINKSOLVE_NoDocumentFound);
    // The same failure means less when nothing could be loaded: within the session the object may
    // just not be loaded, while with default parameters it does not exist.
    EXPECT_EQ(Errors::GetNamingContextResult(E_FAIL, QORBindParameters::GetInSessionBindParameters(), nullptr),
              HR_LINKSOLVE_ObjectNotLoaded);
    EXPECT_EQ(Errors::GetNamingContextResult(E_FAIL, QORBindParams().Get(), nullptr), HR_LINKSOLVE_ObjectDoesNotExist);
    EXPECT_EQ(Errors::GetBrokenItem(E_NOINTERFACE), Errors::LinkResolutionError::None);
    EXPECT_EQ(static_cast<int>(Errors::GetBrokenItem(HR_LINKSOLVE_UnloadableDocument)), 19);
}

TEST(ResolutionSpace, IsOneForEveryRequestAndIsRemovedOnce)
{
    QORLinkResolutionSpace* const space = QORLinkResolutionSpace::GetLinkResolutionSpace();
    // The cast chooses the overload that takes a document, since a bare nullptr does not say which
    // is meant.
    EXPECT_EQ(QORLinkResolutionSpace::GetLinkResolutionSpace(static_cast<const QORDocument*>(nullptr)), space);
    EXPECT_EQ(QORLinkResolutionSpace::GetLinkResolutionSpace(QORComponentId()), space);
    QORLinkResolutionSpaceIterator spaces;
    EXPECT_EQ(spaces++, space);
    EXPECT_EQ(spaces++, nullptr);

    // From here on the pointer must not be used. A fresh iterator below gives a space once more,
    // and the last call removes that one, so that none is left for later tests.
    EXPECT_EQ(space->Remove(), S_OK);
    EXPECT_EQ(QORLinkResolutionSpace::RemoveAll(), S_OK);  // the space removed is not destroyed again
    QORLinkResolutionSpaceIterator again;
    EXPECT_NE(again++, nullptr);
    EXPECT_EQ(again++, nullptr);
    EXPECT_EQ(QORLinkResolutionSpace::RemoveAll(), S_OK);
}
