#pragma once

#include "varnholt/links/universal/QORTyxLinkAttributes.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/relations/access/QORTyxLinkProperties.h"
#include "varnholt/relations/access/QORTyxStatusCompilationServices.h"

#include <memory>

class QORITyxLinkAccessListener;
class QORTyxContextualOutputRelationImpl;
class QORTyxDescriptorAdaptorImpl;
class QORTyxOutputRelation;
class QORTyxRelationContext;
class QORTyxRelationInterface;
class QORTyxRelationsFilter;

using QORListPtrQORTyxOutputRelation = QORListPtr<QORTyxOutputRelation>;

/// One relation of a component, as applications see it. An input relation and its context relation count as one.
///
/// Once its descriptor is no longer valid it answers E_ACCESSDENIED and leaves its outputs as they were.
class QORTyxOutputRelation : public QORTyxLinkAccessObject {
public:
    enum class DomainStatus { Synchronized = 0, Unsynchronized = 1, Undefined = 2, Neutral = 3 };

    ~QORTyxOutputRelation() override;

    // These answer even then, for as long as the relation itself exists.
    [[nodiscard]] HRESULT GetPointingComponent(QORComponentId& component) const;
    [[nodiscard]] HRESULT GetPointingComponentName(QORUnicodeString& name) const;
    /// As resolved in session.
    [[nodiscard]] HRESULT GetPointedComponent(QORComponentId& component) const;
    [[nodiscard]] HRESULT GetPointedComponentName(QORUnicodeString& name) const;
    /// The same; null on failure.
    QORComponentId GetPointingComponent() const;
    QORComponentId GetPointedComponent() const;
    [[nodiscard]] HRESULT GetType(QORUnicodeString& type) const;
    [[nodiscard]] HRESULT GetCategory(QORUnicodeString& category) const;
    [[nodiscard]] HRESULT SetSynchroEnabled(bool enabled);
    bool IsSynchroDisablingAllowed() const;
    bool IsSynchroEnabled() const;
    /// Appends them; S_FALSE when the relation has no domain.
    [[nodiscard]] HRESULT GetSynchronizationDomainTypes(QORTyxSynchroAttributes& types) const;
    /// Whether both stand for one relation.
    bool operator==(const QORTyxOutputRelation& other) const { return m_key == other.m_key; }

    // The role of a contextual relation is that of the link that uses it.
    [[nodiscard]] HRESULT GetRole(QORUnicodeString& role, bool nls) const;
    /// Empty on failure.
    const QORUnicodeString& GetNLSRole() const;
    /// A single relation answers without a valid descriptor.
    [[nodiscard]] HRESULT GetRoleAndCategory(QORUnicodeString& role, QORUnicodeString& category) const;

    /// Numbered otherwise than the dictionary's, which snapshots and filters use: its 0, 1, 2 are 2, 0, 1 here.
    [[nodiscard]] HRESULT GetOrientation(QORTyxRelationOrientation& orientation) const;
    /// Appends the links whose sources are loaded, lent.
    [[nodiscard]] HRESULT GetLinks(QORListPtrQORTyxLinkProperties& links);
    /// Lent. S_FALSE for a single relation.
    [[nodiscard]] virtual HRESULT GetContext(QORTyxRelationContext*& context) const = 0;

    [[nodiscard]] HRESULT GetStatus(QORTyxRelationStatus& status, bool withContext) const;
    [[nodiscard]] HRESULT GetRelationStatus(QORTyxRelationStatus& status, QORTyxRelationSynchroStatus& synchro,
                                            bool withContext) const;
    /// `Unknown` on failure.
    [[nodiscard]] HRESULT GetRemoteStatus(QORTyxOccurrenceStatus& status, bool withContext) const;
    [[nodiscard]] virtual HRESULT GetSynchronizationDomainStatus(DomainStatus& status) const = 0;
    /// S_OK for yes, S_FALSE for no, E_FAIL when the relation or one of its links does not resolve.
    [[nodiscard]] HRESULT AreTargetsLoaded();
    [[nodiscard]] HRESULT HasTargetsToLoad();

    virtual bool IsSynchronizable() const = 0;
    /// Never for the relations of assembly constraints.
    bool IsUserSynchronizable() const;
    /// -1 when that cannot be told.
    int GetNumberOfUnsynchronizedLinks();
    /// E_INVALIDARG while synchronisation is disabled.
    [[nodiscard]] HRESULT Synchronize(bool withLinks);
    virtual bool IsBuildSpecSynchronizable() const = 0;
    [[nodiscard]] virtual HRESULT SynchronizeBuildSpec() = 0;

    // Nothing is done unless every relation of the list can be accessed. The first failure ends the work.
    /// With the switch BundleIsolate, also breaks the relations that share a bundle with these.
    [[nodiscard]] static HRESULT Break(const QORListPtrQORTyxOutputRelation& relations);
    [[nodiscard]] static HRESULT Synchronize(const QORListPtrQORTyxOutputRelation& relations, bool withLinks);
    /// E_NOTIMPL.
    [[nodiscard]] static HRESULT LoadPointingAndPointedComponents(const QORListPtrQORTyxOutputRelation& relations,
                                                                  QORITyxLinkAccessListener* listener,
                                                                  bool recursively);

    // For the library.
    const void* GetKey() const final { return m_key; }
    bool CanAccess() const final;
    virtual bool IsContextual() const = 0;
    /// Itself for a contextual relation; null for a single one.
    virtual QORTyxContextualOutputRelationImpl* GetContextualImpl() = 0;
    /// The input relation of a contextual one; null once it is deleted.
    QORTyxRelationInterface* GetRelationI() const { return m_relation.lock().get(); }
    /// Null for a single relation and, after a report, for an input relation that has none.
    virtual QORTyxRelationInterface* GetContextRelation() const = 0;
    /// Null once it is destroyed.
    QORTyxDescriptorAdaptorImpl* GetDescriptor() const { return m_descriptor; }
    /// False for a relation without links.
    bool AreAllLinksVisible();
    /// Appends this relation, then those of its descriptor that share a bundle with it, directly or through others.
    void GetImpactedRelations(QORListPtrQORTyxOutputRelation& relations) const;
    bool IsInClipboard() const;
    bool IsFilteredOut(const QORTyxRelationsFilter* filter) const;

protected:
    QORTyxOutputRelation(QORTyxRelationInterface& relation, QORTyxDescriptorAdaptorImpl& descriptor);

    virtual void BuildLinks() = 0;
    [[nodiscard]] virtual HRESULT SynchronizeRelation(bool withLinks) = 0;

    /// The relation must exist.
    QORTyxRelationInterface& Relation() const;
    void AddLink(QORTyxGenericLinkInterface& link);
    [[nodiscard]] HRESULT SynchronizeLinks();

private:
    friend class QORTyxDescriptorAdaptorImpl;
    enum class LinkCheck { AllLoaded, AnyToLoad };

    const QORTyxLinkAccessObjectTable<QORTyxLinkProperties>& Links();
    const QORUnicodeString& Role(bool nls) const;
    [[nodiscard]] HRESULT BreakLinks();
    [[nodiscard]] HRESULT CheckLinks(LinkCheck check);

    QORTyxLinkAccessObjectTable<QORTyxLinkProperties> m_links;
    QORTyxDescriptorAdaptorImpl* m_descriptor;
    std::weak_ptr<QORTyxRelationInterface> m_relation;
    const void* m_key;
};

using QORTyxOutputRelationImpl = QORTyxOutputRelation;

namespace varnholt {

/// The alias of the component's object; else "No Component" (E_FAIL), "Not Loaded" (S_FALSE) or "-" (E_FAIL).
[[nodiscard]] HRESULT GetComponentName(const QORComponentId& component, QORUnicodeString& name);

/// These relations, then all that share a bundle with one of them, directly or through others; each once.
std::vector<QORTyxRelationInterface*> WithBundledRelations(const std::vector<QORTyxRelationInterface*>& relations);

}  // namespace varnholt
