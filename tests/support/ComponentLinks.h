#pragma once

#include "varnholt/document/containers/QORIContainer.h"
#include "varnholt/host/modeler/FeatureContainer.h"
#include "varnholt/links/objects/QORTyxLinkInterface.h"
#include "varnholt/links/objects/QORTyxLinkSource.h"
#include "varnholt/links/universal/QORTyxUniversalLinkImpl.h"
#include "varnholt/naming/meta_data/QORTyxLinkMetaData.h"
#include "varnholt/naming/meta_data/QORTyxRelationMetaData.h"
#include "varnholt/platform/components/QORIComponent.h"

namespace varnholt::test {

struct LinkKind {
    const char* role = "Default";
    const char* category = "Reference";
    const char* attribute = "Target";
    int position = 0;
    QORTyxSynchroAttributes attributes{};
};

/// The source of one link of a component that has no streams: the link lives in any document of the host.
/// It must outlive the session, or its link.
class ComponentLink final : public QORTyxLinkSource {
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

    bool HasLink() const { return m_link; }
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
        QORTyxRelationMetaData::GetRelationMetaData({"", m_kind.role, m_kind.category}, relation);
        return *QORTyxLinkMetaData::GetLinkMetaData({}, *relation);
    }
    QORDocument* GetPointingDocument() const override { return &m_document; }
    HRESULT GetPointingContainer(QORIContainer*& container) const override
    {
        container = QORIContainer_var(host::FeatureContainer::Of(m_document)).Detach();
        return S_OK;
    }
    QORBaseUnknown_var GetPointingObject() const override { return host::FeatureContainer::Of(m_document); }
    QORUnicodeString GetAttributeName() const override { return m_kind.attribute; }
    HRESULT GetComponent(QORIComponent*& component) const override
    {
        component = QORIComponent_var(m_component.GetObjectInSession()).Detach();
        return component ? S_OK : E_FAIL;
    }
    HRESULT GetKing(QORTyxBundleKingHandler*&) const override { return S_FALSE; }
    bool GetSymbolRefFlag() const override { return false; }
    bool NeedsContextualLinkPreparation() const override { return false; }
    int ComputeAppIndex(const QORTyxLink&) const override { return m_kind.position; }
    bool IsOwnerLocalCopy() const override { return false; }

    void OnLinkAttached(QORTyxLink& link) override { m_link = &link; }
    void OnLinkUnavailable() override { m_link = nullptr; }
    void OnReroute(QORTyxLink& link) override { m_link = &link; }
    void OnBind() override {}
    void OnUnload() override {}
    void OnUnset() override {}
    HRESULT Synchronize() override { return m_link->UpdateSynchroStamp(); }
    HRESULT Break() override { return m_link->Remove(); }
    HRESULT PerformReroute(QORITyxUniversalLink& target) override { return QORTyxLink::ChangeTarget(*m_link, target); }
    HRESULT PerformReroute(const _SEQUENCE_octet& name) override { return QORTyxLink::ChangeTarget(*m_link, name); }

private:
    QORDocument& m_document;
    QORComponentId m_component;
    LinkKind m_kind;
    QORTyxLink* m_link = nullptr;
};

}  // namespace varnholt::test
