#pragma once

#include <cstdint>

#include "varnholt/platform/collections/QORQuvSharable.h"
#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORHandle.h"

class QORTyxImportExportParameters;

/// Builds what the preview of an import shows. Its operations are agreed between the applications that make and use it.
class QORITyxPLMDataSourceBuilderForImportPreview : public QORQuvSharable {
protected:
    QORITyxPLMDataSourceBuilderForImportPreview() = default;
};

/// What the classes named by "CustomVisibility" and "WithPreview" answer.
class QORITyxXImportExportDefinition : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORITyxXImportExportDefinition, QORBaseUnknown, "CB790148-8A7F-4E96-8E13-21A64F6925A4");

public:
    /// The parameters hold "QORTyxExtension" and "QORTyxUsage". The builder carries a reference for the caller.
    [[nodiscard]] virtual HRESULT
    GetDataSourceBuilderForImportPreview(QORTyxImportExportParameters& parameters,
                                         QORITyxPLMDataSourceBuilderForImportPreview*& builder) = 0;
    /// These three answer 1 when the format is to be offered, else 0.
    virtual std::uint8_t ReturnAvailabilityForExportComponent(const QORBaseUnknown* component) = 0;
    virtual std::uint8_t ReturnAvailabilityForImportUrl() = 0;
    virtual std::uint8_t ReturnAvailabilityForOutlineComponent(const QORBaseUnknown* component) = 0;
};
QOR_HANDLE(QORITyxXImportExportDefinition);

/// The base of its implementations: no preview, and nothing available.
class QORETyxXImportExportDefinition : public QORITyxXImportExportDefinition {
    QOR_CLASS(QORETyxXImportExportDefinition, QORITyxXImportExportDefinition);

public:
    [[nodiscard]] HRESULT GetDataSourceBuilderForImportPreview(QORTyxImportExportParameters&,
                                                               QORITyxPLMDataSourceBuilderForImportPreview*&) override
    {
        return E_NOTIMPL;
    }
    std::uint8_t ReturnAvailabilityForExportComponent(const QORBaseUnknown*) override { return 0; }
    std::uint8_t ReturnAvailabilityForImportUrl() override { return 0; }
    std::uint8_t ReturnAvailabilityForOutlineComponent(const QORBaseUnknown*) override { return 0; }
};
