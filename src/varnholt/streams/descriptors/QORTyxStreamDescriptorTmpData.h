#pragma once

#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/platform/vault/QORHovFileDescriptionServices.h"
#include "varnholt/platform/vault/QORHovUrl.h"

#include <cstdint>

class QORTyxImportExportParameters;

/// What only some stream descriptors need, or only while they are saved.
struct QORTyxStreamDescriptorTmpData {
    /// Why the file of a foreign document was taken in. The first two keep a large file from bypassing the cache.
    enum class UsageMark { None = 0, CheckedIn = 1, Replaced = 2, HardLinked = 3 };

    QORTyxStreamDescriptorTmpData();
    ~QORTyxStreamDescriptorTmpData();

    /// Where the running transaction wrote the stream, and as what.
    QORHovUrl newUrl;
    QORUnicodeString newPersistencyType;
    /// The document's counter when it went to the cache.
    int savedUpdateStamp = 0;

    QORRef<QORIComponent> componentToExportFrom;
    QORRef<QORTyxImportExportParameters> exportParameters;

    bool extendedSet = false;
    FD::FileDescriptionBehavior extendedKind = FD::FileDescriptionBehavior::LockedCopy;
    QORHovUrl fileToLockAtNextStream;
    QORHovUrl fileToLockAtNextLocalSave;
    QORHovUrl lockedFile;
    UsageMark usageMark = UsageMark::None;

    /// In upper case. A successful transaction empties it.
    QORUnicodeString watermarkStampMD5;
};
