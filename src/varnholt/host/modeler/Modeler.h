#pragma once

namespace varnholt::host {

/// Registers the host's document types, containers and services. Call it before the first session; further calls do
/// nothing.
///
/// The document types are "QORPart", "QORShape", "QORProduct", "QORDrawing", "QORData", "fea", "QORkwd", "QORSpecClip"
/// and the catalogs "feat" and "QORfct". They are alike: each holds the containers that the application creates in it.
void StartModeler();

// The steps of StartModeler, each beside what it registers.
void RegisterDocumentTypes();
void RegisterContainerTypes();
void RegisterFeatures();
void RegisterVisualisation();
void RegisterModelerServices();

}  // namespace varnholt::host
