#pragma once

#include "varnholt/platform/object/Result.h"

class QORUnicodeString;

/// Tells what a file holds without opening it as a document.
class QORTyxDocPathServices {
public:
    /// Gives the extension and the type in the file's header. Without such a type: S_FALSE, or E_FAIL when there is no
    /// extension either. 0x80070002 for a folder or a missing file.
    [[nodiscard]] static HRESULT RetrieveDocumentType(const QORUnicodeString& path, QORUnicodeString& fileType,
                                                      QORUnicodeString& documentType);
};
