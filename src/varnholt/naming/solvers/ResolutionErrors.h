#pragma once

#include "varnholt/naming/link_table/QORDocumentEntity.h"
#include "varnholt/naming/solvers/LinkResolutionCodes.h"

class QORIBindParameters;
class QORINamingContext;

class QORTYXLinkResolutionError {
public:
    /// The empty text for a code that is no link resolution code. Always S_OK.
    [[nodiscard]] static HRESULT GetErrorReason(HRESULT code, QORUnicodeString& reason);
};

/// Maps what locators and naming contexts answer onto the link resolution codes.
class QORTYXLinkPrivateResolutionError {
public:
    /// The number of a code, from 1 to 23. A solver remembers by it why it is broken.
    enum class LinkResolutionError : std::uint8_t { None = 0 };

    /// The code must be a link resolution code.
    static LinkResolutionError GetLinkErrorResult(HRESULT code);
    [[nodiscard]] static HRESULT GetCode(LinkResolutionError item);
    /// None unless the code marks a link as broken, as opposed to unresolvable for now.
    static LinkResolutionError GetBrokenItem(HRESULT code);

    /// For a locator that found nothing. Removes a document that was opened in vain.
    [[nodiscard]] static HRESULT GetLocatorResult(HRESULT code, QORDocumentEntity::LoadDocStatus status,
                                                  QORDocument* document);
    [[nodiscard]] static HRESULT GetNamingContextResult(HRESULT code, QORIBindParameters* parameters,
                                                        QORINamingContext* context);
    [[nodiscard]] static HRESULT ComputeZYREXNamingContextError(QORDocumentEntity::LoadDocStatus status);
};

namespace varnholt {

/// Tells the user, with a sentence of the session's reporter, that a link of `pointing` could not be followed to
/// `pointed`, the identifier of its document (a path, or the name of a document that had no file), and why: the
/// document does not hold the target, it had no file when the link was saved, no file of it is found, its file could
/// not be opened (as the entity of the pointed document, when there is one, last saw), or the code.
void ReportUnfollowedLink(const QORDocument& pointing, const QORUnicodeString& pointed, const QORDocumentEntity* entity,
                          HRESULT code);

}  // namespace varnholt
