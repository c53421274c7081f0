/*
 * Holds one piece of conversion work until the stream cache asks for its bytes. The three
 * constructors stand for three kinds of work: exporting a component, converting a document and
 * converting a foreign file. The variant holds the data of one of them, or nothing, and each of
 * its alternatives has a matching Write overload that fills the target lock bytes. The target
 * type, the parameter block and the collector sit beside the variant.
 */
#pragma once

#include "varnholt/exchange/import_export/QORITyxExporter.h"
#include "varnholt/exchange/import_export/QORTyxImportExportParameters.h"
#include "varnholt/platform/cache/QORRuzBepGenerator.h"
#include "varnholt/platform/collections/QORQuvKeyValueBlock.h"
#include "varnholt/platform/errors/Incidents.h"
#include "varnholt/platform/vault/QORHovUrl.h"

#include <variant>

// Declarations are enough here, because the class names these two types only through references
// and a pointer.
class QORComponentId;
class QORDocument;

/// Writes an export, or the result of a declared converter, into the stream cache. Failures are logged.
class QORTyxCacheConversionTask : public QORRuzFileStreamer {
public:
    /// Exports a loaded component. Without an exporter that works on lock bytes, the task can only fail.
    QORTyxCacheConversionTask(const QORComponentId& component, const QORUnicodeString& extension,
                              const QORUnicodeString& usage, const QORUnicodeString& role,
                              const QORTyxImportExportParameters& parameters);
    /// Converts a document, which must outlive the task.
    QORTyxCacheConversionTask(QORDocument& document, const QORUnicodeString& format, const QORUnicodeString& role,
                              const QORUnicodeString& lateType, const QORUnicodeString& targetType,
                              const QORQuvKeyValueBlock& parameters, const QORIRuzIncidentCollector_var& collector);
    /// Converts a foreign file.
    QORTyxCacheConversionTask(const QORHovUrl& source, const QORUnicodeString& sourceType,
                              const QORUnicodeString& targetType, const QORQuvKeyValueBlock& parameters,
                              const QORIRuzIncidentCollector_var& collector);

    [[nodiscard]] HRESULT Stream(QORILockBytes2& target) override;
    QORUnicodeString GetType() const override { return m_targetType; }

private:
    struct Export {
        QORITyxExporter_var exporter;
        QORBaseUnknown_var object;
        QORUnicodeString usage;
        QORTyxImportExportParameters parameters;
    };
    struct DocumentConversion {
        // A plain pointer that holds no reference, so it dangles if the document goes before the
        // work is done.
        QORDocument* document;
        QORUnicodeString format;
        QORUnicodeString role;
        QORUnicodeString lateType;
    };
    struct FileConversion {
        QORHovUrl source;
        QORUnicodeString sourceType;
    };

    // The state without work, which a default-constructed variant has because monostate comes
    // first; streaming it is an error.
    [[nodiscard]] HRESULT Write(std::monostate, QORILockBytes2&) { return E_FAIL; }
    [[nodiscard]] HRESULT Write(Export& work, QORILockBytes2& target);
    [[nodiscard]] HRESULT Write(DocumentConversion& work, QORILockBytes2& target);
    [[nodiscard]] HRESULT Write(FileConversion& work, QORILockBytes2& target);

    std::variant<std::monostate, Export, DocumentConversion, FileConversion> m_work;
    QORUnicodeString m_targetType;
    // Held by value, since the constructors receive a const block while the converter manager
    // wants one it can modify.
    QORQuvKeyValueBlock m_parameters;
    QORIRuzIncidentCollector_var m_collector;
};
