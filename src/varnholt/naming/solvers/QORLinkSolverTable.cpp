#include "varnholt/naming/solvers/QORLinkSolverTable.h"

#include "varnholt/base/reporting/QORTyxDebugLink.h"
#include "varnholt/base/reporting/QORTyxLinkError.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/naming/link_table/QORDocIdTable.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/naming/locating/QORBindParameters.h"
#include "varnholt/naming/names/QORLinkRootName.h"
#include "varnholt/naming/solvers/QORLinkStaticSolver.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"

#include <algorithm>
#include <new>

using CompareMode = QORLinkName::CompareMode;
using Event = QORLinkSolverEvent;
using Status = QORLinkSolver::Status;

namespace {

/// Null when the bind fails.
QORBaseUnknown_var BindInSession(QORLinkSolver& solver)
{
    QORBaseUnknown_var object;
    return SUCCEEDED(solver.Bind(QORBindParameters::GetInSessionBindParameters(), object)) ? object : nullptr;
}

/// For a solver whose target is known to be in session.
void Rebind(QORLinkSolver& solver)
{
    if (solver.GetStaticSolver()->IsPointingGubFromZil() || BindInSession(solver))
        return;
    solver.ResetBroken();
    // Only a report: stored names can be equal and yet lead to different documents.
    const QORBaseUnknown_var bound = BindInSession(solver);
    QOR_CHECK_TEXT(bound, "SUCCEEDED(rc)");
}

/// The file that the solver's name names.
QORUnicodeString FileOf(const QORLinkSolver& solver)
{
    QORUnicodeString file;
    solver.GetFileFromName_B(file);
    return file;
}

std::uintptr_t KeyOf(const QORBaseUnknown* object)
{
    return reinterpret_cast<std::uintptr_t>(QORImplOf(object));
}

QORSymbolicLink& SymbolicLinkOf(QORBaseUnknown* object)
{
    QORSymbolicLink* link = QORSymbolicLink::create(object);
    QOR_ASSERT_TEXT(link, "CSL");
    return *link;
}

}  // namespace

void QORLinkSolverTable::Index::Insert(QORLinkSolver& solver, Key key)
{
    const bool isNew = m_keys.InsertNew(Filed{&solver, key});
    QOR_ASSERT_TEXT(isNew, "res==1");
    if (!isNew)
        return;
    auto later = m_later.end();
    try {
        if (!m_first.Find(AsPointer(key)))
            m_first.Insert({AsPointer(key), &solver});
        else
            (later = m_later.try_emplace(key).first)->second.push_back(&solver);
    } catch (...) {
        // Memory ran out: the solver is filed nowhere, and no key is left with an empty list of later ones.
        if (later != m_later.end() && later->second.empty())
            m_later.erase(later);
        m_keys.Erase(&solver);
        throw;
    }
}

bool QORLinkSolverTable::Index::Remove(QORLinkSolver& solver)
{
    Filed* const filed = m_keys.Find(&solver);
    if (!filed)
        return false;
    const Key key = filed->key;
    m_keys.EraseFound(filed);
    const auto later = m_later.find(key);
    auto* const first = m_first.Find(AsPointer(key));
    if (first->value == &solver) {
        if (later == m_later.end()) {
            m_first.EraseFound(first);
            return true;
        }
        // The next to have come takes the first's place.
        first->value = later->second.front();
        later->second.erase(later->second.begin());
    } else {
        std::erase(later->second, &solver);
    }
    if (later->second.empty())
        m_later.erase(later);
    return true;
}

template <class Predicate>
QORLinkSolver* QORLinkSolverTable::Index::Find(Key key, Predicate matches) const
{
    const auto* const first = m_first.Find(AsPointer(key));
    if (!first)
        return nullptr;
    if (matches(first->value))
        return first->value;
    const auto later = m_later.find(key);
    if (later == m_later.end())
        return nullptr;
    const auto found = std::ranges::find_if(later->second, matches);
    return found == later->second.end() ? nullptr : *found;
}

/// Brackets a public operation: files what must be filed anew, and checks the table before and after.
class QORLinkSolverTable::Operation {
public:
    explicit Operation(QORLinkSolverTable& table)
        : m_table(table)
    {
        m_table._FlushIfNecessary();
        Check();
    }
    ~Operation() { Check(); }

private:
    void Check() const
    {
        if (QORTyxLinkError::CheckEnabled(true) && !m_table.CheckCoherence())
            QORTyxLinkError::QORTyxBrokenContratPanic(QORTyxLinkError::Internal, "LinkSolver Table verolee",
                                                      "CheckCoherence()");
    }

    QORLinkSolverTable& m_table;
};

QORLinkSolverTable::QORLinkSolverTable(bool rootMode, QORDocIdTable* docIdTable, bool synchronous,
                                       bool solveEntityOnBind)
    : m_docIdTable(docIdTable)
    , m_mode(rootMode ? CompareMode::Root : CompareMode::Full)
    , m_synchronous(synchronous)
    , m_solveEntityOnBind(solveEntityOnBind)
{
}

QORLinkSolverTable::~QORLinkSolverTable()
{
    RemoveAll();
}

bool QORLinkSolverTable::CheckCoherence() const
{
    return m_solvers.size() == m_byName.Size() + m_byObject.Size();
}

void QORLinkSolverTable::RemoveAll()
{
    const Operation operation(*this);
    std::vector<QORLinkSolver_var> solvers = std::exchange(m_solvers, {});
    ++m_changes;
    m_byName = {};
    m_byObject = {};
    // Each solver is let go of as soon as it no longer tells the table anything, in the one visit to it.
    for (QORLinkSolver_var& solver : solvers) {
        // Always S_OK: the solver reports a listener that it did not have.
        static_cast<void>(solver->RemoveListener(this));
        solver = nullptr;
    }
}

// Filing

void QORLinkSolverTable::File(QORLinkSolver& solver)
{
    ++m_changes;
    if (!m_byName.Remove(solver))
        m_byObject.Remove(solver);
    if (solver.GetStatus() == Status::Bound && !solver.IsULR())
        m_byObject.Insert(solver, KeyOf(solver.GetPointedObject()));
    else
        m_byName.Insert(solver, solver.GetNameKey(m_mode));
}

void QORLinkSolverTable::_FlushIfNecessary()
{
    if (!std::exchange(m_mustRefile, false))
        return;
    ++m_changes;
    for (const QORLinkSolver_var& solver : m_solvers)
        if (m_byName.Remove(*solver))
            m_byName.Insert(*solver, solver->GetNameKey(m_mode));
}

QORLinkSolver* QORLinkSolverTable::InsertNewSolver(const QORLinkSolver_var& solver)
{
    m_solvers.push_back(solver);
    try {
        File(*solver);
        if (FAILED(solver->AddListener(this)))
            throw std::bad_alloc();
    } catch (...) {
        // Memory ran out: the table is as it was, and holds and files nothing of the solver.
        if (!m_byName.Remove(*solver))
            m_byObject.Remove(*solver);
        m_solvers.pop_back();
        throw;
    }
    return solver.Get();
}

// A solver moves in one step, once its change is done, so the table is whole for whoever else hears the event.
void QORLinkSolverTable::OnEvent(QORLinkSolver& solver, const QORLinkSolverEvent& event)
{
    _FlushIfNecessary();
    if (event.kind == Event::Kind::Broken) {
        static_cast<void>(QORTyxRegisterBrokenLink(FileOf(solver)));  // a session that is gone keeps no broken links
        return;
    }

    if (event.when == Event::When::After)
        File(solver);
    QORTyxDebugLink::TraceTPOIdCouple(solver, &event);
}

// Lookups

QORLinkSolver* QORLinkSolverTable::FindByName(const QORLinkName& name, Folder folder) const
{
    if (m_byName.Size() == 0 || name.HasProxySpecs())
        return nullptr;
    return m_byName.Find(name.GetNameKey(m_mode), [&](QORLinkSolver* solver) {
        return solver->IsSameName(name, m_mode) && (folder == Folder::Any || solver->GetDocId() == name.GetDocId());
    });
}

QORLinkSolver* QORLinkSolverTable::FindByObject(const QORBaseUnknown* object) const
{
    return m_byObject.Find(KeyOf(object), [](QORLinkSolver* solver) { return solver->GetStatus() == Status::Bound; });
}

QORLinkSolver_var QORLinkSolverTable::MakeSolver(const QORLinkName& name) const
{
    return QORLinkSolver::Create(name, m_synchronous, m_solveEntityOnBind, m_docIdTable);
}

/// When nothing is found, `made` is a solver of the name that is not in the table.
QORLinkSolver* QORLinkSolverTable::Find(const QORLinkName& fullName, QORLinkSolver_var& made)
{
    const QORLinkRootName rootName(fullName);
    const QORLinkName& name = m_mode == CompareMode::Root ? rootName : fullName;
    made = MakeSolver(name);
    const QORBaseUnknown_var object = BindInSession(*made);
    if (!object || made->IsULR())
        return FindByName(name);

    // A solver bound to the object names it through the object's own symbolic link, which rebinding keeps: its file
    // stays what it was, and nothing is taken along.
    if (QORLinkSolver* found = FindByObject(object.Get())) {
        Rebind(*found);
        return found;
    }
    QORLinkSolver* found = FindByName(*made);
    if (!found)
        found = FindByName(name);
    if (found) {
        const QORUnicodeString named = FileOf(*found);
        Rebind(*found);
        NoteTakenAlong(*found, named);
    }
    return found;
}

/// When nothing is found, `link` is the symbolic link that a new solver would be bound to.
QORLinkSolver* QORLinkSolverTable::Find(QORBaseUnknown* object, QORSymbolicLink*& link)
{
    QOR_ASSERT_TEXT(object, "iCBU");  // the caller's contract
    object = object->GetImpl();
    if (m_mode == CompareMode::Root) {
        if (!link)
            link = &SymbolicLinkOf(object);
        if (!link->IsVOLocator())
            link = link->GetRootFather();
        QOR_ASSERT_TEXT(link, "CSL");
        object = link->GetPointedObject().Get();
    }

    if (QORLinkSolver* found = FindByObject(object)) {
        if (object->IsNull())
            found->Unbind();
        return found;
    }

    if (!link)
        link = &SymbolicLinkOf(object);
    QORLinkSolver* found = FindByName(*link);
    if (found && !object->IsNull()) {
        const QORUnicodeString named = FileOf(*found);
        found->ResetBroken();
        // Stored names can be equal and yet lead to different documents: a solver of the name that does not reach
        // this very object in session is another target's, and the object gets a solver of its own.
        const QORBaseUnknown_var bound = BindInSession(*found);
        if (!bound || KeyOf(bound.Get()) != KeyOf(object))
            return nullptr;
        NoteTakenAlong(*found, named);
    }
    return found;
}

// A solver that a lookup by name found, for an object or a name in session whose file lies elsewhere than the solver
// named it, and bound, now leads there for every link of the pointing document that it serves: that document's next
// save names the new place, as after a follow that finds a moved file, whatever becomes of the change that made the
// lookup. A read-only document stays as it is.
void QORLinkSolverTable::NoteTakenAlong(const QORLinkSolver& solver, const QORUnicodeString& named) const
{
    if (!m_docIdTable || !m_docIdTable->GetDocumentProperty())
        return;
    const QORUnicodeString lies = FileOf(solver);
    if (named.IsNull() || lies.IsNull() || named == lies)
        return;
    if (QORDocument* pointing = m_docIdTable->GetDocumentProperty()->GetDocument())
        QORMarkModifiedOnceOpened(*pointing, true);
}

QORLinkSolver* QORLinkSolverTable::Find(const QORLinkName& name)
{
    const Operation operation(*this);
    QORLinkSolver_var made;
    return Find(name, made);
}

QORLinkSolver* QORLinkSolverTable::Find(QORBaseUnknown* object)
{
    const Operation operation(*this);
    QORSymbolicLink* link = nullptr;
    return Find(object, link);
}

QORLinkSolver* QORLinkSolverTable::Get(const QORLinkName& name)
{
    const Operation operation(*this);
    QORLinkSolver_var made;
    QORLinkSolver* found = Find(name, made);
    return found ? found : InsertNewSolver(made);
}

QORLinkSolver* QORLinkSolverTable::Get(QORBaseUnknown* object)
{
    const Operation operation(*this);
    QORSymbolicLink* link = nullptr;
    if (QORLinkSolver* found = Find(object, link))
        return found;
    return InsertNewSolver(QORLinkSolver::CreateBinder(*link, m_synchronous, m_solveEntityOnBind, m_docIdTable));
}

QORLinkSolver* QORLinkSolverTable::Get(QORBaseUnknown* object, QORSymbolicLink& link)
{
    const Operation operation(*this);
    QORSymbolicLink* filed = &link;
    if (QORLinkSolver* found = Find(object, filed))
        return found;
    return InsertNewSolver(QORLinkSolver::CreateBinder(*filed, m_synchronous, m_solveEntityOnBind, m_docIdTable));
}

QORLinkSolver* QORLinkSolverTable::Get(QORLinkSolver* solver)
{
    QOR_ASSERT_TEXT(solver, "Solver");  // the caller's contract
    return solver->IsBound() && !solver->IsULR() ? Get(solver->GetPointedObject()) : Get(*solver);
}

QORLinkSolver* QORLinkSolverTable::GetRaw(const QORLinkName& fullName, Folder folder)
{
    const Operation operation(*this);
    const QORLinkRootName rootName(fullName);
    const QORLinkName& name = m_mode == CompareMode::Root ? rootName : fullName;
    QORLinkSolver* found = FindByName(name, folder);
    return found ? found : InsertNewSolver(MakeSolver(name));
}

QORLinkSolver* QORLinkSolverTable::GetRaw(const QORLinkSolver_var& solver)
{
    QOR_ASSERT_TEXT(solver, "Solver");  // the caller's contract
    const Operation operation(*this);
    QORLinkSolver* found = solver->IsBound() && !solver->IsULR() ? Find(solver->GetPointedObject()) : Find(*solver);
    return found ? found : InsertNewSolver(solver);
}
