#pragma once

#include "varnholt/platform/object/Result.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <cstddef>

class QORUuid;

/// Where the extension of a file name stands, and the version number that may follow it ("p.QORPart.3").
/// A position is -1, and its length 0, when that part is missing.
void GetFileNamePosExtAndRem(const QORUnicodeString& path, int& extensionPosition, int& extensionLength,
                             int& remainderPosition, int& remainderLength);

/// The extension, without its dot or a version number; it is also the type of a document.
QORUnicodeString GetFileExtensionName(const QORUnicodeString& path);

inline QORUnicodeString GetFileName(const QORUnicodeString& name)
{
    return name;
}

/// S_OK for "feat" and "QORfct", S_FALSE for any other type, E_FAIL for null.
[[nodiscard]] HRESULT IsCatalogType(const QORUnicodeString* type);

[[nodiscard]] inline HRESULT IsCatalogFileType(const QORUnicodeString* type)
{
    return IsCatalogType(type);
}

/// The name of the storage element that belongs to a uuid.
QORUnicodeString BuildNameFromUuid(const QORUuid& uuid);

/// The number of characters before the terminating zero.
std::size_t QORwcslen(const unsigned short* text);

/// True for a file that exists and cannot be written.
int QORTyxIsFileReadOnly(const QORUnicodeString& path);

namespace varnholt {

inline bool IsCatalog(const QORUnicodeString& type)
{
    return IsCatalogType(&type) == S_OK;
}

}  // namespace varnholt
