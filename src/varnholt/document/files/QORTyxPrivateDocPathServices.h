#pragma once

#include "varnholt/platform/object/Result.h"
#include "varnholt/platform/text/QORUnicodeString.h"

/// Path arithmetic between a pointing and a pointed document. A result has the separators of the pointing path.
class QORTyxPrivateDocPathServices {
public:
    /// The way from the pointing document's folder to the pointed document; E_FAIL when the paths share no root.
    /// Folder names are compared without regard to case. The output must be empty.
    [[nodiscard]] static HRESULT GetRelativePath(const QORUnicodeString& pointing, const QORUnicodeString& pointed,
                                                 QORUnicodeString& relative);

    /// The reverse; E_FAIL when the relative path climbs above the root. The output must be empty.
    [[nodiscard]] static HRESULT GetAbsolutePath(const QORUnicodeString& pointing, const QORUnicodeString& relative,
                                                 QORUnicodeString& absolute);

    /// Always gives a text: the path itself when it fails.
    [[nodiscard]] static HRESULT GetRealPath(const QORUnicodeString& path, QORUnicodeString& realPath);

    /// The path under which the installation holds a file of that name; empty when it holds none.
    /// With `catalogsOnly`, a type that is no catalog type gives the bare file name and nothing is searched.
    static QORUnicodeString GetFileNameInRTV(const QORUnicodeString& path, const QORUnicodeString& type,
                                             bool catalogsOnly);

    /// The function "QORZerkFindInRTV" that the library "QORSpekhold" registers for that search.
    using FindInRTVFunction = QORUnicodeString(const QORUnicodeString& fileName);
};
