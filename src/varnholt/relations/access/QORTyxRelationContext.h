#pragma once

#include "varnholt/platform/collections/QORQuvSet.h"
#include "varnholt/relations/access/QORTyxOutputRelation.h"

class QORTyxRelationMetaData;

/// The place in which a component uses its inputs: what all its context relations point at. Its descriptor owns it.
class QORTyxRelationContext final : public QORTyxLinkAccessObject {
public:
    QORTyxRelationContext(QORTyxRelationInterface& contextRelation, QORTyxDescriptorAdaptorImpl& descriptor);

    const QORComponentId& GetPointingComponent() const { return m_pointing; }
    const QORComponentId& GetPointedComponent() const { return m_pointed; }

    // E_ACCESSDENIED once the descriptor is no longer valid.
    /// The alias of the instance's owner, "/", and its own.
    [[nodiscard]] HRESULT GetInstanceName(QORUnicodeString& name) const;
    [[nodiscard]] HRESULT GetStatus(QORTyxRelationStatus& status) const;
    [[nodiscard]] HRESULT GetRemoteStatus(QORTyxOccurrenceStatus& status) const;
    /// Appends the links of all its relations, lent.
    [[nodiscard]] HRESULT GetLinks(QORListPtrQORTyxLinkProperties& links) const;

    // For the library.
    const char* GetNameClass() const override { return "QORTyxRelationContextImpl"; }
    const void* GetKey() const override { return m_pointing.GetUsage(); }
    bool CanAccess() const override;
    /// Null once it is destroyed.
    QORTyxDescriptorAdaptorImpl* GetDescriptor() const { return m_descriptor; }
    /// One that does not match the others is reported, and kept.
    void AddContextRelation(QORTyxRelationInterface& relation);
    /// Appends them, lent.
    void GetContextualRelations(QORListPtrQORTyxOutputRelation& relations) const;

private:
    friend class QORTyxDescriptorAdaptorImpl;

    /// Each with its input relation, or null. They are good only while it can be accessed.
    QORQuvOMap<QORTyxRelationInterface*, const QORTyxRelationInterface*> m_relations;
    QORComponentId m_pointing;
    QORComponentId m_pointed;
    const QORTyxRelationMetaData& m_metaData;
    QORTyxDescriptorAdaptorImpl* m_descriptor;
};

using QORTyxRelationContextImpl = QORTyxRelationContext;
