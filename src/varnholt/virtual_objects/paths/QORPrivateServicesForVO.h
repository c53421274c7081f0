#pragma once

#include "varnholt/platform/collections/QORCommonLists.h"
#include "varnholt/platform/collections/QORSequence.h"

class QORLinkName;
class QORLinkSolver;

/// The path of a virtual object, which must answer `QORIVO`. The lists are appended to.
class QORPrivateServicesForVO {
public:
    /// As the object's factory gives it; the objects are lent.
    static void GetListForVO(QORBaseUnknown* object, QORListPtrQORBaseUnknown& path);
    /// A last element that is a universal link result gives way to its static target (S_FALSE without one), or to its
    /// result.
    [[nodiscard]] static HRESULT GetListForVOWithStaticTarget(QORBaseUnknown* object,
                                                              QORListValQORBaseUnknown_var& path);
    [[nodiscard]] static HRESULT GetListForVOWithULRResult(QORBaseUnknown* object, QORListValQORBaseUnknown_var& path);
    /// The aliases of the objects joined by "/", with "???" for one that has none.
    static QORUnicodeString JoinAliases(const QORListValQORBaseUnknown_var& path);

    /// The names, lent, of the path objects in the relative name of a link to a virtual object, or only the last one.
    /// E_FAIL when that is no identifier of this session.
    [[nodiscard]] static HRESULT GetLastQORLinkNameFromRN(_SHAREDSEQUENCE_octet relativeName, QORLinkSolver*& name);
    [[nodiscard]] static HRESULT GetListOfQORLinkNameFromRN(_SHAREDSEQUENCE_octet relativeName,
                                                            QORListPtr<const QORLinkName>& names);

    static void RemoveOnDeleteSession();
};
