#include "varnholt/host/modeler/FeatureLink.h"

#include "varnholt/base/support/QORStreamDefinition.h"
#include "varnholt/base/support/SlotPool.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/host/modeler/Feature.h"
#include "varnholt/host/modeler/FeatureContainer.h"
#include "varnholt/links/objects/QORTyxLink.h"
#include "varnholt/links/universal/QORITyxUniversalLink.h"
#include "varnholt/naming/meta_data/QORTyxLinkMetaData.h"
#include "varnholt/naming/services/QORITyxComponentObject.h"
#include "varnholt/naming/services/QORTyxUnsetBySystemServices.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/components/QORIComponent.h"

#include <algorithm>
#include <bit>
#include <cstring>

VARNHOLT_DEFINE_POOLED(varnholt::host::FeatureLink);

namespace varnholt::host {
namespace {

/// Speaks for the bundle of a feature's links, whose id the feature keeps. Made on each request, for its length.
class BundleKing final : public QORTyxBundleKingHandler {
public:
    BundleKing(Feature& feature, unsigned& bundleId)
        : m_feature(&feature)
        , m_bundleId(bundleId)
    {
    }

    unsigned AddRef() override { return ++m_count; }
    unsigned Release() override
    {
        const unsigned count = --m_count;
        if (count == 0)
            delete this;
        return count;
    }

    QORDocument& GetDocument() const override { return *m_feature->GetDocument(); }
    [[nodiscard]] HRESULT GetBundleId(unsigned& id) const override
    {
        id = m_bundleId;
        return YesOrNo(id != 0);
    }
    void SetBundleId(unsigned id) override { m_bundleId = id; }

private:
    QORRef<Feature> m_feature;  ///< Which keeps the id.
    unsigned& m_bundleId;
    unsigned m_count = 1;
};

}  // namespace

void FeatureLink::Unload::operator()(FeatureLink* source) const
{
    if (source->m_link)
        static_cast<void>(source->m_link->UnloadForGood());  // on the way out: nobody waits for the answer
    source->Release();
}

FeatureLink::FeatureLink(Feature& feature, const QORUnicodeString& attribute, const QORTyxLinkMetaData* metaData)
    : m_feature(&feature)
    , m_attribute(attribute)
    , m_attributeKey(KeyOf(attribute))
    , m_metaData(metaData)
{
    ++feature.m_heldByLinks;
}

FeatureLink::~FeatureLink()
{
    // Before the reference goes, so that the feature's release counts this link out.
    --m_feature->m_heldByLinks;
}

FeatureLink::Owner FeatureLink::Make(Feature& feature, const QORUnicodeString& attribute,
                                     const QORTyxLinkMetaData* metaData)
{
    return Owner(new FeatureLink(feature, attribute, metaData));
}

FeatureLink::Owner FeatureLink::Read(Feature& feature, QORStreamDefinition& stream)
{
    Owner source = Make(feature, {}, nullptr);
    stream.ReadString(source->m_attribute).ReadUInt(source->m_linkId);
    source->m_attributeKey = KeyOf(source->m_attribute);
    return source;
}

std::uint64_t FeatureLink::KeyOf(std::string_view name)
{
    // The first octet becomes the highest.
    std::uint64_t key = 0;
    std::memcpy(&key, name.data(), std::min(name.size(), sizeof key));
    return std::endian::native == std::endian::little ? __builtin_bswap64(key) : key;
}

void FeatureLink::Write(QORStreamDefinition& stream) const
{
    stream.WriteString(m_attribute).WriteUInt(m_linkId);
}

unsigned FeatureLink::Release()
{
    const unsigned count = --m_count;
    if (count == 0)
        delete this;
    return count;
}

HRESULT FeatureLink::PointAt(QORBaseUnknown* target)
{
    // Mostly another feature, which is its own linkable face and no universal link: no query tells more.
    if (target && target->GetCompiledClass() == Feature::MetaObject())
        return QORTyxLink::CreateLink(static_cast<Feature*>(target), *this);
    if (const QORHandle<QORITyxUniversalLink> universal = target)
        return QORTyxLink::CreateLink(*universal, *this);
    return QORTyxLink::CreateLink(QORILinkableObject_var(target).Get(), *this);
}

HRESULT FeatureLink::Attach()
{
    return m_link ? S_FALSE : QORTyxLink::GetLink(m_linkId, *this);
}

void FeatureLink::SetInUse(bool inUse)
{
    if (m_link && inUse != (m_link->GetLifeCycleState() == QORTyxLink::LifeCycleState::Valid))
        static_cast<void>(inUse ? m_link->Restore() : m_link->Garbage());  // cannot fail: its state is the other one
}

bool FeatureLink::IsOutOfDate() const
{
    auto state = QORTyxLink::SynchroState::Undetermined;
    return m_link && SUCCEEDED(m_link->IsSynchronized(state)) && state == QORTyxLink::SynchroState::NotSynchronized;
}

HRESULT FeatureLink::GetDisplayName(QORUnicodeString& name) const
{
    name = m_feature->GetAlias() + "." + m_attribute;
    return S_OK;
}

const QORTyxLinkMetaData& FeatureLink::GetPrivateLinkMetaData() const
{
    // Each new link asks for them, and the default ones, made once, live as long as the process.
    static const QORTyxLinkMetaData& standard = QORTyxLinkMetaData::GetDefaultLinkMetaData();
    return m_metaData ? *m_metaData : standard;
}

QORDocument* FeatureLink::GetPointingDocument() const
{
    return m_feature->GetDocument();
}

HRESULT FeatureLink::GetPointingContainer(QORIContainer*& container) const
{
    container = QORIContainer_var(m_feature->GetContainer()).Detach();
    return S_OK;
}

QORBaseUnknown_var FeatureLink::GetPointingObject() const
{
    return m_feature;
}

HRESULT FeatureLink::GetComponent(QORIComponent*& component) const
{
    component = nullptr;
    // A document lies in the component whose object a representation is: while no component has an object, as in a
    // session of plain documents, it lies in none, as its document would answer.
    if (!QORComponentId::AnyObjectIsComponent())
        return S_FALSE;
    QORITyxComponentObject* const document = m_feature->GetOwner().GetDocumentInComponent();
    QORIComponent_var found;
    const HRESULT result = document ? document->GetComponent(found) : S_FALSE;
    component = found.Detach();
    return result;
}

HRESULT FeatureLink::GetKing(QORTyxBundleKingHandler*& king) const
{
    // The bundle's id is the feature's, so any of its links can speak for it.
    king = m_feature->m_bundled ? new BundleKing(*m_feature, m_feature->m_bundleId) : nullptr;
    return YesOrNo(king != nullptr);
}

void FeatureLink::OnLinkAttached(QORTyxLink& link)
{
    m_link = &link;
    m_linkId = link.GetId();
}

HRESULT FeatureLink::Synchronize()
{
    if (!m_link)
        return E_FAIL;
    QOR_RETURN_IF_FAILED(m_link->LoadTarget());
    return m_link->UpdateSynchroStamp();
}

HRESULT FeatureLink::Break()
{
    const QORRef<FeatureLink> self = this;
    return m_feature->RemoveLink(m_attribute);
}

HRESULT FeatureLink::RecordPresentTarget()
{
    if (!m_link)
        return E_FAIL;
    const auto copy = std::make_shared<Owner>(Make(*m_feature, m_attribute, m_metaData));
    QOR_RETURN_IF_FAILED(m_link->CloneLink(**copy, /*garbaged=*/true));

    // The change itself is the caller's; only undo and redo exchange the two links.
    const auto recorded = std::make_shared<bool>(false);
    return m_feature->Change("Reroute", [feature = m_feature, attribute = m_attribute, copy, recorded] {
        if (std::exchange(*recorded, true))
            feature->ExchangeLink(attribute, *copy);
    });
}

HRESULT FeatureLink::PerformReroute(QORITyxUniversalLink& target)
{
    QOR_RETURN_IF_FAILED(RecordPresentTarget());
    return QORTyxLink::ChangeTarget(*m_link, target);
}

HRESULT FeatureLink::PerformReroute(const _SEQUENCE_octet& linkName)
{
    QOR_RETURN_IF_FAILED(RecordPresentTarget());
    return QORTyxLink::ChangeTarget(*m_link, linkName);
}

HRESULT FeatureLink::PerformUnset()
{
    QORIDocId_var documentId;
    _SEQUENCE_octet unset;
    QOR_RETURN_IF_FAILED(GetPointingDocument()->GetDocId(documentId.Out()));
    QOR_RETURN_IF_FAILED(QORTyxUnsetBySystemServices::GetCompleteLinkName(documentId.Get(), unset));
    return PerformReroute(unset);
}

}  // namespace varnholt::host
