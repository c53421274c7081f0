/*
 * Gives the pointing side of a link its shared behaviour, in two forms. A loaded source works out
 * its container id, bundle and component from what the modeler's overrides return, while the
 * virtual source answers from values given when it was made. A king stores only the id of its
 * bundle and the factory finds the bundle by it, so the two must be kept in step.
 */
#include "varnholt/links/objects/QORTyxLinkSource.h"

#include "varnholt/base/reporting/QORTyxLinkError.h"
#include "varnholt/document/containers/QORIContainer.h"
#include "varnholt/links/objects/QORTyxBundle.h"
#include "varnholt/links/objects/QORTyxLinkFactory.h"
#include "varnholt/links/services/PLMLinkFacade.h"
#include "varnholt/naming/meta_data/QORTyxLinkMetaData.h"
#include "varnholt/naming/services/QORITyxComponentObject.h"
#include "varnholt/platform/components/QORIComponent.h"

// Needs a king that can still give its id and document. S_FALSE passes the assertion, as a king
// without a bundle is normal, but only S_OK goes on to remove one.
void QORTyxBundleKingHandler::OnBundleKingDestroyed()
{
    unsigned id = 0;
    const HRESULT hr = GetBundleId(id);
    QOR_ASSERT(SUCCEEDED(hr));
    if (QORTyxLinkFactory* factory = hr == S_OK ? QORTyxLinkFactory::GetFactoryOfDocument(GetDocument()) : nullptr)
        factory->RemoveBundle(id);
}

bool QORTyxLinkSource::IsEquivalentTo(const QORTyxLinkSource& other) const
{
    return GetType() == other.GetType() && GetPointingDocument() == other.GetPointingDocument()
           && GetAttributeName() == other.GetAttributeName()
           && GetPrivateLinkMetaData().GetRelationMetaData() == other.GetPrivateLinkMetaData().GetRelationMetaData();
}

unsigned QORTyxLinkSource::GetContainerId(QORTyxLinkFactory& factory) const
{
    QORRef<QORIContainer> piCont;
    const HRESULT hr = GetPointingContainer(piCont.Out());
    QOR_ASSERT(SUCCEEDED(hr) && piCont);
    return factory.GetContainerIdOf(*piCont);
}

QORTyxBundle* QORTyxLinkSource::GetBundle(QORTyxLinkFactory& factory) const
{
    QORRef<QORTyxBundleKingHandler> pKing;
    if (GetKing(pKing.Out()) != S_OK)
        return nullptr;
    QOR_ASSERT(pKing);

    unsigned id = 0;
    const HRESULT hr = pKing->GetBundleId(id);
    QOR_ASSERT(SUCCEEDED(hr));
    // S_OK means that the king already has an id. S_FALSE goes on to make a bundle, whose id is
    // then stored in the king so that the next link of the group finds the same one.
    if (hr == S_OK)
        return factory.GetBundle(id);
    QORTyxBundle* const bundle = factory.CreateBundle();
    if (bundle)
        pKing->SetBundleId(bundle->GetId());
    return bundle;
}

HRESULT QORTyxLinkSource::GetComponent(QORIComponent*& component) const
{
    component = nullptr;
    const QORBaseUnknown_var pointing = GetPointingObject();
    if (!pointing) {
        QORTyxLinkError::QORTyxBrokenContratMustFix(
            QORTyxLinkError::Usage, "The pointing object of the source is not valuated", "pPointingObj");
        return E_FAIL;
    }
    // A pointing object that is no component object gives E_FAIL without a report, unlike a
    // missing one, which breaks the contract.
    const QORITyxComponentObject_var inComponent(pointing);
    if (!inComponent)
        return E_FAIL;

    QORIComponent_var found;
    const HRESULT result = inComponent->GetComponent(found);
    QOR_ASSERT_TEXT(result != S_OK || found, "spComp != NULL_var");
    component = found.Detach();
    return result;
}

HRESULT QORTyxLinkSource::GetPosition(const QORTyxLink*, unsigned& position) const
{
    position = 0;
    return S_OK;
}

QORRef<PLMLinkIdentifier> QORTyxLinkSource::GetLinkIdentifier() const
{
    return nullptr;
}

QORTyxLinkVirtualSource::QORTyxLinkVirtualSource(unsigned containerId, QORUnicodeString displayName,
                                                 bool synchronizable, unsigned bundleId, unsigned linkType)
    : m_displayName(std::move(displayName))
    , m_containerId(containerId)
    , m_bundleId(bundleId)
    , m_linkType(linkType)
    , m_synchronizable(synchronizable)
{
}

unsigned QORTyxLinkVirtualSource::Release()
{
    // The count starts at 1, for whoever makes the object, and is kept in a local because the
    // member is gone after the delete.
    const unsigned count = --m_count;
    if (count == 0)
        delete this;
    return count;
}

QORTyxBundle* QORTyxLinkVirtualSource::GetBundle(QORTyxLinkFactory& factory) const
{
    return factory.FindBundle(m_bundleId);
}

HRESULT QORTyxLinkVirtualSource::GetDisplayName(QORUnicodeString& name) const
{
    name = m_displayName;
    return name.IsNull() ? E_FAIL : S_OK;
}
