#pragma once

#include <string>

class QORDocument;

// What a modeler brings so that its parts have a visualisation: the document type "vmz", and an exporter to it.
// A visualisation is a text that names the top features of its part, such as "<feature=3;>".
namespace varnholt::test {

/// Call it in each session, before a part is saved.
void DeclareVisualisation();

/// What a loaded "vmz" document shows.
std::string PictureOf(QORDocument& visualisation);

/// How many visualisations this process has exported.
int ExportCount();

}  // namespace varnholt::test
