#pragma once

#include "varnholt/platform/components/QORIxoRelationalDescriptor.h"
#include "varnholt/relations/access/QORTyxRelationContext.h"

/// Groups requests for descriptors. Nothing depends on it.
class QORTyxLinksAndRelationsDescriptorTransactionImpl;

/// The relations from or to one component, as output relations and relation contexts. It is built once: when the
/// relations change it stops being valid, answers E_ACCESSDENIED, and a new one must be asked for.
class QORTyxDescriptorAdaptorImpl : public QORIxoRelationalDescriptor {
public:
    QORTyxDescriptorAdaptorImpl(const QORTyxDescriptorAdaptorImpl&) = delete;
    QORTyxDescriptorAdaptorImpl& operator=(const QORTyxDescriptorAdaptorImpl&) = delete;
    ~QORTyxDescriptorAdaptorImpl() override;

    [[nodiscard]] HRESULT Init(const QORComponentId& component) final;

    [[nodiscard]] HRESULT GetComponentId(QORComponentId& component) const;
    [[nodiscard]] HRESULT GetComponentName(QORUnicodeString& name) const;
    /// The sources of all its links are loaded. True once it is no longer valid.
    bool IsGloballyLoaded() const;

    // Lent, and null when there is none. These answer even when it is no longer valid.
    QORTyxOutputRelation* GetOutputRelation(const QORTyxRelationInterface& relation) const;
    /// Its own view of a relation of any descriptor.
    QORTyxOutputRelation* GetRelationInCurrentDescriptor(const QORTyxOutputRelation& relation) const;
    QORTyxRelationContext* GetRelationContext(const QORComponentId& pointing) const;

protected:
    QORTyxDescriptorAdaptorImpl() = default;

    const QORTyxLinkAccessObjectTable<QORTyxOutputRelation>& Relations() const { return m_relations; }
    [[nodiscard]] HRESULT ListRelations(QORListPtrQORTyxOutputRelation& relations,
                                        const QORTyxRelationsFilter* filter) const;

private:
    friend class QORTyxRelationContext;

    void BuildOutputRelation(QORTyxRelationInterface& relation);
    void BuildSingleOutputRelation(QORTyxRelationInterface& relation);
    void BuildContextualOutputRelation(QORTyxRelationInterface& input);
    void BuildRelationContext(QORTyxRelationInterface& contextRelation);

    QORTyxLinkAccessObjectTable<QORTyxOutputRelation> m_relations;
    QORTyxLinkAccessObjectTable<QORTyxRelationContext> m_contexts;
};

/// The relations that a component holds.
class QORTyxLinksAndRelationsDescriptorImpl final : public QORTyxDescriptorAdaptorImpl {
public:
    using Ref = QORRef<QORTyxLinksAndRelationsDescriptorImpl>;

    /// Null when there is none to be had. An object stands for the component in which it lies.
    static Ref GetLinksAndRelationsDescriptorImpl(const QORComponentId& component,
                                                  QORTyxLinksAndRelationsDescriptorTransactionImpl* = nullptr);
    static Ref GetLinksAndRelationsDescriptorImpl(QORBaseUnknown* object,
                                                  QORTyxLinksAndRelationsDescriptorTransactionImpl* = nullptr);

    /// Appends them, lent; never one from or to the clipboard.
    [[nodiscard]] HRESULT GetRelations(QORListPtrQORTyxOutputRelation& relations,
                                       const QORTyxRelationsFilter* filter = nullptr) const;
    /// Appends the links of one relation, or of all.
    [[nodiscard]] HRESULT GetLinks(QORListPtrQORTyxLinkProperties& links,
                                   QORTyxOutputRelation* relation = nullptr) const;

    QORIxoRelationDirection GetDirection() const override { return QORIxoRelationDirection::Outgoing; }
    /// Loads all of the component, and so the sources of its links.
    [[nodiscard]] HRESULT LoadGlobally() override;
};

/// The relations whose path goes through a component, or ends at it.
class QORTyxInverseRelationsDescriptorImpl final : public QORTyxDescriptorAdaptorImpl {
public:
    using Ref = QORRef<QORTyxInverseRelationsDescriptorImpl>;

    static Ref GetInverseRelationsDescriptorImpl(const QORComponentId& component,
                                                 QORTyxLinksAndRelationsDescriptorTransactionImpl* = nullptr);
    static Ref GetInverseRelationsDescriptorImpl(QORBaseUnknown* object,
                                                 QORTyxLinksAndRelationsDescriptorTransactionImpl* = nullptr);

    [[nodiscard]] HRESULT GetInverseRelations(QORListPtrQORTyxOutputRelation& relations,
                                              const QORTyxRelationsFilter* filter = nullptr) const;

    QORIxoRelationDirection GetDirection() const override { return QORIxoRelationDirection::Inverse; }
    /// Loads all of every pointing component, up to the first failure.
    [[nodiscard]] HRESULT LoadGlobally() override;
};

namespace varnholt {

/// A descriptor that has yet to be initialised, for the link services provider. Null for any other direction.
QORRef<QORIxoRelationalDescriptor> CreateRelationsDescriptor(QORIxoRelationDirection direction);

/// Keeps descriptors, and so all that they have lent, alive.
using HeldDescriptors = QORQuvSet<QORRef<QORTyxDescriptorAdaptorImpl>>;

}  // namespace varnholt
