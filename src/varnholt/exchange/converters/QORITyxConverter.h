/*
 * Declares the two interfaces through which documents are written to external formats and read
 * back, with a base class for implementing the second. One interface works on open connections,
 * the other on addresses and lock bytes, and one object may offer both. Results travel as HRESULT,
 * where E_NOTIMPL has a meaning of its own: it says that the operation is not offered here, not
 * that the conversion went wrong.
 */
#pragma once

#include "varnholt/platform/errors/Incidents.h"
#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORTie.h"

// Forward declarations are enough, as the interfaces take these types only by reference or
// pointer. An implementation includes the full headers of those it uses.
class QORDocument;
class QORHovURLConnection;
class QORHovUrl;
class QORILockBytes2;
class QORQuvKeyValueBlock;
class QORTyxImportExportParameters;
class QORUuid;

/// A converter that works on connections. `persistency` names the external format; the collector may be empty.
class QORITyxConverter2 : public QORBaseUnknown {
    // The identifier has to be unique to this interface; an interface made by copying this one
    // needs a new one.
    QOR_INTERFACE_WITH_ID(QORITyxConverter2, QORBaseUnknown, "5428F098-6FE9-4C2F-89AE-578E09745492");

public:
    // The parameters come by plain reference, not const, so what a converter changes in them is
    // seen by the caller.
    [[nodiscard]] virtual HRESULT StreamDocumentToExternalFormat(QORDocument& document, QORHovURLConnection& target,
                                                                 const QORUnicodeString& persistency,
                                                                 QORQuvKeyValueBlock& parameters,
                                                                 const QORIRuzIncidentCollector_var& collector) = 0;
    /// Fills a new, empty document.
    [[nodiscard]] virtual HRESULT UnstreamDocumentFromExternalFormat(QORDocument& document, QORHovURLConnection& source,
                                                                     const QORUnicodeString& persistency,
                                                                     QORQuvKeyValueBlock& parameters,
                                                                     const QORIRuzIncidentCollector_var& collector) = 0;
};
QOR_HANDLE(QORITyxConverter2);
// Lists both operations of the interface, so it has to change together with them.
QOR_TIE(QORITyxConverter2, StreamDocumentToExternalFormat, UnstreamDocumentFromExternalFormat);

/// A converter that works on addresses and lock bytes. It is asked first; E_NOTIMPL from one of its two document
/// operations passes the work to the same object's QORITyxConverter2.
class QORITyxConverter3 : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORITyxConverter3, QORBaseUnknown, "A19A7F36-BEAE-4048-9B96-2B0313E231C0");

public:
    /// An updater's job: it is started on an external stream, applied to a document, and stopped.
    [[nodiscard]] virtual HRESULT InitializeJob(const QORHovUrl& source, QORUuid& job,
                                                QORIRuzIncidentCollector* collector) = 0;
    // Takes the identifier that InitializeJob wrote to `job`, and ends what was started under it.
    [[nodiscard]] virtual HRESULT StopJob(const QORUuid& job, QORIRuzIncidentCollector* collector) = 0;
    // The source is not passed again, so the converter has to keep what it needs of it under the
    // job's identifier from InitializeJob to StopJob. Parameters and collector are plain pointers
    // here and have to be tested before use.
    [[nodiscard]] virtual HRESULT UpdateDocumentFromExternalFormat(QORDocument& document, const QORUuid& job,
                                                                   QORTyxImportExportParameters* parameters,
                                                                   QORIRuzIncidentCollector* collector) = 0;

    // An implementation has to choose E_NOTIMPL before it writes to the target or changes the
    // document, because the object's QORITyxConverter2 then starts the same work from the
    // beginning.
    [[nodiscard]] virtual HRESULT StreamDocumentToExternalFormat(QORDocument& document, QORILockBytes2& target,
                                                                 const QORUnicodeString& persistency,
                                                                 QORQuvKeyValueBlock& parameters,
                                                                 const QORIRuzIncidentCollector_var& collector) = 0;
    // Goes from one external format to another with no document between them, hence the two format
    // names. QORITyxConverter2 has no such operation, so E_NOTIMPL from here has no counterpart
    // there to pass the work to.
    [[nodiscard]] virtual HRESULT
    StreamExternalFormatToExternalFormat(const QORHovUrl& source, const QORUnicodeString& sourceFormat,
                                         QORILockBytes2& target, const QORUnicodeString& targetFormat,
                                         QORQuvKeyValueBlock& parameters,
                                         const QORIRuzIncidentCollector_var& collector) = 0;
    // The source is an address, not an open connection, so the converter opens it by itself.
    [[nodiscard]] virtual HRESULT UnstreamDocumentFromExternalFormat(QORDocument& document, const QORHovUrl& source,
                                                                     const QORUnicodeString& persistency,
                                                                     QORQuvKeyValueBlock& parameters,
                                                                     const QORIRuzIncidentCollector_var& collector) = 0;
};
QOR_HANDLE(QORITyxConverter3);

/// The base of its implementations: every operation answers E_NOTIMPL.
class QORETyxConverter3 : public QORITyxConverter3 {
    QOR_CLASS(QORETyxConverter3, QORITyxConverter3);

public:
    // The job identifier is left unwritten, so a caller may use it only after a success.
    [[nodiscard]] HRESULT InitializeJob(const QORHovUrl&, QORUuid&, QORIRuzIncidentCollector*) override
    {
        return E_NOTIMPL;
    }
    [[nodiscard]] HRESULT StopJob(const QORUuid&, QORIRuzIncidentCollector*) override { return E_NOTIMPL; }
    [[nodiscard]] HRESULT UpdateDocumentFromExternalFormat(QORDocument&, const QORUuid&, QORTyxImportExportParameters*,
                                                           QORIRuzIncidentCollector*) override
    {
        return E_NOTIMPL;
    }
    // A converter that leaves this and UnstreamDocumentFromExternalFormat as they are sends both
    // directions to its QORITyxConverter2, and can still override the job operations alone.
    [[nodiscard]] HRESULT StreamDocumentToExternalFormat(QORDocument&, QORILockBytes2&, const QORUnicodeString&,
                                                         QORQuvKeyValueBlock&,
                                                         const QORIRuzIncidentCollector_var&) override
    {
        return E_NOTIMPL;
    }
    // E_NOTIMPL counts as a failure for FAILED, so a caller that wants to tell "not offered" from
    // "went wrong" has to compare the value itself.
    [[nodiscard]] HRESULT StreamExternalFormatToExternalFormat(const QORHovUrl&, const QORUnicodeString&,
                                                               QORILockBytes2&, const QORUnicodeString&,
                                                               QORQuvKeyValueBlock&,
                                                               const QORIRuzIncidentCollector_var&) override
    {
        return E_NOTIMPL;
    }
    [[nodiscard]] HRESULT UnstreamDocumentFromExternalFormat(QORDocument&, const QORHovUrl&, const QORUnicodeString&,
                                                             QORQuvKeyValueBlock&,
                                                             const QORIRuzIncidentCollector_var&) override
    {
        return E_NOTIMPL;
    }
};
