#pragma once

#include "varnholt/platform/object/Result.h"

class QORTyxRelationSnapshotIterator;
class QORTyxRelationSnapshotSpecificationIterator;
class QORTyxRerouteRequest;

class QORTyxPrivateRelationalEditServices {
public:
    /// Launches the request, chooses without asking anybody, and commits. S_FALSE when nothing had to change. E_FAIL,
    /// and nothing changed, when an entry has no proposal, or several of which none stands out.
    [[nodiscard]] static HRESULT Reroute(QORTyxRerouteRequest& request, bool ufoPreProcessing, bool forDrafting);
};

/// Reroutes relations that are known by their snapshots, with the results of the above.
class QORTyxRelationalEditServices {
public:
    /// To the targets that the system finds.
    [[nodiscard]] static HRESULT Reroute(QORTyxRelationSnapshotIterator& snapshots);
    /// To the targets of the specifications, in the context that the iterator's own targets name. E_INVALIDARG for an
    /// input that does not begin under the same owner as that context.
    [[nodiscard]] static HRESULT Reroute(QORTyxRelationSnapshotSpecificationIterator& specifications);
    /// The same; a target may be given to a part of a bundle, whose other relations are unset if they lie elsewhere.
    [[nodiscard]] static HRESULT RerouteForDrafting(QORTyxRelationSnapshotSpecificationIterator& specifications);

    /// Has the context follow the versions in session, and gives a reroute status to the relations that share a bundle
    /// with one that has one. `changed` is 1 when that leaves something to do, else 0.
    [[nodiscard]] static HRESULT PrepareForReroute(QORTyxRelationSnapshotSpecificationIterator& specifications,
                                                   unsigned char& changed);
};
