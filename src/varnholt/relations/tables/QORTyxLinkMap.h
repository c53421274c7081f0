#pragma once

#include "varnholt/platform/object/Result.h"

#include <memory>
#include <unordered_map>

class QORTyxLink;

/// From links to their copies, neither of which it owns. Copies of a map that has an entry share it.
class QORTyxLinkMap {
public:
    enum class MapOrientation { SourceToTarget, TargetToSource };

    /// S_FALSE when the pair is there already, E_FAIL when the source has another copy.
    [[nodiscard]] HRESULT Insert(const QORTyxLink& source, QORTyxLink& copy);
    /// The copy of `link`, whatever the orientation; S_FALSE and null when it has none.
    [[nodiscard]] HRESULT ReadMapping(MapOrientation orientation, const QORTyxLink& link, QORTyxLink*& copy) const;

private:
    std::shared_ptr<std::unordered_map<const QORTyxLink*, QORTyxLink*>> m_copies;
};
