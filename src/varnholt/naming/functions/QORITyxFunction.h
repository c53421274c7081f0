#pragma once

// What an application implements so that a link points at something computed from its static target.

#include "varnholt/platform/collections/QORList.h"
#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/object/QORBaseUnknown.h"

class QORError;
class QORIBindParameters;
class QORQuvAny;
QOR_HANDLE(QORILinkableObject);
QOR_HANDLE(QORILinkableObjectV2);
QOR_HANDLE(QORITyxDelegateMigration);
QOR_HANDLE(QORITyxFunction);
QOR_HANDLE(QORITyxFunctionCall);
QOR_HANDLE(QORITyxFunctionCallFactory);
QOR_HANDLE(QORITyxUpdateContract);

/// Describes a computation.
class QORITyxFunction : public QORBaseUnknown {
    QOR_INTERFACE(QORITyxFunction, QORBaseUnknown);

public:
    /// The index of the factory that understands the function.
    virtual int GetFunctionCallFactoryID() = 0;
    [[nodiscard]] virtual HRESULT MarshallFunction(_SEQUENCE_octet& octets) const = 0;
};

/// A function applied to one static target.
class QORITyxFunctionCall : public QORBaseUnknown {
    QOR_INTERFACE(QORITyxFunctionCall, QORBaseUnknown);

public:
    /// A success comes with a result, a failure without. `error` may be null.
    [[nodiscard]] virtual HRESULT ComputeFunctionResult(QORIBindParameters* parameters,
                                                        QORILinkableObject* staticTarget, QORBaseUnknown_var& result,
                                                        QORError** error) = 0;
    [[nodiscard]] virtual HRESULT Copy(QORITyxFunctionCall_var& copy) = 0;
    virtual int GetFactoryID() = 0;
    /// May succeed without a function.
    [[nodiscard]] virtual HRESULT GetFunction(QORITyxFunction_var& function) = 0;
    /// The octets must not be empty.
    [[nodiscard]] virtual HRESULT MarshallArgument(_SEQUENCE_octet& octets) = 0;
    [[nodiscard]] virtual HRESULT GetUpdateStamp(QORILinkableObject* staticTarget, int& stamp) = 0;
    [[nodiscard]] virtual HRESULT GetSynchroStamp(QORILinkableObject* staticTarget, QORQuvAny& version,
                                                  QORQuvAny& stamp) = 0;
    [[nodiscard]] virtual HRESULT GetLinkableTarget(QORILinkableObjectV2_var& target) = 0;
};

/// Makes and rebuilds the functions and calls of one factory index.
class QORITyxFunctionCallFactory : public QORBaseUnknown {
    QOR_INTERFACE(QORITyxFunctionCallFactory, QORBaseUnknown);

public:
    /// The call of the function on an object, with its static target. When `source` is itself a call, composes the two.
    [[nodiscard]] virtual HRESULT CreateFunctionCall(QORBaseUnknown* source, QORITyxFunction* function,
                                                     QORITyxFunctionCall_var& call,
                                                     QORILinkableObject_var& staticTarget) = 0;
    [[nodiscard]] virtual HRESULT UnmarshallFunctionCall(QORITyxFunction* function, const _SEQUENCE_octet& argument,
                                                         QORILinkableObject* staticTarget,
                                                         QORITyxFunctionCall_var& call) = 0;
    [[nodiscard]] virtual HRESULT UnmarshallFunction(const _SEQUENCE_octet& octets, QORITyxFunction_var& function) = 0;
    [[nodiscard]] virtual HRESULT GetExistingFunctionCall(QORBaseUnknown* source, QORITyxFunction* function,
                                                          QORITyxFunctionCall_var& call) = 0;
    /// The living calls whose result is `source`.
    [[nodiscard]] virtual HRESULT GetExistingFunctionCalls(QORBaseUnknown* source, QORITyxFunction* function,
                                                           QORListVal<QORITyxFunctionCall_var>& calls) = 0;
};

/// Answered by an object that stands for the result of a function, so that links to it become function calls.
class QORITyxDelegateMigration : public QORBaseUnknown {
    QOR_INTERFACE(QORITyxDelegateMigration, QORBaseUnknown);

public:
    virtual int GetFunctionCallFactoryID() = 0;
    [[nodiscard]] virtual HRESULT GetFunction(QORITyxFunction_var& function) = 0;
};

/// Says, by a function, which aspect of a target a link depends on.
class QORITyxUpdateContract : public QORBaseUnknown {
    QOR_INTERFACE(QORITyxUpdateContract, QORBaseUnknown);

public:
    [[nodiscard]] virtual HRESULT GetFunction(QORITyxFunction_var& function) = 0;
};
