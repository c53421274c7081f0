#pragma once

#include "varnholt/document/session/QORTyxSessionContext.h"
#include "varnholt/platform/collections/QORCommonLists.h"
#include "varnholt/platform/object/Result.h"

/// Reads the property sets of a catalog file without opening it as a document.
class QORTyxDocumentPropertiesServices : public QORTyxSessionService {
public:
    using QORTyxSessionService::QORTyxSessionService;

    /// E_INVALIDARG unless the extension is "fea", "QORfct" or "feat".
    [[nodiscard]] static HRESULT RetrievesPropertiesFromCatalogFile(const QORUnicodeString& path,
                                                                    QORListValQORUnicodeString& names,
                                                                    QORListValQORBaseUnknown_var& sets);
    /// The same; E_INVALIDARG also for a file that is open in the session and, with `checkFile`, for one that is no
    /// compound file.
    [[nodiscard]] HRESULT RetrievesPropertiesFromFile(const QORUnicodeString& path, QORListValQORUnicodeString& names,
                                                      QORListValQORBaseUnknown_var& sets, bool checkFile);
};
