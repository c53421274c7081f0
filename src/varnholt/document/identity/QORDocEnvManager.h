#pragma once

#include "varnholt/document/identity/QORIDocEnvironment.h"
#include "varnholt/platform/object/QORRef.h"

class QORTime;

/// The document environments of the process, each made when it is first asked for.
class QORDocEnvManager {
public:
    /// With a reference for the caller; null when no implementation answers to the name.
    static QORIDocEnvironment* GetEnvironment(const QORUnicodeString& name);
    /// The same, in a counted pointer.
    static QORRef<QORIDocEnvironment> FindEnvironment(const QORUnicodeString& name);

    /// A new list of every declared environment, which the caller deletes; null when there is none. Always S_OK.
    [[nodiscard]] static HRESULT GetAvailableEnvironments(QORListValQORBaseUnknown_var*& environments);

    [[nodiscard]] static HRESULT GetDocDisplayName(QORIDocId* docId, QORUnicodeString& name);
    /// The caller deletes the time.
    [[nodiscard]] static HRESULT GetTimeStamp(QORIDocId* docId, QORTime** time);

    /// Ends every environment; the next request makes them anew.
    static void DeleteDocEnvManager();

    /// The "File" environment, without a reference. It lives until DeleteDocEnvManager.
    static QORIDocEnvironment* QORTyxGetFileDocEnvironment();

    /// The reference that a caller gets on an environment. Under TYX_FORCE_DOCENV_LEAKS it comes from a fresh query.
    static QORRef<QORIDocEnvironment> HandOut(QORIDocEnvironment* environment);
};

inline QORIDocEnvironment* QORTyxGetFileDocEnvironment()
{
    return QORDocEnvManager::QORTyxGetFileDocEnvironment();
}
