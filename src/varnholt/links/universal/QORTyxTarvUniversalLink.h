#pragma once

#include "varnholt/links/universal/QORITyxUniversalLink.h"
#include "varnholt/links/universal/QORTyxLinkAttributes.h"

class QORIPLMComponent;
class QORITyxFunction;
class QORITyxProxySpecifications;
class QORITyxUpdateContract;
class QORPLMID;
class QORStreamDefinition;
class QORTyxObjectInContext;
class QORTyxVOUpdateFlavour;

/// Makes universal links. `link` must be null on entry (else E_INVALIDARG) and gets a reference. Functions,
/// specifications, flavours and contracts may be null; a contract brings the function.
class QORTyxTarvUniversalLink {
public:
    /// To an object. Without a function it must be linkable.
    [[nodiscard]] static HRESULT Create(QORBaseUnknown* object, QORITyxUniversalLink*& link,
                                        QORITyxUpdateContract* contract = nullptr);
    [[nodiscard]] static HRESULT Create(QORBaseUnknown* object, QORITyxFunction* function,
                                        QORITyxProxySpecifications* specifications, QORITyxUniversalLink*& link);

    /// To a virtual object, which is updated as the flavour says. E_NOTIMPL when nothing can make its snapshot.
    [[nodiscard]] static HRESULT Create(const PLMITyxVirtualObjectDescriptor_var& descriptor,
                                        QORITyxUniversalLink*& link, QORITyxFunction* function,
                                        QORITyxProxySpecifications* specifications,
                                        const QORTyxVOUpdateFlavour* flavour);
    [[nodiscard]] static HRESULT Create(const QORTyxObjectInContext* object, QORITyxUniversalLink*& link,
                                        QORITyxFunction* function, QORITyxProxySpecifications* specifications,
                                        const QORTyxVOUpdateFlavour* flavour);
    [[nodiscard]] static HRESULT Create(const QORListPtr<QORIPLMComponent>& path, QORBaseUnknown* object,
                                        const QORTyxVOUpdateFlavour& flavour, QORITyxUniversalLink*& link,
                                        QORITyxUpdateContract* contract = nullptr);
    [[nodiscard]] static HRESULT Create(const QORListPtr<QORIPLMComponent>& path, QORBaseUnknown* object,
                                        QORITyxFunction* function, QORITyxProxySpecifications* specifications,
                                        const QORTyxVOUpdateFlavour* flavour, QORITyxUniversalLink*& link);

    /// The same without a flavour; a descriptor that is only a target in a document gives a link to that object.
    [[nodiscard]] static HRESULT CreateV2(const PLMITyxVirtualObjectDescriptor_var& descriptor,
                                          QORITyxUniversalLink*& link, QORITyxFunction* function = nullptr,
                                          QORITyxProxySpecifications* specifications = nullptr);
    [[nodiscard]] static HRESULT CreateV2(const QORTyxObjectInContext* object, QORITyxUniversalLink*& link,
                                          QORITyxFunction* function = nullptr,
                                          QORITyxProxySpecifications* specifications = nullptr);

    /// To a component that need not be in session. The identifier must be valid for remote usage.
    [[nodiscard]] static HRESULT CreateFromPLMID(const QORPLMID& id, QORITyxUniversalLink*& link);
    /// A link that is synchronised as long as these attributes of the pointed component keep their values.
    /// E_INVALIDARG when one cannot be read or belongs to an extension type.
    [[nodiscard]] static HRESULT
    CreateSynchroBasedOnAttributesLink(const PLMITyxVirtualObjectDescriptor_var& descriptor,
                                       const QORTyxSynchroAttributes& attributes, QORITyxUniversalLink*& link);
    /// Reads what `QORTyxLink::StreamComplete` wrote, or its older form. E_INVALIDARG for anything else.
    [[nodiscard]] static HRESULT GetUniversalLinkFromCompleteStream(QORStreamDefinition& stream,
                                                                    QORITyxUniversalLink*& link);
};

/// The short way to a universal link without function or proxy.
class QORTyxUniversalLinkFactory {
public:
    [[nodiscard]] static HRESULT Create(QORBaseUnknown* object, QORITyxUniversalLink*& link);
    /// The instance and the object may be null.
    [[nodiscard]] static HRESULT Create(const QORListPtr<QORIPLMComponent>& path, QORIPLMComponent* instance,
                                        QORBaseUnknown* object, QORITyxUniversalLink*& link);
};
