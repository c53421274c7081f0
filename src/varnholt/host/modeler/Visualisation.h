#pragma once

#include <string>

class QORDocument;

// The visualisation of a part is a "vmz" document. It holds a text that names the top features of the part with their
// values, such as "<length=3;>". An exporter writes it whenever the changed part is saved or unloaded.
namespace varnholt::host {

/// What a visualisation shows; empty for any other document.
std::string PictureOf(const QORDocument& visualisation);

}  // namespace varnholt::host
