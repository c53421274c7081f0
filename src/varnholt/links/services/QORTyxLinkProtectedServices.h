#pragma once

#include "varnholt/platform/collections/QORCommonLists.h"
#include "varnholt/platform/collections/QORSequence.h"

#include <cstddef>

class QORComponentId;
class QORDocument;
class QORIBindParameters;
class QORILinkableObject;
class QORLinkName;
class QORProxySpace;
class QORSymbolProperty;
class QORTyxLinkInterface;

namespace varnholt::detail {

/// The symbols under which the registers of retrieve-all hold links, which only they change.
inline constinit std::size_t g_symbolsInRetrieveAll = 0;

}  // namespace varnholt::detail

/// Link services for the other frameworks of the suite. Objects given through a pointer come with a reference.
class QORTyxLinkProtectedServices {
public:
    enum class RetrieveAllScope { OrdinaryLinks = 0, ImportLinks = 1 };

    // The register of the links that a retrieve-all binds. All answer E_INVALIDARG while the switch NewRetrieveAll3
    // is off, and S_FALSE during a retrieve-all, which then walks the register once more.
    [[nodiscard]] static HRESULT RegisterForOldRetrieveAll(QORTyxLinkInterface* link);
    /// The same for a link that answers `NeedsOldRetrieveAll`, whose caller knows already whether it is an import link.
    [[nodiscard]] static HRESULT RegisterForOldRetrieveAll(QORTyxLinkInterface& link, bool isImportLink);
    /// The same for a link that was just made, which no register holds yet, as none is looked for.
    [[nodiscard]] static HRESULT RegisterNewForOldRetrieveAll(QORTyxLinkInterface& link, bool isImportLink);
    /// S_FALSE also when the link was not registered.
    [[nodiscard]] static HRESULT RemoveForOldRetrieveAll(QORTyxLinkInterface* link);
    /// S_OK when the link left the symbol's import links, or, when the symbol has none, its ordinary ones.
    [[nodiscard]] static HRESULT RemoveForOldRetrieveAll(QORTyxLinkInterface* link, QORSymbolProperty* symbol);
    [[nodiscard]] static HRESULT RemoveForOldRetrieveAll(QORSymbolProperty* symbol);
    /// What a dying link does: as RemoveForOldRetrieveAll, without an answer. In line: every link that dies asks, and
    /// mostly no symbol is registered then, a closing document having taken its symbols out first.
    static void LeaveOldRetrieveAll(QORTyxLinkInterface& link)
    {
        if (varnholt::detail::g_symbolsInRetrieveAll != 0) [[unlikely]]
            LeaveRegisteredSymbol(link);
    }
    [[nodiscard]] static HRESULT UpdateSymbolForOldRetrieveAll(QORTyxLinkInterface* link, QORSymbolProperty* oldSymbol);
    /// Binds every registered link whose target is in session; loads nothing.
    [[nodiscard]] static HRESULT OldRetrieveAllTargets(RetrieveAllScope scope);

    /// In this mode a representation is read to be checked, and its damaged links are kept as ghosts.
    static void SetCheckRepMode(bool on);
    static bool IsCheckRepMode();

    [[nodiscard]] static HRESULT BindFromLinkName(const _SEQUENCE_octet& name, QORIBindParameters* parameters,
                                                  QORBaseUnknown*& object, const char* interfaceName);
    /// The name of an object's symbolic link; E_FAIL when nothing ever pointed at it.
    [[nodiscard]] static HRESULT GetIdentifier(QORBaseUnknown* object, _SEQUENCE_octet& identifier);
    /// The child of that name, if it has a symbolic link already; else E_FAIL.
    [[nodiscard]] static HRESULT GetObjectInLinkCache(QORBaseUnknown* father, const _SEQUENCE_octet& relativeName,
                                                      QORBaseUnknown*& object);
    /// The pointing objects of a document.
    [[nodiscard]] static HRESULT GetEntities(QORDocument* document, QORListValQORBaseUnknown_var& entities);

    [[nodiscard]] static HRESULT GetComplexId(const QORListVal<QORComponentId>& path, QORComponentId& id);
    [[nodiscard]] static HRESULT GetComponentIdFromLinkName(const QORLinkName& name, QORProxySpace* space,
                                                            QORComponentId& id);
    [[nodiscard]] static HRESULT IsARepresentationReference(const QORComponentId& component, bool& isOne);
    [[nodiscard]] static HRESULT GetAuthoringDocumentFromRepRef(const QORComponentId& representation,
                                                                QORDocument*& document);
    /// Whether the object lies in the authoring stream of its representation.
    [[nodiscard]] static HRESULT IsInMainSD(QORILinkableObject* object, bool& isInMain);
    static bool IsGloballyLoaded(QORBaseUnknown* representation);
    [[nodiscard]] static HRESULT LoadGlobally(QORBaseUnknown* representation);

private:
    static void LeaveRegisteredSymbol(QORTyxLinkInterface& link);
};
