#pragma once

#include "varnholt/document/session/QORTyxSessionContext.h"
#include "varnholt/platform/errors/Incidents.h"

class QORComponentId;
class QORDocument;
class QORHovURLConnection;
class QORIDocId;
class QORITyxStreamDescriptor;
class QORQuvKeyValueBlock;

/// Who may use a converter. The values are bits: a manager needs all of its own in the converter's.
enum class QORTyxConverterKind : std::uint8_t { Streams = 1, Declared = 2, Any = 3 };

/// Writes documents in external formats and reads them back, through the converter that is registered for the request.
///
/// `format` is the name of a stream format, such as "Authoring", and `persistency` that of the external format. The
/// parameter "VENDOR_ID" asks for a converter that knows that vendor. Failures go to the collector, which may be empty.
class QORTyxConverterManager : public QORTyxSessionService {
public:
    explicit QORTyxConverterManager(QORTyxSessionContext* context = nullptr);
    explicit QORTyxConverterManager(QORTyxConverterKind kind, QORTyxSessionContext* context = nullptr);

    [[nodiscard]] virtual HRESULT
    StreamDocumentToExternalFormat(QORDocument& document, QORHovURLConnection& target, const QORUnicodeString& format,
                                   const QORUnicodeString& role, const QORUnicodeString& lateType,
                                   const QORUnicodeString& persistency, QORQuvKeyValueBlock& parameters,
                                   const QORIRuzIncidentCollector_var& collector);

    [[nodiscard]] virtual HRESULT
    StreamExternalFormatToExtenalFormat(QORHovURLConnection& source, const QORUnicodeString& sourceFormat,
                                        QORHovURLConnection& target, const QORUnicodeString& targetFormat,
                                        QORQuvKeyValueBlock& parameters, const QORIRuzIncidentCollector_var& collector);

    /// Makes a document of the identifier's type in session; a failure leaves none. With the parameter
    /// "GenerateRepRefFromDocument" it becomes the authoring stream of the component, or the read fails, as it does for
    /// a component that has one already; without it the component may be null.
    [[nodiscard]] virtual HRESULT
    UnstreamDocumentFromExternalFormat(QORIDocId& id, const QORComponentId& component, QORHovURLConnection& source,
                                       const QORUnicodeString& format, const QORUnicodeString& role,
                                       const QORUnicodeString& persistency, QORQuvKeyValueBlock& parameters,
                                       QORDocument*& document, const QORIRuzIncidentCollector_var& collector);
    /// The same, with the descriptor's format and role.
    [[nodiscard]] virtual HRESULT
    UnstreamDocumentFromExternalFormat(QORIDocId& id, const QORComponentId& component, QORHovURLConnection& source,
                                       QORITyxStreamDescriptor& descriptor, const QORUnicodeString& persistency,
                                       QORQuvKeyValueBlock& parameters, QORDocument*& document,
                                       const QORIRuzIncidentCollector_var& collector);

    /// Enters the built-in converters in the dictionary, once for the process.
    static void FillBuiltInConverters();

private:
    QORTyxConverterKind m_kind;
};
