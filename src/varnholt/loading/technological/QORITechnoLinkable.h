#pragma once

#include "varnholt/platform/collections/QORList.h"
#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORTie.h"
#include "varnholt/platform/text/QORUnicodeString.h"

class QORITechnoLinkListener;
QOR_HANDLE(QORITechnoLinkable);
QOR_HANDLE(QORITechnoLinkableGeometry);
using QORListPtrQORITechnoLinkable = QORListPtr<QORITechnoLinkable>;

/// An object whose children have names, so that a path such as "default:DocRoot!Body!Geometry:Face!" leads to one.
///
/// Segments end with "!". A protocol P before a name says that its parent is asked through the interface
/// "QORITechnoLinkable" + P, which derives from this one; "default" is this one. Objects are given with a reference,
/// and a null output is E_POINTER.
class QORITechnoLinkable : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORITechnoLinkable, QORBaseUnknown, "86EAA1AC-1540-0000-0280-030BF0000000");

public:
    /// The path from this object, through each of `steps`, to the target.
    [[nodiscard]] virtual HRESULT GetPathName(QORListPtrQORITechnoLinkable steps, const QORBaseUnknown* target,
                                              QORUnicodeString* path) = 0;
    /// The object at the end of a path. The empty path leads to this one.
    [[nodiscard]] virtual HRESULT GetObjectW(std::string_view path, const IID& interfaceId,
                                             QORBaseUnknown** object) = 0;
    /// The same. The objects on the way are appended to `steps`, which may be null, each with a reference.
    [[nodiscard]] virtual HRESULT GetPathObject(std::string_view path, const IID& interfaceId,
                                                QORListPtrQORITechnoLinkable* steps, QORBaseUnknown** object) = 0;

    [[nodiscard]] virtual HRESULT GetLinkProtocol(QORUnicodeString* protocol) = 0;
    [[nodiscard]] virtual HRESULT GetChildName(const QORBaseUnknown* child, QORUnicodeString* name) = 0;
    [[nodiscard]] virtual HRESULT GetNamedChild(std::string_view name, const IID& interfaceId,
                                                QORBaseUnknown** child) = 0;

    [[nodiscard]] virtual HRESULT ListenPathObject(std::string_view path, const IID& interfaceId,
                                                   QORITechnoLinkListener* listener,
                                                   QORListPtrQORITechnoLinkable* steps, QORBaseUnknown** object) = 0;
    [[nodiscard]] virtual HRESULT ListenNamedObject(std::string_view name, const IID& interfaceId,
                                                    QORITechnoLinkListener* listener, QORBaseUnknown** object) = 0;
};

QOR_TIE(QORITechnoLinkable, GetPathName, GetObjectW, GetPathObject, GetLinkProtocol, GetChildName, GetNamedChild,
        ListenPathObject, ListenNamedObject);

/// The protocol "Geometry". An object that answers it does not thereby answer the default protocol.
class QORITechnoLinkableGeometry : public QORITechnoLinkable {
    QOR_INTERFACE_WITH_ID(QORITechnoLinkableGeometry, QORBaseUnknown, "B146F793-5D54-11D4-9EF1-00D0B75124CA");
};

QOR_TIE(QORITechnoLinkableGeometry, GetPathName, GetObjectW, GetPathObject, GetLinkProtocol, GetChildName,
        GetNamedChild, ListenPathObject, ListenNamedObject);
