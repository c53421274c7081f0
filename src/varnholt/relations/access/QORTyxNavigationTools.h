#pragma once

#include "varnholt/relations/access/QORTyxRelationSnapshotSpecification.h"

class QORISpecAttrAccess;
class QORISpecAttrKey;
class QORTyxLink;

/// Leads from objects and links to the snapshots of their relations.
class QORTyxNavigationTools {
public:
    using SnapshotIterator = std::unique_ptr<QORTyxRelationSnapshotIterator>;
    using SpecificationIterator = std::unique_ptr<QORTyxRelationSnapshotSpecificationIterator>;

    /// `component`, null on entry, gets a reference. E_NOTIMPL for a kind of object that never lies in a component.
    [[nodiscard]] static HRESULT GetComponentFromObject(QORBaseUnknown* object, QORIPLMComponent*& component);
    /// See `QORITyxFeatureServices`.
    [[nodiscard]] static HRESULT GetFeatureAccessFromSubRelationship(QORIPLMComponent& component,
                                                                     const QORUnicodeString& subRelationship,
                                                                     QORISpecAttrAccess*& access,
                                                                     QORISpecAttrKey*& key);

    /// With a reference. E_ACCESSDENIED for a link without a relation, E_NOTIMPL for the context of a contextual link.
    [[nodiscard]] static HRESULT GetRelationSnapshot(const QORTyxLink& link, QORTyxRelationSnapshot*& snapshot,
                                                     bool light = false);
    /// The same for the link at a position of a feature's attribute.
    [[nodiscard]] static HRESULT GetRelationSnapshot(QORISpecAttrAccess* access, QORISpecAttrKey* key,
                                                     QORTyxRelationSnapshot*& snapshot, int position,
                                                     bool light = false);

    // Never null: an object that is no component has no relations.
    static SnapshotIterator GetRelationsSnapshot(QORBaseUnknown* component,
                                                 const QORTyxRelationsFilter* filter = nullptr, bool light = false);
    static SnapshotIterator GetInverseRelationsSnapshot(QORBaseUnknown* component,
                                                        const QORTyxRelationsFilter* filter = nullptr);
    static SpecificationIterator GetRelationSnapshotSpecifications(QORBaseUnknown* component,
                                                                   const QORTyxRelationsFilter* filter = nullptr);
    /// Those of the specifications that match the snapshots.
    static SpecificationIterator
    GetRelationSnapshotSpecifications(const QORTyxRelationSnapshotSpecificationIterator& specifications,
                                      QORTyxRelationSnapshotIterator& snapshots);

    /// Null when none matches.
    static QORRef<QORTyxRelationSnapshotSpecification>
    GetRelationSnapshotSpecification(const QORTyxRelationSnapshotSpecificationIterator& specifications,
                                     const QORTyxRelationSnapshot& snapshot);
};
