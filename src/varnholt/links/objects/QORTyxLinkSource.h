#pragma once

#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/text/QORUnicodeString.h"

class PLMLinkIdentifier;
class QORDocument;
class QORIComponent;
class QORIContainer;
class QORITyxUniversalLink;
class QORTyxBundle;
class QORTyxLink;
class QORTyxLinkFactory;
class QORTyxLinkMetaData;
class QORTyxLinkSource;

/// The owner of a bundle: a group of links that are rerouted and broken together. It stores the bundle's id.
class QORTyxBundleKingHandler {
public:
    virtual unsigned AddRef() = 0;
    virtual unsigned Release() = 0;

    virtual QORDocument& GetDocument() const = 0;
    /// S_FALSE while the king has no bundle.
    [[nodiscard]] virtual HRESULT GetBundleId(unsigned& id) const = 0;
    virtual void SetBundleId(unsigned id) = 0;

    /// To be called when the king is deleted from the model: removes its bundle.
    void OnBundleKingDestroyed();

protected:
    ~QORTyxBundleKingHandler() = default;
};

/// The pointing side as a link sees it, whether or not the pointing object is loaded. The link holds a reference.
class QORTyxLinkPointingBehavior {
public:
    /// The link types that the library tells apart.
    static constexpr unsigned kImportLink = 1;
    static constexpr unsigned kAttributeLink = 4;

    virtual unsigned AddRef() = 0;
    virtual unsigned Release() = 0;

    /// Null while the pointing object is not loaded.
    virtual QORTyxLinkSource* GetSource() = 0;
    virtual unsigned GetContainerId(QORTyxLinkFactory& factory) const = 0;
    virtual QORTyxBundle* GetBundle(QORTyxLinkFactory& factory) const = 0;
    /// E_FAIL when there is none.
    [[nodiscard]] virtual HRESULT GetDisplayName(QORUnicodeString& name) const = 0;
    virtual bool IsSynchronizable() const = 0;
    /// The link type.
    virtual unsigned GetType() const = 0;

protected:
    ~QORTyxLinkPointingBehavior() = default;
};

/// The pointing side of a link, implemented by the modeler that owns the pointing object.
/// Each operation that takes the link calls its namesake without it, so a source overrides whichever it needs.
class QORTyxLinkSource : public QORTyxLinkPointingBehavior {
public:
    QORTyxLinkSource* GetSource() final { return this; }
    unsigned GetContainerId(QORTyxLinkFactory& factory) const override;
    /// The king's bundle, made when the king has none yet.
    QORTyxBundle* GetBundle(QORTyxLinkFactory& factory) const override;

    virtual const QORTyxLinkMetaData& GetPrivateLinkMetaData() const = 0;
    virtual QORDocument* GetPointingDocument() const = 0;
    /// With a reference.
    [[nodiscard]] virtual HRESULT GetPointingContainer(QORIContainer*& container) const = 0;
    virtual QORBaseUnknown_var GetPointingObject() const = 0;
    virtual QORUnicodeString GetAttributeName() const = 0;
    /// The PLM component of the pointing object, with a reference.
    [[nodiscard]] virtual HRESULT GetComponent(QORIComponent*& component) const;
    /// With a reference. Any result but S_OK means that the link belongs to no bundle.
    [[nodiscard]] virtual HRESULT GetKing(QORTyxBundleKingHandler*& king) const = 0;
    /// Whether the link also counts among the references that make the pointed document be saved with this one.
    virtual bool GetSymbolRefFlag() const = 0;
    /// Whether the contextual-link service must first be handed the consumer.
    virtual bool NeedsContextualLinkPreparation() const = 0;
    /// The link's position in a list attribute; 0 for a single value.
    [[nodiscard]] virtual HRESULT GetPosition(const QORTyxLink* link, unsigned& position) const;
    virtual int ComputeAppIndex(const QORTyxLink&) const { return 0; }
    /// Whether a retrieve-all should bind the link.
    virtual bool NeedsOldRetrieveAll() const { return true; }
    virtual QORRef<PLMLinkIdentifier> GetLinkIdentifier() const;
    /// Whether a link may pass from this source to `other`: the same link type, pointing document, attribute and
    /// relation meta data.
    bool IsEquivalentTo(const QORTyxLinkSource& other) const;

    // What the link tells its source.
    /// From now on the source carries this link.
    virtual void OnLinkAttached(QORTyxLink& link) = 0;
    /// The link may no longer be used.
    virtual void OnLinkUnavailable(const QORTyxLink&) { OnLinkUnavailable(); }
    virtual void OnLinkUnavailable() = 0;
    virtual void OnBind(const QORTyxLink&) { OnBind(); }
    virtual void OnBind() = 0;
    /// The target has left the session.
    virtual void OnUnload(const QORTyxLink&) { OnUnload(); }
    virtual void OnUnload() = 0;
    virtual void OnReroute(const QORTyxLink& /*oldLink*/, QORTyxLink& newLink) { OnReroute(newLink); }
    virtual void OnReroute(QORTyxLink& newLink) = 0;
    virtual void OnUnset(const QORTyxLink&) { OnUnset(); }
    virtual void OnUnset() = 0;

    // What the library asks the modeler to do, since only the modeler can keep its object in step.
    [[nodiscard]] virtual HRESULT Synchronize(const QORTyxLink&) { return Synchronize(); }
    [[nodiscard]] virtual HRESULT Synchronize() = 0;
    virtual bool IsOwnerLocalCopy() const = 0;
    [[nodiscard]] virtual HRESULT Break(const QORTyxLink&) { return Break(); }
    [[nodiscard]] virtual HRESULT Break() = 0;
    [[nodiscard]] virtual HRESULT PerformReroute(QORTyxLink&, QORITyxUniversalLink& target)
    {
        return PerformReroute(target);
    }
    [[nodiscard]] virtual HRESULT PerformReroute(QORITyxUniversalLink&) { return S_OK; }
    [[nodiscard]] virtual HRESULT PerformReroute(QORTyxLink&, const _SEQUENCE_octet& linkName)
    {
        return PerformReroute(linkName);
    }
    [[nodiscard]] virtual HRESULT PerformReroute(const _SEQUENCE_octet& linkName) = 0;
    [[nodiscard]] virtual HRESULT PerformUnset(QORTyxLink&) { return PerformUnset(); }
    [[nodiscard]] virtual HRESULT PerformUnset() { return E_NOTIMPL; }

protected:
    ~QORTyxLinkSource() = default;
};

/// Stands in for the source of a link that was read, until the pointing object is loaded.
class QORTyxLinkVirtualSource final : public QORTyxLinkPointingBehavior {
public:
    explicit QORTyxLinkVirtualSource(unsigned containerId = 0, QORUnicodeString displayName = {},
                                     bool synchronizable = false, unsigned bundleId = 0,
                                     unsigned linkType = kAttributeLink);

    unsigned AddRef() override { return ++m_count; }
    unsigned Release() override;

    QORTyxLinkSource* GetSource() override { return nullptr; }
    unsigned GetContainerId(QORTyxLinkFactory&) const override { return m_containerId; }
    QORTyxBundle* GetBundle(QORTyxLinkFactory& factory) const override;
    [[nodiscard]] HRESULT GetDisplayName(QORUnicodeString& name) const override;
    bool IsSynchronizable() const override { return m_synchronizable; }
    unsigned GetType() const override { return m_linkType; }

private:
    QORUnicodeString m_displayName;
    unsigned m_containerId;
    unsigned m_bundleId;
    unsigned m_linkType;
    unsigned m_count = 1;
    bool m_synchronizable;
};
