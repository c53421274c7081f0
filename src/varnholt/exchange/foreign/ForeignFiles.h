#pragma once

#include "varnholt/base/diagnostics/QORTyxXmlTraces.h"
#include "varnholt/platform/vault/QORHovUrl.h"

// What the sources of QORTyxNonZYREXDocumentExt share.

namespace varnholt {

enum class TraceStep { Leave = -1, Inside = 0, Enter = 1 };

/// One element of the XML trace, when that is active. It is an error for a failure.
template <class... Pieces>
void TraceForeign(const QORDocument* document, TraceStep step, HRESULT result, const Pieces&... pieces)
{
    if (QORTyxXmlTraces::IsActive()) {
        (QORTyxXmlTraces::GetTyxXmlTracer("NonZYREX Doc", result, DocumentMessage(document), static_cast<int>(step))
         << ... << pieces)
            << EndXmlMessage;
    }
}

/// Unset for an empty path.
QORHovUrl UrlOfFile(const QORUnicodeString& path);

/// Replaces the target's content. Two addresses of one file leave that file as it is.
[[nodiscard]] HRESULT CopyContent(const QORHovUrl& source, const QORHovUrl& target);

}  // namespace varnholt
