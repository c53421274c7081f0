#pragma once

#include "varnholt/platform/collections/QORQuvSharable.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/identifiers/QORPLMID.h"

class QORIAdpPLMIdentificator;
class QORITyxFunction;
class QORITyxProxySpecifications;
class QORTyxLink;
class QORTyxLinkInterface;
class QORTyxLinkSource;
QOR_HANDLE(PLMITyxVirtualObjectDescriptor);
QOR_HANDLE(QORTyxObjectInContext);

inline constexpr HRESULT HR_LINKFACADE_NoSuchLink = MakeResult(0x8004BE01);
inline constexpr HRESULT HR_LINKFACADE_NotToBeSynchronized = MakeResult(0x8004BE02);
inline constexpr HRESULT HR_LINKFACADE_NoRelation = MakeResult(0x8004BE03);

/// Names a link by its pointing component and its id.
class PLMLinkIdentifier : public QORQuvSharable {
public:
    /// The component is null for no link, and for a link that lies in no component.
    explicit PLMLinkIdentifier(const QORTyxLink* link);
    /// That of the source's link; null when the source gives none.
    static QORRef<PLMLinkIdentifier> Create(const QORTyxLinkSource& source);

    const QORComponentId& GetPointingComponent() const { return m_pointing; }
    unsigned GetLinkId() const { return m_linkId; }

private:
    QORComponentId m_pointing;
    unsigned m_linkId = 0;
};

/// A value that stands for a link without holding it. Once the link is gone, the operations answer
/// `HR_LINKFACADE_NoSuchLink`.
class PLMPublicLinkFacade {
public:
    PLMPublicLinkFacade() = default;

    /// One for each element of the pointed path, each with a reference, in place of the list's content.
    [[nodiscard]] HRESULT GetPointedComponentIdentifiers(QORListPtr<QORIAdpPLMIdentificator>& identifiers) const;
    [[nodiscard]] HRESULT GetPointedObjectInContext(QORTyxObjectInContext_var& object) const;
    /// S_OK for yes, S_FALSE for no or unknown, or `HR_LINKFACADE_NotToBeSynchronized`.
    [[nodiscard]] HRESULT IsSynchronized() const;
    /// S_FALSE when it is synchronised already.
    [[nodiscard]] HRESULT Synchronize() const;

protected:
    QORTyxLinkInterface* FindLink() const;
    [[nodiscard]] HRESULT GetTargetId(QORPLMID& id) const;

    QORRef<const PLMLinkIdentifier> m_identifier;
};

class PLMLinkFacade : public PLMPublicLinkFacade {
public:
    PLMLinkFacade() = default;
    PLMLinkFacade(const PLMPublicLinkFacade& other)
        : PLMPublicLinkFacade(other)
    {
    }
    /// Null for a link that lies in no component.
    PLMLinkFacade(const PLMLinkIdentifier& identifier);
    explicit PLMLinkFacade(const QORTyxLink* link);

    bool IsNull() const { return !m_identifier; }

    /// Of a contextual link, the consumer is broken.
    [[nodiscard]] HRESULT Break() const;
    /// Breaks every link of the bundle, and answers the first failure. E_INVALIDARG for a link without bundle.
    [[nodiscard]] HRESULT BreakBundle() const;

    /// The pointed component or, for a link inside its own component, that one.
    QORBaseUnknown_var GetSingleTargetComponent() const;
    /// The pointed path. `HR_LINKFACADE_NoRelation` for a link that points at no other component.
    using PLMPublicLinkFacade::GetTargetId;
    /// Empty on failure.
    QORPLMID GetTargetId() const;
    /// See `QORTyxLink::GetVODescriptor`.
    [[nodiscard]] HRESULT GetVOD(bool checkContext, QORITyxProxySpecifications* specifications,
                                 QORITyxFunction* function, PLMITyxVirtualObjectDescriptor_var& descriptor) const;
    PLMITyxVirtualObjectDescriptor_var GetVOD(bool checkContext, QORITyxProxySpecifications* specifications = nullptr,
                                              QORITyxFunction* function = nullptr) const;
};
