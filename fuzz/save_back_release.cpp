// The input is taken as the release that save-back targets.

#include "varnholt/base/settings/QORIQORBack.h"
#include "varnholt/host/modeler/Modeler.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    varnholt::host::StartModeler();
    QORIQORBack* service = QORTyxGetDwcProperty();
    QORUnicodeString release;
    release.BuildFromUTF8({reinterpret_cast<const char*>(data), size});
    service->SetActive(true);
    if (FAILED(service->SetTargetRelease(release)))
        std::abort();

    // Both numbers and the text start with values that the calls must replace.
    int version = -1;
    int number = -1;
    const QORSaveBack byNumbers = QORTyxIsQORBack(version, number);
    QORUnicodeString target = "stale";
    const QORSaveBack byText = QORTyxIsQORBack(target);
    // While the service is active, neither overload may answer Off, even for an empty release, and
    // the text must come back exactly as it was set.
    if (byNumbers != byText || target != release || byNumbers == QORSaveBack::Off)
        std::abort();
    // Comparing two bools with != is an exclusive or: OlderGeneration without an empty release or
    // version 5 aborts, and so does the reverse.
    if ((byNumbers == QORSaveBack::OlderGeneration) != (release.IsEmpty() || version == 5))
        std::abort();
    if (!std::string_view(release.ConvertToChar()).starts_with("ZYREXV") && (version != 0 || number != 0))
        std::abort();

    // Once inactive, the text overload must empty "stale" rather than leave it.
    service->SetActive(false);
    target = "stale";
    if (QORTyxIsQORBack(target) != QORSaveBack::Off || !target.IsEmpty() || QORTyxIsDwcActive())
        std::abort();
    return 0;
}
