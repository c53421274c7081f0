#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"

#include <cstdint>

class QORIBindParameters;
class QORITyxDelegateMigration;
class QORITyxFunction;
class QORLinkSolver;
class QORQuvAny;
class QORUnicodeString;
QOR_HANDLE(QORILinkableObject);

/// What a universal link resolves to.
class QORTyxUniversalLinkResult : public QORBaseUnknown {
    QOR_CLASS(QORTyxUniversalLinkResult, QORBaseUnknown);

public:
    /// The target itself, never a proxy's value. Nothing is loaded.
    [[nodiscard]] virtual HRESULT GetRealResultTarget(QORBaseUnknown_var& target) = 0;
};

/// A result that wraps a solver, or holds its target directly. The getters answer E_FAIL when it has neither.
class QORTyxULRForPLO final : public QORTyxUniversalLinkResult {
    QOR_CLASS(QORTyxULRForPLO, QORTyxUniversalLinkResult);

public:
    QORTyxULRForPLO();
    /// The function must be null.
    explicit QORTyxULRForPLO(QORBaseUnknown* object, QORITyxFunction* function = nullptr);
    /// Belongs to the older binding: reports, and leaves the result empty.
    explicit QORTyxULRForPLO(QORLinkSolver& solver);
    QORTyxULRForPLO(const QORTyxULRForPLO& other);
    ~QORTyxULRForPLO() override;

    /// Null for null.
    static QORRef<QORTyxULRForPLO> CreateUniversalLinkResult(QORLinkSolver* solver);
    /// Holds the function call that an object stands for, or its static target when the factory makes no call.
    [[nodiscard]] static HRESULT CreateULRWithFunctionCall(QORITyxDelegateMigration* delegate,
                                                           QORRef<QORTyxULRForPLO>& result);

    /// Belongs to the older binding: reports, and leaves the result as it is.
    void RegisterBinderTPO();

    [[nodiscard]] HRESULT GetRealResultTarget(QORBaseUnknown_var& target) override;
    /// The real target or a proxy's value, even a stale one.
    [[nodiscard]] HRESULT GetResultTarget(QORBaseUnknown_var& target) const;
    [[nodiscard]] HRESULT GetStaticTarget(QORILinkableObject_var& target) const;
    /// The result target or, when that is a port, what it points at.
    [[nodiscard]] HRESULT GetUnfoldResultTarget(QORIBindParameters* parameters, QORBaseUnknown_var& target) const;
    /// Whether the solver has a real target or a valid proxy; the second counts any proxy. False for a held object.
    bool HasResultTarget(QORBaseUnknown_var& target);
    bool DummyHasResultTarget(QORBaseUnknown_var& target);

    [[nodiscard]] HRESULT GetSynchroStamp(QORQuvAny& version, QORQuvAny& stamp) const;
    /// Gives the solver's integer stamp, and yet always answers E_FAIL.
    [[nodiscard]] HRESULT GetUpdateStamp(int& stamp) const;

    bool HasFunction() const;
    bool HasProxySpecs() const;
    bool HasProxy() const;
    /// The solver with a reference; E_INVALIDARG when `solver` is not null on entry, E_FAIL when the result holds none.
    [[nodiscard]] HRESULT GetSolver(QORLinkSolver*& solver) const;
    /// The late type of the delegate that would stand for the result.
    void Dump(QORUnicodeString& text) const;
    std::uint32_t GetULRHashCode() const;
    bool IsEmpty() const { return !m_solver && !m_object; }
    /// The same solver and the same held object.
    bool IsEqual(const QORBaseUnknown* other) const override;

private:
    QORBaseUnknown_var GetHeldObject() const;

    QORRef<QORLinkSolver> m_solver;
    QORBaseUnknown_var m_object;
};
