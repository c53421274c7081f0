/*
 * Finds the element of a document that an octet sequence designates. Two reserved sequences are
 * tried first, for the root container and the document itself, then the legacy form that wraps a
 * UUID, and last the document's naming context. The UUID searches are functions fetched by name
 * from a library at run time; when one cannot be obtained, the link counts as invalid.
 */
#include "varnholt/naming/linkables/DocumentElements.h"

#include "varnholt/base/settings/QORTyxKey.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/naming/linkables/QORINamingContext.h"
#include "varnholt/naming/solvers/LinkResolutionCodes.h"
#include "varnholt/platform/collections/QORUuid.h"
#include "varnholt/platform/object/LateBinding.h"

namespace {

constexpr std::uint8_t kLegacyMark = 0x03;

[[nodiscard]] HRESULT FindByUuid(QORDocument& document, const QORUnicodeString& lateType, const QORUuid& uuid,
                                 QORRef<QORBaseUnknown>& element)
{
    // Only the model type searches among elements; every other late type searches among
    // containers.
    if (lateType == theQORTyxKey._Model) {
        const auto find =
            QORGetFunction<QORPlonGetElementByUuid>(kQORLegacyIdentifierLibrary, kQORElementByUuidFunction);
        return find ? find(&document, uuid, element, true) : HR_LINKSOLVE_InvalidLink;
    }
    const auto find =
        QORGetFunction<QORPlonGetContainerByUuid>(kQORLegacyIdentifierLibrary, kQORContainerByUuidFunction);
    return find ? find(&document, uuid, element) : HR_LINKSOLVE_InvalidLink;
}

}  // namespace

HRESULT QORTyxGetUuidFromLegacyIdentifier(const _SEQUENCE_octet& identifier, QORUuid& uuid)
{
    // The mark and the UUID must fill the identifier exactly. The size is tested first, so the
    // mark is never read from an empty identifier, and `uuid` is unchanged on failure.
    if (identifier.size() != 1 + QORUuid::kSize || identifier[0] != kLegacyMark)
        return HR_LINKSOLVE_InvalidLink;
    uuid = QORUuid(std::span<const std::uint8_t>(identifier).subspan<1, QORUuid::kSize>());
    return S_OK;
}

HRESULT QORTyxGetElementBySequenceInDocument(QORDocument* document, const QORUnicodeString& lateType,
                                             const QORQuvKeyValueBlock&, const _SEQUENCE_octet& sequence,
                                             QORRef<QORBaseUnknown>& element)
{
    // Cleared before any return, so that a failure does not leave the caller with an element from
    // an earlier search.
    element.Reset();
    if (!document)
        return HR_LINKSOLVE_DocumentNotLoaded;
    if (sequence == theQORTyxKey._RSeq) {
        element = document->GetRootContainer(QORBaseUnknown::ClassName()).Get();
        return element ? S_OK : E_FAIL;
    }
    if (sequence == theQORTyxKey._DSeq) {
        element = document;
        return S_OK;
    }
    // A sequence of another length or mark goes on to the naming context. Once it reads as a
    // legacy identifier, the UUID search decides alone: its failure is returned, without a second
    // try by name.
    if (QORUuid uuid = QORUuid::Null(); SUCCEEDED(QORTyxGetUuidFromLegacyIdentifier(sequence, uuid)))
        return FindByUuid(*document, lateType, uuid, element);
    return varnholt::FindInNamingContext(document, sequence, element);
}

HRESULT varnholt::FindInNamingContext(QORBaseUnknown* context, const _SEQUENCE_octet& name,
                                      QORRef<QORBaseUnknown>& object)
{
    object.Reset();
    const QORINamingContext_var names = context;
    // A context that gives no QORINamingContext cannot resolve names, which is reported as an
    // invalid link.
    if (!names)
        return HR_LINKSOLVE_InvalidLink;
    return names->GetObject_B(name, nullptr, QORBaseUnknown::ClassName(), &object.Out());
}
