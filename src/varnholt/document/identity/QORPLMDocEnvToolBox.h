#pragma once

#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/object/Result.h"
#include "varnholt/platform/text/QORQuvKeyString.h"
#include "varnholt/platform/text/QORUnicodeString.h"

class QORBaseUnknown;
class QORComponentId;
class QORIDocEnvironment;
class QORIDocId;
class QORPLMID;
class QORPLMID_Any;
class QORPLMID_Simple;
class QORProxySpace;
struct QORPLMRepositoryLocation;

/// Goes from a stream of a PLM component to the identifier of its document, and back. The same component and stream
/// always give the same text (see docs/formats.md), which link names store. A provider is the name of a repository; a
/// format is given by its key. Identifiers and environments come with a reference for the caller.
class QORPLMDocEnvToolBox {
public:
    /// What the reader answers when the text names no component, is empty, or names one that is not in session.
    static constexpr HRESULT kNotAPlmIdentifier = MakeResult(0x80040A70);
    static constexpr HRESULT kEmptyIdentifier = MakeResult(0x80040A71);
    static constexpr HRESULT kComponentNotInSession = MakeResult(0x80040A72);

    /// E_INVALIDARG for an undefined format, an empty extension, or parts too long for the text.
    [[nodiscard]] static HRESULT GetDocIdFromProxySpaceAndPLMId(const QORProxySpace& space, const QORPLMID& id,
                                                                QORQuvKeyString format, const QORUnicodeString& role,
                                                                const QORUnicodeString& extension, QORIDocId** docId);
    [[nodiscard]] static HRESULT GetDocIdFromComponentId(const QORComponentId& component, QORQuvKeyString format,
                                                         const QORUnicodeString& role,
                                                         const QORUnicodeString& extension, QORIDocId** docId);
    [[nodiscard]] static HRESULT GetDocIdFromPLMId(const QORPLMID& id, QORQuvKeyString format,
                                                   const QORUnicodeString& role, const QORUnicodeString& extension,
                                                   QORIDocId** docId);
    /// For the authoring stream.
    [[nodiscard]] static HRESULT GetDocIdFromPLMId(const QORPLMID& id, const QORUnicodeString& extension,
                                                   QORIDocId** docId);

    /// S_FALSE for an identifier of no PLM environment. `space` becomes that of the component. With
    /// `kComponentNotInSession`, `id` is good for a search by physical identity only.
    [[nodiscard]] static HRESULT GetComponentIdAndPLMIDFromProxySpaceAndDocId(QORProxySpace& space, QORIDocId* docId,
                                                                              QORPLMID& id, QORComponentId& component);
    [[nodiscard]] static HRESULT GetComponentIdFromDocId(QORIDocId* docId, QORComponentId& component);
    [[nodiscard]] static HRESULT GetPLMIdFromDocId(QORIDocId* docId, QORPLMID& id);

    /// S_OK when the identifier's text names the authoring stream of its component, else S_FALSE; E_FAIL when empty.
    [[nodiscard]] static HRESULT IsAssociatedToAuthoringStreamDescriptor(const QORUnicodeString& identifier);

    /// E_FAIL for an unknown provider.
    [[nodiscard]] static HRESULT ProviderToDocEnvName(const QORUnicodeString& provider,
                                                      QORUnicodeString& environmentName);
    /// S_OK and null when nothing implements the provider's environment.
    [[nodiscard]] static HRESULT GetDocEnvFromProvider(const QORUnicodeString& provider,
                                                       QORIDocEnvironment** environment);
    /// S_FALSE for an environment whose documents are no PLM components; `provider` may be set all the same.
    [[nodiscard]] static HRESULT GetProviderFromDocEnv(QORIDocEnvironment* environment, QORUnicodeString& provider);

    /// The identifier of the component that the object is.
    [[nodiscard]] static HRESULT GetPLMID(QORBaseUnknown* object, QORPLMID& id);

    static QORUnicodeString GetHexaName(_SHAREDSEQUENCE_octet octets);
    /// The octets of the first `length` characters; empty unless they are all hexadecimal digits.
    static _SEQUENCE_octet GetSeqFromHexa(const QORUnicodeString& text, int length);

    /// Identifiers that are only good for a search by physical identity. The first appends to `id`.
    [[nodiscard]] static HRESULT GenerateInvalidPLMIDForSearchFromUUID(_SHAREDSEQUENCE_octet octets,
                                                                       const QORUnicodeString& provider, QORPLMID& id);
    [[nodiscard]] static HRESULT GenerateInvalidPLMIDWithParameters(const QORUnicodeString& provider,
                                                                    const QORPLMRepositoryLocation& location,
                                                                    const QORPLMID_Any& physical, QORPLMID_Simple& id);
};
