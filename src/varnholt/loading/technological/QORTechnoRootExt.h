#pragma once

#include "varnholt/loading/technological/QORITechnoLinkable.h"
#include "varnholt/naming/linkables/QORExtensionAdapter.h"

class QORTrace;

/// The trace "TechnoDebug", for the modelers that take part in technological links.
extern QORTrace* const TechnoTrace_Ptr;
/// The description that the trace was opened with.
extern const char TechnoTrace_Desc[];

/// The base of the extensions that answer `QORITechnoLinkable`, or another protocol, through its tie. It builds and
/// resolves paths; a derived class names the children.
class QORTechnoRootExt : public QORExtensionAdapter {
    QOR_CLASS(QORTechnoRootExt, QORExtensionAdapter);

public:
    [[nodiscard]] HRESULT GetPathName(QORListPtrQORITechnoLinkable steps, const QORBaseUnknown* target,
                                      QORUnicodeString* path);
    [[nodiscard]] HRESULT GetObjectW(std::string_view path, const IID& interfaceId, QORBaseUnknown** object);
    /// A path of more than a thousand steps leads nowhere.
    [[nodiscard]] HRESULT GetPathObject(std::string_view path, const IID& interfaceId,
                                        QORListPtrQORITechnoLinkable* steps, QORBaseUnknown** oTarget);

    [[nodiscard]] virtual HRESULT GetLinkProtocol(QORUnicodeString* protocol) = 0;
    [[nodiscard]] virtual HRESULT GetChildName(const QORBaseUnknown* child, QORUnicodeString* name) = 0;
    [[nodiscard]] virtual HRESULT GetNamedChild(std::string_view name, const IID& interfaceId,
                                                QORBaseUnknown** child) = 0;

    /// These two register nothing, and give no object.
    [[nodiscard]] HRESULT ListenPathObject(std::string_view path, const IID& interfaceId,
                                           QORITechnoLinkListener* listener, QORListPtrQORITechnoLinkable* steps,
                                           QORBaseUnknown** object);
    [[nodiscard]] HRESULT ListenNamedObject(std::string_view name, const IID& interfaceId,
                                            QORITechnoLinkListener* listener, QORBaseUnknown** object);
};
