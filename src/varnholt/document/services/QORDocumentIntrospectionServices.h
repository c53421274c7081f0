#pragma once

#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/object/Result.h"

#include <cstdint>

class QORIDocId;

/// Reads facts about a document without loading it.
class QORDocumentIntrospectionServices {
public:
    /// The one key that is known.
    static constexpr const char* kLastApplicationSaveTime = "Document.LastSaveTimeDueToAnApplicationModification";

    /// Falls back on the modification time of the document's file. When there is neither, the result is S_OK and
    /// `time` is left as it was.
    [[nodiscard]] static HRESULT GetPropertyByKeyAstime_t(QORIDocId* id, const char* key, std::int64_t& time);
    [[nodiscard]] static HRESULT GetPropertyByKeyAstime_t(const _SEQUENCE_octet& linkName, const char* key,
                                                          std::int64_t& time);
};
