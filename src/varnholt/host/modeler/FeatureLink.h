#pragma once

#include "varnholt/base/support/Pooled.h"
#include "varnholt/links/objects/QORTyxLinkSource.h"
#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

class QORStreamDefinition;

namespace varnholt::host {

class Feature;

/// One attribute of a Feature, as the source of its link. The feature stores only the link's id; the target is in the
/// document's link table. Undo keeps the former state of an attribute as another FeatureLink, whose link is garbaged.
class FeatureLink final : public QORTyxLinkSource {
    VARNHOLT_POOLED;

public:
    struct Unload {
        void operator()(FeatureLink* source) const;
    };
    /// When the owner lets go, the link is unloaded for good (as QORTyxLink::UnloadForGood says), and removed if it is
    /// garbaged.
    using Owner = std::unique_ptr<FeatureLink, Unload>;

    static Owner Make(Feature& feature, const QORUnicodeString& attribute, const QORTyxLinkMetaData* metaData);
    static Owner Read(Feature& feature, QORStreamDefinition& stream);
    void Write(QORStreamDefinition& stream) const;

    /// Makes the link of a new source.
    [[nodiscard]] HRESULT PointAt(QORBaseUnknown* target);
    /// Finds the link of a source that was read.
    [[nodiscard]] HRESULT Attach();
    /// Garbages the link, or restores it.
    void SetInUse(bool inUse);

    QORTyxLink* GetLink() const { return m_link; }
    bool IsOutOfDate() const;

    unsigned AddRef() override { return ++m_count; }
    unsigned Release() override;

    [[nodiscard]] HRESULT GetDisplayName(QORUnicodeString& name) const override;
    bool IsSynchronizable() const override { return true; }
    unsigned GetType() const override { return kAttributeLink; }
    const QORTyxLinkMetaData& GetPrivateLinkMetaData() const override;
    QORDocument* GetPointingDocument() const override;
    [[nodiscard]] HRESULT GetPointingContainer(QORIContainer*& container) const override;
    QORBaseUnknown_var GetPointingObject() const override;
    /// That of the feature's document, as the feature itself answers, but without making the feature answer it.
    [[nodiscard]] HRESULT GetComponent(QORIComponent*& component) const override;
    QORUnicodeString GetAttributeName() const override { return m_attribute; }
    const QORUnicodeString& Attribute() const { return m_attribute; }
    /// The first eight octets of a name as a number, the missing ones as 0: where two keys differ, their order is that
    /// of the names, which then need no comparison of their texts.
    static std::uint64_t KeyOf(std::string_view name);
    std::uint64_t AttributeKey() const { return m_attributeKey; }
    [[nodiscard]] HRESULT GetKing(QORTyxBundleKingHandler*& king) const override;
    bool GetSymbolRefFlag() const override { return true; }
    bool NeedsContextualLinkPreparation() const override { return false; }
    bool IsOwnerLocalCopy() const override { return false; }

    // The forms of these that take the link call the forms below, which are all that a feature needs.
    using QORTyxLinkSource::Break;
    using QORTyxLinkSource::OnBind;
    using QORTyxLinkSource::OnLinkUnavailable;
    using QORTyxLinkSource::OnReroute;
    using QORTyxLinkSource::OnUnload;
    using QORTyxLinkSource::OnUnset;
    using QORTyxLinkSource::PerformReroute;
    using QORTyxLinkSource::PerformUnset;
    using QORTyxLinkSource::Synchronize;

    void OnLinkAttached(QORTyxLink& link) override;
    void OnLinkUnavailable() override { m_link = nullptr; }
    void OnReroute(QORTyxLink& newLink) override { OnLinkAttached(newLink); }
    // A feature keeps nothing of its targets, so these leave it as it is.
    void OnBind() override {}
    void OnUnload() override {}
    void OnUnset() override {}

    [[nodiscard]] HRESULT Synchronize() override;
    [[nodiscard]] HRESULT Break() override;
    [[nodiscard]] HRESULT PerformReroute(QORITyxUniversalLink& target) override;
    [[nodiscard]] HRESULT PerformReroute(const _SEQUENCE_octet& linkName) override;
    [[nodiscard]] HRESULT PerformUnset() override;

private:
    FeatureLink(Feature& feature, const QORUnicodeString& attribute, const QORTyxLinkMetaData* metaData);
    ~FeatureLink();

    /// Records a garbaged copy of the link for undo, so that the link itself may then be changed.
    [[nodiscard]] HRESULT RecordPresentTarget();

    QORRef<Feature> m_feature;
    QORUnicodeString m_attribute;
    std::uint64_t m_attributeKey;  ///< KeyOf(m_attribute)
    const QORTyxLinkMetaData* m_metaData;
    QORTyxLink* m_link = nullptr;
    unsigned m_linkId = 0;
    unsigned m_count = 1;
};

}  // namespace varnholt::host
