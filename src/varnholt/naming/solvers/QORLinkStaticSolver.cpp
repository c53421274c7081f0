/*
 * Chooses and builds the static solver for a link. A symbolic link gives a bound solver at once. A
 * name first gets a solver for its root, picked by how its sequence checks out, and is then
 * wrapped in a second binder if it has a relative name. Solvers reach their document through an
 * entity, which a table can supply, and the conversions between bound and unbound carry that
 * entity over or make an unshared one from it.
 */
#include "varnholt/naming/solvers/QORLinkStaticSolver.h"

#include "varnholt/naming/link_table/QORDocIdTable.h"
#include "varnholt/naming/locating/QORLocatorDescriber.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/naming/names/QORLinkSequenceName.h"
#include "varnholt/naming/solvers/QORLinkBound.h"
#include "varnholt/naming/solvers/QORLinkRnStaticBinder.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"

namespace {

/// Keeps a malformed name, so that it is saved as it was read. It never binds.
class QORLinkInvalidNameSolver final : public QORLinkStaticSolver {
public:
    explicit QORLinkInvalidNameSolver(const QORLinkName& name)
    {
        static_cast<void>(name.GetCompleteName(m_name));  // a stored name gives its octets as they are
    }

    const char* GetNameClass() const override { return "QORLinkInvalidNameSolver"; }

    _SHAREDSEQUENCE_octet GetUUID() const override { return {}; }
    QORLocatorDescriber& GetLD() const override { return *QORLocatorManager::GetLocatorDescriber({}); }
    _SHAREDSEQUENCE_octet GetRn() const override { return {}; }
    _SHAREDSEQUENCE_octet GetDocId() const override { return {}; }
    _SHAREDSEQUENCE_octet GetAdd() const override { return {}; }
    bool IsEverythingOk() const override { return false; }
    bool UUIDOK() const override { return false; }

    [[nodiscard]] HRESULT GetCompleteName(_SEQUENCE_octet& name) const override
    {
        name = m_name;
        return S_OK;
    }

    // The constant status makes `GiveRnSolverIN` hand this solver back unwrapped, before it
    // asserts that the name is well formed.
    Status GetStatus() const override { return Status::Broken; }
    [[nodiscard]] HRESULT ResetBrokenItem() override { return E_FAIL; }

    [[nodiscard]] HRESULT Bind(QORIBindParameters*, QORSymbolicLink*& link, bool& broken) override
    {
        link = nullptr;
        broken = true;
        return HR_LINKSOLVE_InvalidLink;
    }

private:
    _SEQUENCE_octet m_name;
};

}  // namespace

QORLinkStaticSolver_var QORLinkStaticSolver::Create(QORSymbolicLink& link, QORDocIdTable* table)
{
    // Stays null when there is neither a table nor a pointed document; the bound solver is then
    // made without an entity.
    QORRef<QORDocumentEntity> entity;
    if (table)
        entity = table->FindOrCreate(link);
    else if (QORDocument* document = link.GetPointedDocument())
        entity = QORDocumentEntity::SharedOf(*document);
    return QORLinkBound::Make(link, std::move(entity));
}

QORLinkStaticSolver_var QORLinkStaticSolver::Create(const QORLinkName& name, bool synchronous,
                                                    QORDocumentEntity& entity)
{
    // The entity is given, so the name goes straight to a root binder without the sequence check
    // of `CreateRoot`.
    return GiveRnSolverIN(name, QORMakeRef<QORLinkRootBinder>(name, &entity), synchronous);
}

QORLinkStaticSolver_var QORLinkStaticSolver::Create(const QORLinkName& name, bool synchronous, QORDocument* document,
                                                    QORDocIdTable* table)
{
    // The relative name is taken from `name` as given, even where `CreateRoot` builds the root
    // from a rewritten sequence.
    return GiveRnSolverIN(name, CreateRoot(name, document, table), synchronous);
}

QORLinkStaticSolver_var QORLinkStaticSolver::CreateBound(QORLinkStaticSolver* unsolved, QORSymbolicLink& link)
{
    QOR_ASSERT_TEXT(unsolved, "UnSolved");  // the caller's contract
    // Binding keeps the entity that the unbound solver had; no table is asked again.
    return QORLinkBound::Make(link, unsolved->GetDocumentEntity());
}

QORLinkStaticSolver_var QORLinkStaticSolver::CreateNotBound(QORLinkStaticSolver* solved, bool synchronous)
{
    QOR_ASSERT_TEXT(solved, "Solved");  // the caller's contract
    QORDocumentEntity* entity = solved->GetDocumentEntity();
    // With no entity to copy, the root is made from the solver's own name alone.
    if (!entity)
        return GiveRnSolverIN(*solved, QORMakeRef<QORLinkHintRootBinder>(*solved), synchronous);
    // What an unbound solver does with its entity (seek the document, take another name) is for it alone.
    const QORRef<QORDocumentEntity> own = entity->Unshared();
    own->Unsolve(false);
    return Create(*solved, synchronous, *own);
}

QORLinkStaticSolver_var QORLinkStaticSolver::CreateStaticSolverFromRoot(QORLinkSolver& root, const QORLinkName& name)
{
    // The caller's root solver is used as it is, and the binder is made even if the relative name
    // is empty.
    return QORMakeRef<QORLinkRnStaticBinder>(&root, name);
}

QORLinkStaticSolver_var QORLinkStaticSolver::CreateRoot(const QORLinkName& name, QORDocument* document,
                                                        QORDocIdTable* table)
{
    QOR_ASSERT_TEXT(!document || !table, "(PointedDoc==NULL) || (Table==NULL)");
    _SEQUENCE_octet rewritten;
    const HRESULT check = QORLinkPrivateServices::CheckSequence(name, rewritten);
    // A malformed name wins over everything else: even with a document given, the result never
    // binds.
    if (FAILED(check))
        return QORMakeRef<QORLinkInvalidNameSolver>(name);
    // A given document makes the rewritten sequence needless, so the name is kept as it stands.
    // For example, S_FALSE with a document comes here, while S_FALSE without one goes on below.
    if (check == S_OK || document)
        return CreateRaw(name, document, table);

    QOR_ASSERT_TEXT(check == S_FALSE, "hr==S_FALSE");
    if (rewritten.empty())
        return QORMakeRef<QORLinkHintRootBinder>(name);
    // The document is null in any case here, since a call with one has returned above.
    return CreateRaw(QORLinkSequenceName(rewritten), nullptr, table);
}

QORLinkStaticSolver_var QORLinkStaticSolver::CreateRaw(const QORLinkName& name, QORDocument* document,
                                                       QORDocIdTable* table)
{
    // Only the table can give an entity that already exists; the other two cases make a new one
    // for this solver, from the document if there is one, else from the name.
    const QORRef<QORDocumentEntity> entity = document ? QORMakeRef<QORDocumentEntity>(*document)
                                             : table  ? table->FindOrCreate(name)
                                                      : QORMakeRef<QORDocumentEntity>(name);
    QOR_ASSERT_TEXT(entity, "ET");
    return QORMakeRef<QORLinkRootBinder>(name, entity.Get());
}

QORLinkStaticSolver_var QORLinkStaticSolver::GiveRnSolverIN(const QORLinkName& name, QORLinkStaticSolver_var root,
                                                            bool synchronous)
{
    QOR_ASSERT_TEXT(root, "Root");
    // Must come before the assertion on the name, which a solver kept for a malformed name would
    // not meet.
    if (root->GetStatus() == Status::Broken)
        return root;
    QOR_ASSERT_TEXT(name.IsEverythingOk(), "Name.IsEverythingOk()");
    // Without a relative name the link's target is the root itself. Otherwise the root becomes a
    // full solver of its own, which the outer binder starts from.
    if (name.GetRn().empty())
        return root;
    return QORMakeRef<QORLinkRnStaticBinder>(QORLinkSolver::CreateFromStaticSolver(root.Get(), synchronous, false),
                                             name);
}

QORBaseUnknown* QORLink_BindInterface(QORBaseUnknown* object, const char* interfaceName)
{
    // A null object, or one for which no symbolic link is made, gives null.
    QORSymbolicLink* link = object ? QORSymbolicLink::create(object) : nullptr;
    return link ? link->QueryInterface(interfaceName) : nullptr;
}
