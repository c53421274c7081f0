#pragma once

#include "varnholt/naming/services/QORTyxLinkStatusServices.h"
#include "varnholt/platform/collections/QORList.h"
#include "varnholt/platform/object/QORHandle.h"
#include "varnholt/relations/access/QORTyxLinkAccessObject.h"

#include <cstdint>

class CORBAAny;
class QORComponentId;
class QORTyxContextualLink;
class QORTyxGenericLinkInterface;
class QORTyxLinkFactory;
class QORTyxLinkInterface;
class QORTyxLinkProperties;
class QORTyxOutputRelation;

using QORListPtrQORTyxLinkProperties = QORListPtr<QORTyxLinkProperties>;

/// One link of an output relation, which makes and owns it: a link object, or a contextual link.
/// Once the descriptor is no longer valid it answers E_ACCESSDENIED.
class QORTyxLinkProperties final : public QORTyxLinkAccessObject {
public:
    /// Targets are looked for in session; nothing is loaded.
    enum class Property : unsigned {
        DisplayName = 0,
        TargetAlias = 1,  ///< "-" when the link does not bind.
        PointedComponentName = 2,
        Status = 3,  ///< A `LinkStatus`.
        SourceName = 4,
        MetaDataName = 5,
        Comment = 6,  ///< Always empty.
        Flag0 = 7,    ///< The flags of the private meta data, as unsigned 0 or 1.
        Flag1 = 8,
        Flag3 = 9,
        PointingObject = 10,
        Target = 11,
        StaticTarget = 12,  ///< The target or, without one, the object that the link's name designates.
    };

    enum class LinkStatus : std::int16_t {
        Unknown = 0,
        Synchronized = 1,
        Broken = 2,
        Unsynchronized = 3,
        NotLoaded = 5,
        NotOpened = 6,
        BrokenSession = 7,
        BrokenRemote = 8,
        NotApplicable = 9,
    };

    enum class RelationAttribute : unsigned { Role = 0, Category = 1 };

    QORTyxLinkProperties(QORTyxGenericLinkInterface& link, QORTyxOutputRelation& owner);

    /// E_FAIL for a number that is no property.
    [[nodiscard]] HRESULT GetProperty(Property property, CORBAAny& value);
    /// Lent; null once it cannot be accessed.
    QORTyxOutputRelation* GetOutputRelation() const;
    [[nodiscard]] HRESULT LoadTarget();
    /// With the switch BundleIsolate, breaks the link's whole bundle.
    [[nodiscard]] HRESULT Break();
    /// E_INVALIDARG while the synchronisation of the relation is disabled.
    [[nodiscard]] HRESULT Synchronize();
    bool IsOwnerLocalCopy() const;
    [[nodiscard]] HRESULT GetRelationAttribute(RelationAttribute attribute, CORBAAny& value) const;
    [[nodiscard]] HRESULT GetPointedComponent(QORComponentId& component) const;

    // Nothing is done unless every link of the list can be accessed. Both answer the first failure.
    [[nodiscard]] static HRESULT Break(const QORListPtrQORTyxLinkProperties& links);
    [[nodiscard]] static HRESULT Synchronize(const QORListPtrQORTyxLinkProperties& links);

    // For the library.
    const char* GetNameClass() const override { return "QORTyxLinkPropertiesImpl"; }
    const void* GetKey() const override { return m_link; }
    bool CanAccess() const override;
    /// Null once the link is garbaged or removed.
    QORTyxGenericLinkInterface* GetLink() const;
    /// Null for a link object.
    QORTyxContextualLink* GetContextualLink() const { return m_contextualLink; }
    /// The link is still there, and its source is loaded.
    bool IsVisible() const;
    /// Resolves in session.
    [[nodiscard]] HRESULT GetLinkStatus(QORTyxLinkStatusServices::LinkResolutionStatus& status,
                                        bool& boundInSession) const;

private:
    friend class QORTyxOutputRelation;

    /// The link object, or the input of the contextual link; null once that is gone.
    QORTyxLinkInterface* GetTicket() const;
    [[nodiscard]] HRESULT BindInSession(QORBaseUnknown_var& target) const;
    QORBaseUnknown_var BindStaticTarget() const;
    LinkStatus ComputeStatus() const;
    [[nodiscard]] HRESULT BreakLink() const;
    [[nodiscard]] HRESULT SynchronizeLink() const;
    [[nodiscard]] static HRESULT BreakWithBundles(const QORListPtrQORTyxLinkProperties& links);

    /// Null once it is destroyed.
    QORTyxOutputRelation* m_owner;
    QORTyxGenericLinkInterface* m_link;
    QORTyxContextualLink* m_contextualLink = nullptr;
    // A link object is looked up before each use, since its source may remove it while others are worked on.
    QORTyxLinkFactory* m_factory = nullptr;
    unsigned m_id = 0;
};

using QORTyxLinkPropertiesImpl = QORTyxLinkProperties;
