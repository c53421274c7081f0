/*
 * Merges two statuses into one, mostly by rank: each function lists its statuses from worst to
 * mildest, and `Worse` picks the first that either side has. Synchronisation statuses are combined
 * by their bits where both have them.
 */
#include "varnholt/relations/access/QORTyxStatusCompilationServices.h"

#include "varnholt/platform/errors/Assertions.h"

#include <initializer_list>

namespace {

/// The first of `worstFirst` that either status is; `first` when both are the same harmless one.
template <class Status>
Status Worse(Status first, Status second, std::initializer_list<Status> worstFirst)
{
    // The order of the list is the ranking. A status left out of it yields to each one listed, and
    // when neither is listed `first` wins.
    for (const Status status : worstFirst) {
        if (first == status || second == status)
            return status;
    }
    return first;
}

}  // namespace

QORTyxRelationStatus QORTyxStatusCompilationServices::CompileStatus(QORTyxRelationStatus first,
                                                                    QORTyxRelationStatus second)
{
    using enum QORTyxRelationStatus;
    return Worse(first, second, {Undefined, BrokenRemote, BrokenSession, NotOpened});
}

QORTyxRelationSynchroStatus QORTyxStatusCompilationServices::CompileSynchroStatus(QORTyxRelationSynchroStatus first,
                                                                                  QORTyxRelationSynchroStatus second)
{
    using enum QORTyxRelationSynchroStatus;
    // Among the first four values one bit says "remote" and the other "unsynchronised".
    if (first < Neutral && second < Neutral)
        return QORTyxRelationSynchroStatus(static_cast<unsigned>(first) | static_cast<unsigned>(second));
    // Reached when at least one side is outside the bit-coded values. `Neutral` stands last, so
    // with `SynchronizedRemote` it gives `SynchronizedRemote`; `NotApplicable` is not listed and
    // yields even to `Neutral`.
    return Worse(
        first, second,
        {Undefined, UnsynchronizedRemote, UnsynchronizedSession, SynchronizedRemote, SynchronizedSession, Neutral});
}

QORTyxOccurrenceStatus QORTyxStatusCompilationServices::CompileRemoteStatus(QORTyxOccurrenceStatus first,
                                                                            QORTyxOccurrenceStatus second)
{
    using enum QORTyxOccurrenceStatus;
    // `Broken` with `Substituted`, for example, gives `Broken`.
    return Worse(first, second, {Unknown, Broken, Substituted, Inconsistent, Unsynchronized});
}

int QORTyxStatusCompilationServices::CompileRemoteStatus(const int& remoteStatus, const int& remoteStatusOfContext)
{
    // Statuses within the table: the caller's contract.
    QOR_ASSERT(remoteStatus >= 0 && remoteStatus <= 5 && remoteStatusOfContext >= 0 && remoteStatusOfContext <= 5);
    // The casts select the overload for the enumeration; with plain numbers this function would
    // call itself.
    return static_cast<int>(CompileRemoteStatus(static_cast<QORTyxOccurrenceStatus>(remoteStatus),
                                                static_cast<QORTyxOccurrenceStatus>(remoteStatusOfContext)));
}
