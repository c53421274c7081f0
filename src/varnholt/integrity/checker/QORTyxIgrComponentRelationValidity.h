#pragma once

#include "varnholt/platform/object/Result.h"

class QORError;
class QORTyxRelationSnapshotSpecificationIterator;

/// Checks all the relations of one component against the dictionary.
class QORTyxIgrComponentRelationValidity {
public:
    /// S_OK when all are valid; S_FALSE when one is valid only if its support relation is rerouted too; E_FAIL when one
    /// is refused; E_INVALIDARG when the relations cannot be read, or `error` is not null on entry. On a failure
    /// `error` receives that of the first refusal, with a reference.
    ///
    /// While fine reports are on, each specification is given its status, and a relation shares a unit number with the
    /// support relation with which its path must begin.
    [[nodiscard]] static HRESULT IsComponentValid(QORTyxRelationSnapshotSpecificationIterator& relations,
                                                  QORError*& error);
};
