#pragma once

#include "varnholt/platform/trace/TraceMessage.h"

#include <string_view>

class QORDocument;

namespace varnholt {

/// Each writes one element on the XML trace of its name, when the channel is active.
void TraceLifeCycle(QORDocument& document, std::string_view text, const char* type = varnholt::trace::kInfo,
                    const char* tag = varnholt::trace::kLibraryTag);
void TraceSession(std::string_view text, QORDocument* document = nullptr, const char* type = varnholt::trace::kInfo,
                  const char* tag = varnholt::trace::kLibraryTag);

}  // namespace varnholt
