// Built as C++23 with the flags of pkg-config after its own, as a program on a later standard than the library's is:
// the package's flags must leave it that standard, and the library's headers must compile in it.

#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/host/modeler/FeatureContainer.h"
#include "varnholt/host/modeler/Modeler.h"

#include <cstdio>
#include <cstdlib>
#include <expected>

namespace {

/// A new part that holds one feature, or the result of the step that failed.
std::expected<varnholt::host::Feature*, HRESULT> NewPartWith(const char* name, double value)
{
    QORDocument* part = nullptr;
    if (const HRESULT result = QORDocumentServices::New("QORPart", part); FAILED(result))
        return std::unexpected(result);
    varnholt::host::FeatureContainer* const features = varnholt::host::FeatureContainer::Of(*part);
    varnholt::host::Feature* const feature = features ? features->AddFeature(name, value) : nullptr;
    if (!feature)
        return std::unexpected(E_FAIL);
    return feature;
}

}  // namespace

int main()
{
    varnholt::host::StartModeler();
    QORSession* session = nullptr;
    if (FAILED(Create_Session("later standard", session)))
        return EXIT_FAILURE;
    const std::expected<varnholt::host::Feature*, HRESULT> diameter = NewPartWith("diameter", 8);
    if (diameter)
        std::printf("A program on C++23 made a part whose diameter is %g.\n", (*diameter)->GetValue());
    else
        std::fprintf(stderr, "Could not make a part (0x%08X).\n", static_cast<unsigned>(diameter.error()));
    Delete_Session("later standard");
    return diameter ? EXIT_SUCCESS : EXIT_FAILURE;
}
