#pragma once

// Objects given through a pointer come with a reference, and that pointer must be null on entry.

#include "varnholt/naming/path_objects/QORTyxVOUpdateFlavour.h"
#include "varnholt/platform/collections/QORCommonLists.h"
#include "varnholt/platform/object/QORTie.h"

class QORIPLMComponent;
class QORTyxObjectInContext;
QOR_HANDLE(QORITyxVirtualObject);
QOR_HANDLE(QORITyxVOBuilder);
QOR_HANDLE(QORITyxVOLifeCycle);
QOR_HANDLE(QORITyxVORemove);
QOR_HANDLE(QORIVO);
QOR_HANDLE(QORIVOFactory);

/// What every virtual object tells of itself.
class QORITyxVirtualObject : public QORBaseUnknown {
    QOR_INTERFACE(QORITyxVirtualObject, QORBaseUnknown);

public:
    /// The instances that the path begins with, each with a reference. These three answer S_FALSE when there is none.
    [[nodiscard]] virtual HRESULT GetPathOfFirstInstances(QORListPtr<QORIPLMComponent>& instances) = 0;
    [[nodiscard]] virtual HRESULT GetRepInstance(QORIPLMComponent*& instance) = 0;
    [[nodiscard]] virtual HRESULT GetTarget(QORBaseUnknown*& target) = 0;
    /// The reference in which the path begins.
    [[nodiscard]] virtual HRESULT GetRoot(QORIPLMComponent*& root) = 0;
    [[nodiscard]] virtual HRESULT GetObjectInContext(QORTyxObjectInContext*& object) = 0;
};
QOR_TIE(QORITyxVirtualObject, GetPathOfFirstInstances, GetRepInstance, GetTarget, GetRoot, GetObjectInContext);

/// A modeler's way from a path to its virtual object and back. The lists lend their objects.
class QORIVOFactory : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORIVOFactory, QORBaseUnknown, "F5C6E5C4-6FE5-468C-90AE-5BF3E28CBA2D");

public:
    /// Finds or makes the virtual object of a path.
    [[nodiscard]] virtual HRESULT CreateVO(const QORListPtrQORBaseUnknown& path, const QORTyxVOUpdateFlavour& flavour,
                                           QORBaseUnknown*& object) = 0;
    [[nodiscard]] virtual HRESULT GetListForVO(QORBaseUnknown* object, QORListPtrQORBaseUnknown& path,
                                               QORTyxVOUpdateFlavour& flavour) = 0;
    [[nodiscard]] virtual HRESULT GetName(QORUnicodeString& name) = 0;
};

/// Answered by a virtual object.
class QORIVO : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORIVO, QORBaseUnknown, "37136413-B513-4D0B-B5CC-5D4C26573861");

public:
    [[nodiscard]] virtual HRESULT GetVOFactory(QORIVOFactory*& factory) = 0;
};
QOR_TIE(QORIVO, GetVOFactory);

/// Answered by an object with which a path may begin.
class QORITyxVOBuilder : public QORBaseUnknown {
    QOR_INTERFACE(QORITyxVOBuilder, QORBaseUnknown);

public:
    virtual QORIVOFactory_var GetVOFactory() = 0;
};

/// Brought by the library to a modeler's virtual object.
class QORITyxVOLifeCycle : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORITyxVOLifeCycle, QORBaseUnknown, "486A3378-79F2-4A02-A955-7BE479D30F04");

public:
    /// To be called once, when the path is known.
    [[nodiscard]] virtual HRESULT Init() = 0;
    /// Unties the links that point at the object, and has the modeler remove it.
    [[nodiscard]] virtual HRESULT Unload() = 0;
};

/// Answered by a modeler's virtual object.
class QORITyxVORemove : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORITyxVORemove, QORBaseUnknown, "47219847-F03C-46F5-9500-D226ABAA4E86");

public:
    /// Afterwards the object is dead (`IsNull`).
    [[nodiscard]] virtual HRESULT Remove() = 0;
};
