#pragma once

#include "varnholt/platform/dictionary/QORPLMRelationshipSemantics.h"
#include "varnholt/relations/model/QORTyxRelationStatus.h"

using QORTyxRelationOrientation = QORPLMRelationshipSemantics::Orientation;

/// Combines the status of an input relation with that of its context relation. The order does not matter.
class QORTyxStatusCompilationServices {
public:
    /// The worse of the two.
    static QORTyxRelationStatus CompileStatus(QORTyxRelationStatus first, QORTyxRelationStatus second);
    /// Remote when either is, and unsynchronised when either is. `Neutral` and `NotApplicable` leave it to the other.
    static QORTyxRelationSynchroStatus CompileSynchroStatus(QORTyxRelationSynchroStatus first,
                                                            QORTyxRelationSynchroStatus second);
    /// The worse of the two; unknown when either is.
    static QORTyxOccurrenceStatus CompileRemoteStatus(QORTyxOccurrenceStatus first, QORTyxOccurrenceStatus second);
    /// The same on the numbers of the statuses, each from 0 to 5.
    static int CompileRemoteStatus(const int& remoteStatus, const int& remoteStatusOfContext);
};
