/*
 * Plays the owner of a link: it answers the link's questions from public fields that the test
 * sets, and writes down the notices that the link sends. Each notice passes through Note, which
 * also replaces `link`, so that Synchronize, Break and the reroutes act on the link noted last.
 * TakeNotices hands over the texts and empties the list.
 */
#pragma once

#include "varnholt/host/modeler/Feature.h"
#include "varnholt/links/objects/QORTyxLink.h"
#include "varnholt/links/objects/QORTyxLinkSource.h"
#include "varnholt/naming/meta_data/QORTyxLinkMetaData.h"
#include "varnholt/naming/meta_data/QORTyxRelationMetaData.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace varnholt::test {

/// The meta data of a role and a category that the dictionary knows.
inline const QORTyxLinkMetaData& LinkMetaData(const char* role, const char* category = "Reference")
{
    const QORTyxRelationMetaData* relation = nullptr;
    static_cast<void>(QORTyxRelationMetaData::GetRelationMetaData({}, category, role, relation));  // asserted below
    QOR_ASSERT(relation);
    return *QORTyxLinkMetaData::GetLinkMetaData({}, *relation);
}

/// A link source that notes what its link tells it. It is not counted, so it must outlive its link.
class RecordingSource final : public QORTyxLinkSource, private QORTyxBundleKingHandler {
public:
    // The feature must already be in a document, which is looked up once, here. Both are kept as
    // plain references and must outlive this source.
    RecordingSource(host::Feature& feature, std::string attribute)
        : m_feature(feature)
        , m_document(*feature.GetDocument())
        , m_attribute(std::move(attribute))
    {
    }

    /// The notices since the last call.
    std::vector<std::string> TakeNotices() { return std::exchange(m_notices, {}); }

    QORTyxLink* link = nullptr;
    const QORTyxLinkMetaData* metaData = &QORTyxLinkMetaData::GetDefaultLinkMetaData();
    unsigned linkType = kAttributeLink;
    unsigned* bundleId = nullptr;  ///< Sources that share this variable share a bundle.
    unsigned position = 0;
    bool prepareContext = false;
    std::function<void()> onBind;
    std::function<void()> onUnavailable;
    std::function<void()> onUnload;

    unsigned AddRef() override { return 1; }
    unsigned Release() override { return 1; }

    HRESULT GetDisplayName(QORUnicodeString& name) const override
    {
        name = m_attribute;
        return S_OK;
    }
    bool IsSynchronizable() const override { return true; }
    unsigned GetType() const override { return linkType; }
    const QORTyxLinkMetaData& GetPrivateLinkMetaData() const override { return *metaData; }
    QORDocument* GetPointingDocument() const override { return &m_document; }
    HRESULT GetPointingContainer(QORIContainer*& container) const override
    {
        // Detach keeps the local handle from releasing the reference when the statement ends; the
        // reference passes to the caller.
        container = QORIContainer_var(m_feature.GetContainer()).Detach();
        return S_OK;
    }
    QORBaseUnknown_var GetPointingObject() const override { return &m_feature; }
    QORUnicodeString GetAttributeName() const override { return m_attribute; }
    HRESULT GetKing(QORTyxBundleKingHandler*& king) const override
    {
        // Without a bundle variable there is no king, and the null also keeps callers away from
        // GetBundleId and SetBundleId, which dereference that variable. With one, each source
        // offers itself as king; the cast is needed because a king can be changed through its
        // interface.
        king = bundleId ? const_cast<RecordingSource*>(this) : nullptr;
        return YesOrNo(king != nullptr);
    }
    bool GetSymbolRefFlag() const override { return true; }
    bool NeedsContextualLinkPreparation() const override { return prepareContext; }
    HRESULT GetPosition(const QORTyxLink*, unsigned& at) const override
    {
        at = position;
        return S_OK;
    }
    bool IsOwnerLocalCopy() const override { return false; }

    void OnLinkAttached(QORTyxLink& attached) override { Note("attached", &attached); }
    void OnLinkUnavailable() override
    {
        // Noted before the action runs, so the action already finds `link` null.
        Note("unavailable", nullptr);
        // The action is taken out before it is called, so it runs once. If it brings about the
        // same notice again it is not entered a second time, and it may set a new action for the
        // next notice.
        if (const auto action = std::exchange(onUnavailable, nullptr))
            action();
    }
    void OnReroute(QORTyxLink& newLink) override { Note("reroute", &newLink); }
    void OnUnload() override
    {
        // This notice names no link, so the present one is passed on; a null here would make the
        // source forget it.
        Note("unload", link);
        if (const auto action = std::exchange(onUnload, nullptr))
            action();
    }
    void OnUnset() override { Note("unset", link); }
    void OnBind() override
    {
        Note("bind", link);
        if (const auto action = std::exchange(onBind, nullptr))
            action();
    }

    // Needs a link, as do the three calls below: they come after "attached" and not after
    // "unavailable", unless the test sets `link` itself.
    HRESULT Synchronize() override { return link->UpdateSynchroStamp(); }
    HRESULT Break() override { return link->Remove(); }
    HRESULT PerformReroute(QORITyxUniversalLink& target) override { return QORTyxLink::ChangeTarget(*link, target); }
    HRESULT PerformReroute(const _SEQUENCE_octet& name) override { return QORTyxLink::ChangeTarget(*link, name); }

private:
    void Note(const char* notice, QORTyxLink* present)
    {
        m_notices.emplace_back(notice);
        link = present;
    }

    QORDocument& GetDocument() const override { return m_document; }
    // Stores the id and tests it in one step. While the shared variable is 0, the caller gets 0
    // and a "no"; once one source has set it to 4, the others that share it answer 4 as well.
    HRESULT GetBundleId(unsigned& id) const override { return YesOrNo((id = *bundleId) != 0); }
    void SetBundleId(unsigned id) override { *bundleId = id; }

    host::Feature& m_feature;
    QORDocument& m_document;
    std::string m_attribute;
    std::vector<std::string> m_notices;
};

}  // namespace varnholt::test
