#pragma once

#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/naming/link_table/QORSymbolProperty.h"
#include "varnholt/platform/object/Result.h"

#include <cstdint>
#include <utility>

// What the readers of both generations of the stored link table share.

namespace varnholt {

/// The storage holds no link table, or none of the generation that was looked for.
inline constexpr HRESULT kNoLinkTable = MakeResult(0x80044B59);

/// The one stream of the older generation.
inline constexpr const char* kDocumentPropertyStream = "\003QORDocumentProperty";

/// Makes a table the one whose stream is being read, for one scope.
class OpeningLinkTable {
public:
    explicit OpeningLinkTable(QORDocumentProperty& table) { QORDocumentProperty::SetOpeningDocProp(&table); }
    OpeningLinkTable(const OpeningLinkTable&) = delete;
    OpeningLinkTable& operator=(const OpeningLinkTable&) = delete;
    ~OpeningLinkTable() { QORDocumentProperty::SetOpeningDocProp(nullptr); }
};

/// Symbols are searched by bisection, so their stored indexes must ascend, from 1.
inline bool IsIndexAfter(std::int64_t index, int previous)
{
    return index > previous && std::in_range<int>(index);
}

inline void RestoreCounts(QORSymbolProperty& symbol, std::int32_t count, std::int32_t saveCount)
{
    static_cast<void>(symbol.SetLinkCounter(count, QORLinkCountKind::Persistent, false));  // always S_OK
    // SetLinkCounter would take a save count of 0 for a symbol that nothing uses.
    symbol.SetCount(saveCount, QORLinkCountKind::Persistent, true);
}

}  // namespace varnholt
