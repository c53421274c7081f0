#pragma once

#include "varnholt/platform/collections/QORQuvSet.h"
#include "varnholt/platform/object/Result.h"
#include "varnholt/platform/text/QORUnicodeString.h"

// The catalogs whose absence need not be reported, kept in the settings repository "Spekhold".
// Every function answers E_UNEXPECTED when that is unavailable, or holds more or fewer filters than catalogs.

/// From the file name of a catalog to its filter.
using QORCatalogWhiteList = QORQuvOMap<QORUnicodeString, QORUnicodeString>;

namespace varnholt {

/// The catalog is not reported as long as links only point at it as a whole.
inline constexpr const char* kStandardFilter = "Standard_Filter";
/// The catalog is never reported.
inline constexpr const char* kJorvelFilter = "Jorvel_Filter";

}  // namespace varnholt

/// Fills the map of the first call, which must live on; later calls give the same one, or null.
/// S_FALSE when the settings have no list.
[[nodiscard]] HRESULT QORZerkReadCatalogWhiteListSettings(QORCatalogWhiteList* whiteList);

/// The settings as JSON: an array of names or, with filters, an object from names to filters.
[[nodiscard]] HRESULT QORDbgDumpCatalogSettingsAsJSON(QORUnicodeString& json);
/// Replaces and saves the settings. E_INVALIDARG when nothing was written.
[[nodiscard]] HRESULT QORDbgCreateCatalogSettingsFromJSON(const QORUnicodeString& json);
