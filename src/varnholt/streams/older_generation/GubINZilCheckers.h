#pragma once

#include "varnholt/platform/collections/QORQuvIter.h"
#include "varnholt/platform/collections/QORQuvSet.h"
#include "varnholt/platform/errors/QORError.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"

class QORDocument;
class QORIDocId;
class QORILockBytes2;
class QORStorageManager;

/// Tries whether the older-generation data of a batch of rep-refs loads for editing.
class QORTyxGubINZilDataLoadingChecker {
public:
    /// S_FALSE for a rep-ref without such data, E_FAIL for one that is in the batch already.
    [[nodiscard]] HRESULT AddComponentToCheck(QORBaseUnknown* object);
    /// S_FALSE when a rep-ref failed to load; one that the switch refuses is not loaded and not listed. Each goes back
    /// to the mode in which it was added.
    [[nodiscard]] HRESULT RunCheck();

    /// The rep-refs that failed, with their errors.
    QORQuvMapIter<QORRef<QORBaseUnknown>, QORRef<QORError>> GetIterator() const;
    /// Writes them to a file in the folder that receives dumps.
    [[nodiscard]] HRESULT Dump(const QORUnicodeString& fileName) const;

private:
    QORQuvOMap<QORRef<QORBaseUnknown>, QORUnicodeString> m_formerModes;
    QORQuvOMap<QORRef<QORBaseUnknown>, QORRef<QORError>> m_failures;
};

/// Loads the older-generation document of a rep-ref aside, once, to learn whether its modelers accept it.
class QORTyxGubINZilCertificationChecker {
public:
    /// S_OK when it is accepted, or is being edited; S_FALSE when it is refused, or there is no such data.
    [[nodiscard]] HRESULT RunCheck(QORBaseUnknown* object);

    /// True while the containers are loaded, for the code that raises incidents then.
    static bool s_CheckInProgress;

private:
    [[nodiscard]] static HRESULT OpenDocumentSilently(QORIDocId* id, QORILockBytes2* lockBytes);
    [[nodiscard]] static HRESULT InternalOpenDocument(QORIDocId& id, QORStorageManager& manager, QORDocument*& document,
                                                      bool& seen);
};

/// The verdict of that check; none unless the environment admits "fea" data.
QORTyxGubINZilCertification GetGubInZilCertificationStatus(QORBaseUnknown* object);
