#pragma once

#include <string_view>

class QORDocument;

namespace varnholt {

/// Each writes one element on the XML trace of its name, when the channel is active.
void TraceLifeCycle(QORDocument& document, std::string_view text, const char* type = "Info", const char* tag = "TYX");
void TraceSession(std::string_view text, QORDocument* document = nullptr, const char* type = "Info",
                  const char* tag = "TYX");

}  // namespace varnholt
