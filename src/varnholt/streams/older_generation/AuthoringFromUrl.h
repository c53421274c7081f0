#pragma once

#include "varnholt/platform/object/Result.h"

class QORHovUrl;
class QORTyxComponentStreamsAccess;
class QORTyxLoadableDataUniqueKey;
class QORUnicodeString;

namespace varnholt {

/// Gives a rep-ref its first SD, or the main SD that it has another document. That SD must have this key and these
/// types; an empty persistency type matches any.
[[nodiscard]] HRESULT InitAuthoringFromUrl(const QORTyxComponentStreamsAccess& access,
                                           const QORTyxLoadableDataUniqueKey& key, const QORUnicodeString& lateType,
                                           const QORUnicodeString& persistencyType, const QORHovUrl& url);

}  // namespace varnholt
