#pragma once

#include "varnholt/document/object/QORDocumentIdInterfaces.h"
#include "varnholt/naming/names/QORLinkName.h"
#include "varnholt/naming/solvers/QORLinkSolverListener.h"
#include "varnholt/naming/solvers/QORLinkSplittedName.h"

class QORDocIdTable;
class QORDocumentEntity;
class QORError;
class QORIBindParameters;
class QORITyxFunction;
class QORITyxProxySpecifications;
class QORLinkStaticSolver;
class QORQuvAny;
class QORSymbolicLink;
class QORTyxLinkInterface;
class QORTyxUniversalLinkResult;
QOR_HANDLE(QORILinkableObject);

using QORLinkSolver_var = QORRef<QORLinkSolver>;

/// Resolves one link name to the symbolic link of its target, keeps that resolution, and tells its listeners when it is
/// made, lost, broken or renamed. It is also the name that it solves.
///
/// A `synchronous` solver is unbound as soon as the target's symbolic link is removed; another finds out when asked.
/// With `solveEntityOnBind` a bind attaches the pointed document to its entity. A `record` is the tagged record of a
/// function call and a proxy: when it holds either, the solver is a universal link result.
class QORLinkSolver : public QORLinkName, public QORDocEntityListener {
public:
    enum class Status { Bound = 0, IsBinding = 1, NotBound = 2, Broken = 3 };
    enum class ULRTargetType { RealTarget = 0, Proxy = 1, ProxyOfUnreachableTarget = 2, None = 3 };

    /// `document`, when given, is the pointed document; there is then no table.
    static QORLinkSolver_var Create(const QORLinkName& name, bool synchronous, bool solveEntityOnBind,
                                    QORDocIdTable* table = nullptr, QORDocument* document = nullptr);
    static QORLinkSolver_var CreateFromStaticSolver(QORLinkStaticSolver* solver, bool synchronous,
                                                    bool solveEntityOnBind, _SHAREDSEQUENCE_octet record = {});
    /// It starts bound.
    static QORLinkSolver_var CreateBinder(QORSymbolicLink& link, bool synchronous, bool solveEntityOnBind,
                                          QORDocIdTable* table = nullptr);
    /// The solver of a light name below a link table's root solver, which may be the root itself. Empty when the name
    /// or the record is malformed or does not fit the root.
    static QORLinkSolver_var CreateFromRoot(QORLinkSolver& root, const QORLinkName& relativeName, bool synchronous,
                                            bool solveEntityOnBind, _SHAREDSEQUENCE_octet record = {});

    /// From a stored record that also holds the name's parts; empty when it is malformed. The locator is that of PLM
    /// identifiers, the native one, or the one that the record names.
    static QORLinkSolver_var CreateFromRecord(_SHAREDSEQUENCE_octet record, bool synchronous, bool solveEntityOnBind,
                                              QORLinkSplittedName::Version version, _SHAREDSEQUENCE_octet docIdSequence,
                                              QORDocIdTable* table, QORDocument* document);
    static QORLinkSolver_var CreateFromRecordWithDocId(_SHAREDSEQUENCE_octet record, bool synchronous,
                                                       bool solveEntityOnBind, QORLinkSplittedName::Version version,
                                                       QORIDocId* docId, QORDocIdTable* table, QORDocument* document);
    static QORLinkSolver_var CreateFromRecordWithLocator(_SHAREDSEQUENCE_octet record, bool synchronous,
                                                         bool solveEntityOnBind, QORLinkSplittedName::Version version,
                                                         QORIDocId* docId, QORDocIdTable* table, QORDocument* document);

    /// The solver of a universal link on an object. Function and specifications may be null; `solver` must be empty.
    /// With a function, the factory of its calls gives the object to start from: the factory's answer, and no solver,
    /// when it fails or gives none.
    [[nodiscard]] static HRESULT CreateWithFunctionCall(QORBaseUnknown* object, QORITyxFunction* function,
                                                        QORITyxProxySpecifications* specifications,
                                                        QORLinkSolver_var& solver);
    /// The same without function, for an object that its caller holds as linkable already.
    [[nodiscard]] static HRESULT CreateForLinkable(QORILinkableObject& target,
                                                   QORITyxProxySpecifications* specifications,
                                                   QORLinkSolver_var& solver);
    /// A solver that never binds. Only while representations are being checked.
    static QORLinkSolver_var CreateGhost();

    virtual Status GetStatus() const = 0;
    /// Also checks that the target still exists, and unbinds when it does not.
    virtual bool IsBound() = 0;

    /// Null parameters are the default ones. Every success is S_OK. BindLinkable gives a reference; the symbolic link
    /// is lent, and `broken` tells whether a failure is lasting.
    [[nodiscard]] virtual HRESULT Bind(QORIBindParameters* parameters, QORBaseUnknown_var& object) = 0;
    [[nodiscard]] virtual HRESULT BindLinkable(QORIBindParameters* parameters, QORILinkableObject** object) = 0;
    [[nodiscard]] virtual HRESULT BindSymbolicLink(QORIBindParameters* parameters, QORSymbolicLink*& link,
                                                   bool* broken = nullptr) = 0;
    /// Binds in session. E_INVALIDARG when the handle is not empty.
    [[nodiscard]] virtual HRESULT BindToLinkable(QORILinkableObject_var& object) = 0;
    /// Function, specifications and error may be null; only a universal link result uses them.
    [[nodiscard]] virtual HRESULT GetResultTarget(QORBaseUnknown_var& target, QORITyxFunction* function,
                                                  QORITyxProxySpecifications* specifications,
                                                  QORIBindParameters* parameters, ULRTargetType& type,
                                                  QORError** error) = 0;
    /// The same, in session when there are no parameters.
    [[nodiscard]] HRESULT GetResultTarget(QORBaseUnknown_var& target, QORITyxFunction* function,
                                          QORITyxProxySpecifications* specifications, ULRTargetType& type,
                                          QORError** error = nullptr, QORIBindParameters* parameters = nullptr);
    /// The object that the name itself designates, before any function or proxy, when it is in session.
    [[nodiscard]] virtual HRESULT GetStaticTarget(QORILinkableObject_var& object) = 0;

    /// Drop a resolution, with and without the Unload events.
    virtual void Unbind() = 0;
    virtual void ForgetBinding() = 0;
    /// Lets a broken solver be bound again.
    virtual void ResetBroken() = 0;
    /// For the link handler, when the bound symbolic link goes.
    virtual void OnSymbolicLinkRemoved() = 0;
    /// For the link handler, when the bound object was named anew in another document.
    virtual void OnPointedDocumentChanged() = 0;

    /// All lent, and null when there is none. The pointed object is the implementation.
    virtual QORBaseUnknown* GetPointedObject() const = 0;
    virtual QORSymbolicLink* GetSymbolicLink() const = 0;
    virtual QORDocumentEntity* GetDocumentEntity() const = 0;
    virtual QORDocument* GetDocument() const = 0;
    virtual QORLinkStaticSolver* GetStaticSolver() const = 0;
    virtual QORITyxFunction* GetFunction() const = 0;
    virtual QORITyxProxySpecifications* GetProxySpecifications() const = 0;

    /// What tells a link that its target has changed. E_FAIL when the target has no stamp.
    [[nodiscard]] virtual HRESULT GetSynchroStamp(QORQuvAny& version, QORQuvAny& stamp) = 0;

    /// Listeners are not counted. A new one is told at once when the solver is bound or broken. When memory runs out,
    /// E_OUTOFMEMORY, and the listener is neither taken nor told.
    [[nodiscard]] virtual HRESULT AddListener(QORLinkSolverListener* listener) = 0;
    [[nodiscard]] virtual HRESULT RemoveListener(QORLinkSolverListener* listener) = 0;

    /// The universal link result at the end of a virtual object's path; S_FALSE when there is none.
    [[nodiscard]] virtual HRESULT GetLastPathResult(QORLinkSolver_var& result) const = 0;
    virtual bool IsLastPathElementResolvable() = 0;
    /// Hand StorePointingTicket and RemovePointingTicket on to that result.
    [[nodiscard]] virtual HRESULT ForwardPathOperationA(QORTyxLinkInterface* link) = 0;
    [[nodiscard]] virtual HRESULT ForwardPathOperationB(QORTyxLinkInterface* link) = 0;
    /// E_NOTIMPL except for a universal link result.
    [[nodiscard]] virtual HRESULT StorePointingTicket(QORTyxLinkInterface* link) = 0;
    [[nodiscard]] virtual HRESULT RemovePointingTicket(QORTyxLinkInterface* link) = 0;
    /// Makes the proxy anew from the real target.
    virtual void Synchronize() = 0;

    [[nodiscard]] virtual HRESULT GetUniversalLinkResult(QORLinkSolver_var& result) = 0;
    /// The value that a path object keeps for this solver, with a reference for the caller.
    [[nodiscard]] virtual HRESULT CreateUniversalLinkResult(QORTyxUniversalLinkResult*& result) = 0;
    virtual void GetDelegateTypeName(QORUnicodeString& name) const = 0;

    /// The key under which the table of path objects knows the solver. It is set once, and read only then.
    virtual bool HasId() const = 0;
    virtual void SetId(_SHAREDSEQUENCE_octet id) = 0;
    virtual const _SEQUENCE_octet& GetId() const = 0;
};
