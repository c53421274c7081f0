#pragma once

#include "varnholt/platform/collections/QORQuvSharable.h"

class QORUnicodeString;

/// Ends the reading of a local save.
class QORTyxLocalSaveSessionInfo : public QORQuvSharable {
public:
    /// Applies the records of representations that were read and still wait. Answers the last failure.
    [[nodiscard]] virtual HRESULT ApplyPendingRepRefs() = 0;
};

class QORTyxLocalSaveSessionInfoServices {
public:
    /// The one object of the process, with a reference for the caller. The folder must be empty.
    [[nodiscard]] static HRESULT RetrieveTyxLocalSaveSessionInfo(const QORUnicodeString& iLocalSaveDirectory,
                                                                 QORTyxLocalSaveSessionInfo*& info);
    /// Drops the process's reference.
    [[nodiscard]] static HRESULT RemoveTyxLocalSaveSessionInfo();
};
