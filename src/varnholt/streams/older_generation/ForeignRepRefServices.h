#pragma once

#include "varnholt/document/session/QORTyxSessionContext.h"
#include "varnholt/platform/object/Result.h"

class QORBaseUnknown;
class QORHovUrl;
class QORTyxLoadableDataUniqueKey;
class QORUnicodeString;

/// Makes rep-refs of the files of other CAD systems.
class QORTyxSdsInitialisationServicesForOlvix : public QORTyxSessionService {
public:
    using QORTyxSessionService::QORTyxSessionService;

    /// A rep-ref that has a main SD of that key and those types already reads its document anew.
    [[nodiscard]] HRESULT InitComponentFromNonZYREXUrl(QORBaseUnknown& repRef, const QORTyxLoadableDataUniqueKey& key,
                                                       const QORUnicodeString& lateType,
                                                       const QORUnicodeString& persistencyType, const QORHovUrl& url);
};

class QORTyxSpecificRepRefServicesForSheetMetal : public QORTyxSessionService {
public:
    using QORTyxSessionService::QORTyxSessionService;

    /// The file behind the loaded foreign document of a rep-ref that cannot be saved to a repository.
    [[nodiscard]] HRESULT RetrievePathOfNonZYREXStream(QORBaseUnknown& repRef, QORUnicodeString& path);
};
