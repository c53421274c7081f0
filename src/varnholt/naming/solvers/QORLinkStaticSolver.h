#pragma once

#include "varnholt/naming/solvers/QORLinkSolver.h"

class QORIxoRelation;

using QORLinkStaticSolver_var = QORRef<QORLinkStaticSolver>;

/// Resolves a link name on request, and keeps neither the result nor listeners. It is also the name that it solves.
class QORLinkStaticSolver : public QORTyxUnknown, public QORLinkName {
public:
    using Status = QORLinkSolver::Status;

    /// A bound link.
    static QORLinkStaticSolver_var Create(QORSymbolicLink& link, QORDocIdTable* table = nullptr);
    static QORLinkStaticSolver_var Create(const QORLinkName& name, bool synchronous, QORDocumentEntity& entity);
    /// `document`, when given, is the pointed document; there is then no table. A malformed name gives a broken solver.
    static QORLinkStaticSolver_var Create(const QORLinkName& name, bool synchronous, QORDocument* document = nullptr,
                                          QORDocIdTable* table = nullptr);
    /// What replaces a solver when its name is bound, and a bound link when it is no longer.
    static QORLinkStaticSolver_var CreateBound(QORLinkStaticSolver* unsolved, QORSymbolicLink& link);
    static QORLinkStaticSolver_var CreateNotBound(QORLinkStaticSolver* solved, bool synchronous);
    /// The solver of the relative part of `name` below `root`.
    static QORLinkStaticSolver_var CreateStaticSolverFromRoot(QORLinkSolver& root, const QORLinkName& name);

    /// Tells the kinds apart: Bound for a bound link, IsBinding for a root binder, NotBound for a relative-name binder
    /// and Broken for a malformed name.
    virtual Status GetStatus() const = 0;
    /// Null parameters are the default ones. The link is lent; `broken` tells whether a failure is lasting.
    [[nodiscard]] virtual HRESULT Bind(QORIBindParameters* parameters, QORSymbolicLink*& link, bool& broken) = 0;

    /// For a bound link S_OK while its object lives and S_FALSE once it is gone; E_FAIL for the other kinds.
    [[nodiscard]] virtual HRESULT IsSymbolRemoved() const { return E_FAIL; }
    /// Lent; null except for a bound link.
    virtual QORSymbolicLink* GetSymbolicLink() const { return nullptr; }
    virtual QORDocumentEntity* GetDocumentEntity() const { return nullptr; }
    virtual QORDocument* GetDocument() const { return nullptr; }

    /// Forgets why the last bind failed for good; S_FALSE when there was nothing to forget.
    [[nodiscard]] virtual HRESULT ResetBrokenItem() = 0;
    /// Takes over the part of another name that this kind resolves.
    [[nodiscard]] virtual HRESULT DynamicBindingUpdate(const QORLinkName&) { return E_FAIL; }

    /// Have the root resolved through a component: the one that a relation points at, or a given one.
    virtual void SetRelationalContext(QORIxoRelation&) {}
    virtual void PushContextComponent(const QORComponentId&, bool /*pointsGubFromZil*/) {}
    /// Whether the link points from the newer product generation at the older, which never resolves.
    virtual bool IsPointingGubFromZil() const { return false; }

private:
    static QORLinkStaticSolver_var CreateRoot(const QORLinkName& name, QORDocument* document, QORDocIdTable* table);
    static QORLinkStaticSolver_var CreateRaw(const QORLinkName& name, QORDocument* document, QORDocIdTable* table);
    static QORLinkStaticSolver_var GiveRnSolverIN(const QORLinkName& name, QORLinkStaticSolver_var root,
                                                  bool synchronous);
};

/// The object's symbolic link as the named interface, with a reference for the caller; null for a null object.
QORBaseUnknown* QORLink_BindInterface(QORBaseUnknown* object, const char* interfaceName);
