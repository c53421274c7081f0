#pragma once

#include "varnholt/platform/object/Result.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <cstddef>

namespace varnholt {

/// What a caller asked to do with a path.
enum class PathUse { Open, Save };

/// Sees that a failed open or save leaves, in the session's reporter, a sentence that names the caller's path and says
/// why, found on the file system or else from the result. The layers below report what they know, often under the
/// name of a buffer or of a type: when nothing that they reported since the watch began names the path, this adds it.
class PathFailureWatch {
public:
    PathFailureWatch(PathUse use, const QORUnicodeString& path);

    /// Gives `result` back, having reported it when it is a failure.
    [[nodiscard]] HRESULT Check(HRESULT result) const;

private:
    bool IsNamedSinceStart() const;

    PathUse m_use;
    QORUnicodeString m_path;
    std::size_t m_incidentsBefore;
};

}  // namespace varnholt
