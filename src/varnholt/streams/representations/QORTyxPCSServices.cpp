/*
 * Finds what a component has to show: a loading context for a visualisation stream, prepared from
 * its URL and stamp, or a document that is already loaded. Both paths start from a streams access
 * built on the component and search its stream descriptors. The couples carry an object in and its
 * context and validity out, and can also resolve the object to its identifiers.
 */
#include "varnholt/streams/representations/QORTyxPCSServices.h"

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/platform/collections/QORUuid.h"
#include "varnholt/platform/identifiers/QORPLMID.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"

namespace {

using Key = QORTyxLoadableDataUniqueKey;

const QORTyxStreamDescriptorObjectImpl* ChooseVisualisation(const QORTyxComponentStreamsAccess& access)
{
    if (const auto* visualisation = access.GetSDByFormatAndRole(QORTyxStreamDescriptorFormat_AuthoringVisu, {}))
        return visualisation;
    // The main authoring stream serves only if its late type is vmz; with another type, the search
    // goes on to the index stream.
    if (const auto* main = access.GetMainAuthoringSD(); main && main->GetLateType() == tyx_cst().vmz)
        return main;
    return access.GetSDByFormatAndRole(QORTyxStreamDescriptorFormat_IndexRep, {});
}

QORDocument* FindLoadedDocument(const QORTyxComponentStreamsAccess& access, const Key& key)
{
    for (const auto& sd : access.GetSDs()) {
        // A matching descriptor without a document is passed over, so a later match can still be
        // found.
        if (sd->GetDocument() && sd->MatchKey(key))
            return sd->GetDocument();
    }
    return nullptr;
}

}  // namespace

IDURLCouple2::IDURLCouple2(QORRef<QORBaseUnknown> id, QORRef<QORRuzBepUrlUsageCtx> url, unsigned char validity)
    : m_id(std::move(id))
    , m_url(std::move(url))
    , m_validity(validity)
{
}

HRESULT IDURLCouple2::GetPLMID(QORPLMID& identifier) const
{
    QORComponentId component;
    // An empty couple fails here, before a component is looked up from a null pointer.
    QOR_RETURN_IF_FAILED(m_id ? QORComponentId::Get(m_id.Get(), component) : E_FAIL);
    QOR_RETURN_IF_FAILED(component.GetPLMID(identifier));
    return identifier.IsSimple() ? S_OK : E_FAIL;
}

HRESULT IDURLCouple2::GetPhysicalID(QORUuid& physicalId) const
{
    QORPLMID identifier;
    QOR_RETURN_IF_FAILED(GetPLMID(identifier));
    physicalId = identifier.GetPhysicalId().GetQORUuid();
    return S_OK;
}

HRESULT QORTyxPCSServices::GetURLForVisuMode2(QORBaseUnknown* object, QORRef<QORRuzBepUrlUsageCtx>& context)
{
    QORComponentId component;
    QOR_RETURN_IF_FAILED(QORComponentId::Get(object, component));
    const QORTyxStreamDescriptorObjectImpl* const sd = ChooseVisualisation(QORTyxComponentStreamsAccess(component));
    if (!sd)
        return E_FAIL;

    QORHovUrl url;
    int stamp = 0;
    sd->GetIndexUrlAndStamp(url, stamp);
    const auto loading = QORMakeRef<QORRuzBepUrlUsageLoadingCtx>(url, stamp, sd->GetLateType(), nullptr);
    loading->EnableLocalVaultCaching();
    context = loading;
    return S_OK;
}

HRESULT QORTyxPCSServices::FillTheIDURLCouplesForVisuMode2(QORQuvArray<IDURLCouple2>& couples)
{
    for (IDURLCouple2& couple : couples) {
        QORRef<QORRuzBepUrlUsageCtx> context = couple.GetUrl();
        // A failure leaves `context` as copied from the couple, so the couple keeps its earlier
        // context with validity 0, and the loop goes on.
        couple.SetValidity(SUCCEEDED(GetURLForVisuMode2(couple.GetId().Get(), context)) ? 1 : 0);
        couple.SetUrl(std::move(context));
    }
    return S_OK;
}

int QORTyxPCSServices::GetFirstLoadedDocumentWithPriority(const QORComponentId& component, const Key* keys,
                                                          int keyCount, QORDocument*& document)
{
    document = nullptr;
    const QORTyxComponentStreamsAccess access(component);
    if (!access.IsUsable())
        return kNoStreams;
    // Null `keys` counts as an empty list and gives kNoneLoaded, whatever `keyCount` says.
    const int count = keys ? keyCount : 0;

    // Every key is tried in its derived form before one is tried as given. With keys A and B,
    // where derived B and plain A are loaded, the result is 1 and not 0.
    if (access.IsInCollaborativeReadAccess()) {
        for (int i = 0; i < count; ++i) {
            // Only the role is replaced, and the index returned still refers to the caller's own
            // key.
            const Key derived(keys[i].GetFormat(), tyx_cst().DerivedFromCollaborative, keys[i].GetPersistencyName());
            document = FindLoadedDocument(access, derived);
            if (document)
                return i;
        }
    }
    for (int i = 0; i < count; ++i) {
        document = FindLoadedDocument(access, keys[i]);
        if (document)
            return i;
    }
    return kNoneLoaded;
}

HRESULT QORTyxPCSServices::IsOverallCostOfDocumentProjectionAbovePcsAcceptance(QORDocument&, unsigned char& above)
{
    above = 0;
    return E_NOTIMPL;
}

HRESULT QORTyxPCSServices::RetrieveDocumentAndContainersPersistencySize(const QORUnicodeString&, long long&,
                                                                        QORListValQORTyxTupleUserIdLateTypeSize&)
{
    return E_NOTIMPL;
}
