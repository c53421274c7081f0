#pragma once

#include "varnholt/document/containers/QORIContainer.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/host/modeler/FeatureContainer.h"
#include "varnholt/links/objects/QORTyxLinkInterface.h"
#include "varnholt/links/objects/QORTyxLinkSource.h"
#include "varnholt/links/universal/QORTyxUniversalLinkImpl.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/naming/meta_data/QORTyxLinkMetaData.h"
#include "varnholt/naming/meta_data/QORTyxRelationMetaData.h"
#include "varnholt/naming/services/QORTyxUnsetBySystemServices.h"
#include "varnholt/platform/components/QORIComponent.h"

#include <functional>

namespace varnholt::test {

struct LinkKind {
    const char* role = "Default";
    const char* category = "Reference";
    const char* attribute = "Target";
    int position = 0;
    QORTyxSynchroAttributes attributes{};
    /// Links whose kinds share this variable share a bundle.
    unsigned* bundleId = nullptr;
    /// The link comes from the component's own object, which is what a consumer link into the component finds.
    bool fromComponent = false;
    /// Else the link comes from this object, when it is set.
    QORBaseUnknown* pointingObject = nullptr;
};

/// The source of one link of a component that has no streams: the link lives in any document of the host.
/// It must outlive the session, or its link.
class ComponentLink final : public QORTyxLinkSource, private QORTyxBundleKingHandler {
public:
    ComponentLink(QORDocument& document, QORComponentId component, LinkKind kind = {})
        : m_document(document)
        , m_component(std::move(component))
        , m_kind(std::move(kind))
    {
    }

    HRESULT PointAt(const QORComponentId& target)
    {
        const auto designation = QORTyxUniversalLinkImpl::CreateUniversalLinkFromComponent(target, m_kind.attributes);
        return m_link ? QORTyxLink::ChangeTarget(*m_link, *designation) : QORTyxLink::CreateLink(*designation, *this);
    }

    /// Points at an object of a document, such as a feature, which gives the link a synchro stamp.
    HRESULT PointAt(QORILinkableObject& target)
    {
        const auto designation = QORTyxUniversalLinkImpl::CreateFromLinkableObject(target);
        if (!designation)
            return E_FAIL;
        return m_link ? QORTyxLink::ChangeTarget(*m_link, *designation) : QORTyxLink::CreateLink(*designation, *this);
    }

    bool HasLink() const { return m_link; }
    /// Called when the link is bound.
    std::function<void()> onBind;
    QORTyxLinkInterface& Link() const { return m_link->GetLinkInterface(); }
    QORTyxRelationInterface* Relation() const { return Link().GetRelation(); }

    unsigned AddRef() override { return 1; }
    unsigned Release() override { return 1; }
    HRESULT GetDisplayName(QORUnicodeString&) const override { return E_FAIL; }
    bool IsSynchronizable() const override { return true; }
    unsigned GetType() const override { return kAttributeLink; }
    const QORTyxLinkMetaData& GetPrivateLinkMetaData() const override
    {
        const QORTyxRelationMetaData* relation = nullptr;
        // A kind that the dictionary does not know fails the assertion below.
        static_cast<void>(QORTyxRelationMetaData::GetRelationMetaData({"", m_kind.role, m_kind.category}, relation));
        QOR_ASSERT(relation);
        return *QORTyxLinkMetaData::GetLinkMetaData({}, *relation);
    }
    QORDocument* GetPointingDocument() const override { return &m_document; }
    HRESULT GetPointingContainer(QORIContainer*& container) const override
    {
        container = QORIContainer_var(host::FeatureContainer::Of(m_document)).Detach();
        return S_OK;
    }
    QORBaseUnknown_var GetPointingObject() const override
    {
        if (m_kind.fromComponent)
            return QORBaseUnknown_var(m_component.GetObjectInSession());
        return m_kind.pointingObject ? QORBaseUnknown_var(m_kind.pointingObject)
                                     : QORBaseUnknown_var(host::FeatureContainer::Of(m_document));
    }
    QORUnicodeString GetAttributeName() const override { return m_kind.attribute; }
    HRESULT GetComponent(QORIComponent*& component) const override
    {
        component = QORIComponent_var(m_component.GetObjectInSession()).Detach();
        return component ? S_OK : E_FAIL;
    }
    HRESULT GetKing(QORTyxBundleKingHandler*& king) const override
    {
        king = m_kind.bundleId ? const_cast<ComponentLink*>(this) : nullptr;
        return YesOrNo(king != nullptr);
    }
    bool GetSymbolRefFlag() const override { return false; }
    bool NeedsContextualLinkPreparation() const override { return false; }
    int ComputeAppIndex(const QORTyxLink&) const override { return m_kind.position; }
    bool IsOwnerLocalCopy() const override { return false; }

    void OnLinkAttached(QORTyxLink& link) override { m_link = &link; }
    void OnLinkUnavailable() override { m_link = nullptr; }
    void OnReroute(QORTyxLink& link) override { m_link = &link; }
    void OnBind() override
    {
        if (onBind)
            onBind();
    }
    void OnUnload() override {}
    void OnUnset() override {}
    HRESULT Synchronize() override { return m_link->UpdateSynchroStamp(); }
    HRESULT Break() override { return m_link->Remove(); }
    HRESULT PerformReroute(QORITyxUniversalLink& target) override { return QORTyxLink::ChangeTarget(*m_link, target); }
    HRESULT PerformReroute(const _SEQUENCE_octet& name) override { return QORTyxLink::ChangeTarget(*m_link, name); }
    HRESULT PerformUnset() override
    {
        QORIDocId_var documentId;
        _SEQUENCE_octet unset;
        QOR_RETURN_IF_FAILED(m_document.GetDocId(documentId.Out()));
        QOR_RETURN_IF_FAILED(QORTyxUnsetBySystemServices::GetCompleteLinkName(documentId.Get(), unset));
        return PerformReroute(unset);
    }

private:
    QORDocument& GetDocument() const override { return m_document; }
    HRESULT GetBundleId(unsigned& id) const override { return YesOrNo((id = *m_kind.bundleId) != 0); }
    void SetBundleId(unsigned id) override { *m_kind.bundleId = id; }

    QORDocument& m_document;
    QORComponentId m_component;
    LinkKind m_kind;
    QORTyxLink* m_link = nullptr;
};

}  // namespace varnholt::test
