#pragma once

#include "varnholt/platform/object/Result.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <cstddef>
#include <new>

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

/// Runs `call`, an open or a save of the path that `path` gives, under a watch: memory that runs out in it, or in the
/// watch, is answered E_OUTOFMEMORY, reported like any failure when memory allows.
template <class Path, class Call>
[[nodiscard]] HRESULT WatchedPathCall(PathUse use, const Path& path, const Call& call)
{
    try {
        const PathFailureWatch watch(use, path());
        HRESULT result = E_OUTOFMEMORY;
        try {
            result = call();
        } catch (const std::bad_alloc&) {
        }
        return watch.Check(result);
    } catch (const std::bad_alloc&) {
    }
    try {
        return PathFailureWatch(use, path()).Check(E_OUTOFMEMORY);  // memory may have come back since
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace varnholt
