#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorQualifiers.h"

#include <optional>
#include <vector>

class QORTyxImportExportParameters;

/// Lets a document type say which secondary streams must follow its authoring stream.
class QORITyxStreamDescriptorDefineContext : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORITyxStreamDescriptorDefineContext, QORBaseUnknown, "BA7940E5-2737-42B4-AD10-2178CBFD6815");

public:
    using Qualifiers = QORTyxStreamDescriptorDefinitionQualifiers;

    /// The streams that always follow the authoring stream `expected`.
    [[nodiscard]] virtual HRESULT DefineAsSynchronous(std::vector<Qualifiers>& secondaries,
                                                      std::optional<Qualifiers>& expected) = 0;
    [[nodiscard]] virtual HRESULT SetSDsToBeLoadedForGivenMode(std::vector<Qualifiers>& streams,
                                                               QORUnicodeString& mode) = 0;
    /// The streams that take the place of the declared ones for a save with these parameters.
    [[nodiscard]] virtual HRESULT ProvideSynchronousSDs(const Qualifiers& authoring,
                                                        QORTyxImportExportParameters& parameters,
                                                        std::vector<Qualifiers>& secondaries) = 0;
    /// Whether ProvideSynchronousSDs is to be asked: `declared` is set to a non-zero octet. `parameters` may be null.
    [[nodiscard]] virtual HRESULT IsExternalSynchroDeclared(const Qualifiers& authoring,
                                                            QORTyxImportExportParameters* parameters,
                                                            unsigned char& declared) = 0;
};
QOR_HANDLE(QORITyxStreamDescriptorDefineContext);

/// The base of define contexts. It declares nothing, but is asked about a drawing that is saved with parameters.
class QORTyxStreamDescriptorDefineContextAdapter : public QORITyxStreamDescriptorDefineContext {
    QOR_CLASS(QORTyxStreamDescriptorDefineContextAdapter, QORITyxStreamDescriptorDefineContext);

public:
    [[nodiscard]] HRESULT DefineAsSynchronous(std::vector<Qualifiers>& secondaries,
                                              std::optional<Qualifiers>& expected) override;
    [[nodiscard]] HRESULT SetSDsToBeLoadedForGivenMode(std::vector<Qualifiers>& streams,
                                                       QORUnicodeString& mode) override;
    [[nodiscard]] HRESULT ProvideSynchronousSDs(const Qualifiers& authoring, QORTyxImportExportParameters& parameters,
                                                std::vector<Qualifiers>& secondaries) override;
    [[nodiscard]] HRESULT IsExternalSynchroDeclared(const Qualifiers& authoring,
                                                    QORTyxImportExportParameters* parameters,
                                                    unsigned char& declared) override;
};
