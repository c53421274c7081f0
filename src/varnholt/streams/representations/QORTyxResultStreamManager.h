#pragma once

#include "varnholt/platform/collections/QORQuvSet.h"
#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORRef.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorQualifiers.h"

#include <functional>

class QORDocument;
class QORILockBytes2;
class QORTyxImportExportParameters;
QOR_HANDLE(QORIRuzIncidentCollector);

namespace ResultStream {
/// The values are also bits.
enum Format { AuthoringVisu = 1, AuthoringVisu2 = 2 };
}  // namespace ResultStream

/// Regenerates and saves the visualisation streams of one unmodified rep-ref, in a batch process. A stream that cannot
/// be read is regenerated without asking the caller. The rep-ref goes back to its loading mode afterwards.
class QORTyxResultStreamManager {
public:
    using Qualifiers = QORTyxStreamDescriptorDefinitionQualifiers;
    /// Sees the authoring document and the present stream. S_OK regenerates it with the parameters, S_FALSE keeps it.
    using Exporter = std::function<HRESULT(const Qualifiers&, QORDocument* authoring, QORILockBytes2* stream,
                                           QORRef<QORTyxImportExportParameters>& parameters)>;
    /// S_OK removes the SD.
    using Updater = std::function<HRESULT(const Qualifiers&, QORDocument* authoring)>;
    /// Sees the loaded visualisation. A failure regenerates it.
    using Checker = std::function<HRESULT(ResultStream::Format, QORDocument*, QORIRuzIncidentCollector_var&)>;
    using Exporters = QORQuvOMap<Qualifiers, Exporter>;
    using Updaters = QORQuvOMap<Qualifiers, Updater>;

    /// The answer outside a batch process.
    static constexpr HRESULT kNotABatch = MakeResult(0x800700C1);

    explicit QORTyxResultStreamManager(QORBaseUnknown* component);

    /// S_FALSE when both maps are empty.
    [[nodiscard]] HRESULT RefreshVisuStreams(const Exporters& exporters, const Updaters& updaters = {});
    /// For parts and shapes. `formats` has bits of ResultStream::Format. An empty collector becomes the process's.
    [[nodiscard]] HRESULT RefreshVisuStreams(int formats, const Checker& checker,
                                             QORIRuzIncidentCollector_var& collector);

private:
    class Refresh;

    QORRef<QORBaseUnknown> _pComponent;
};
