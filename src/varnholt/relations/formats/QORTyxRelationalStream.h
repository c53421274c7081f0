#pragma once

#include "varnholt/platform/object/QORRef.h"
#include "varnholt/relations/formats/QORTyxRelationalFormat.h"

#include "varnholt/storage/virtual/QORTyxVirtualStorage.h"

// The relations of a component as one stream of its document. docs/formats.md has the layout.

/// Writes version 2. A component without a valid relation gets no stream, and loses the one that it had.
class QORTyxRelationalExportFormat_QORStream final : public QORTyxRelationalExportFormat {
public:
    QORTyxRelationalExportFormat_QORStream(QORRef<QORTyxVirtualStorage> storage, QORStorageMode mode,
                                           QORUnicodeString name);

    /// E_UNEXPECTED without a storage.
    [[nodiscard]] HRESULT Open() override;
    [[nodiscard]] HRESULT Export(QORTyxRelationInterface* first, QORTyxComponentTablesMediator& mediator,
                                 const QORComponentId& component) override;
    [[nodiscard]] HRESULT Close() override;
    void Abort() override;

private:
    [[nodiscard]] HRESULT StartStream();
    [[nodiscard]] HRESULT WriteRecord(const QORPLMSemanticRelation& relation);

    QORRef<QORTyxVirtualStorage> m_storage;
    QORStorageMode m_mode;
    QORUnicodeString m_name;
    varnholt::VirtualStream m_stream;
    bool m_started = false;
};

/// Reads versions 1 and 2. A stream that is missing or empty is a success without a list; a damaged one is reported.
class QORTyxRelationalImportFormat_QORStream final : public QORTyxRelationalImportFormat {
public:
    QORTyxRelationalImportFormat_QORStream(QORRef<QORTyxVirtualStorage> storage, QORStorageMode mode,
                                           QORUnicodeString name);
    QORTyxRelationalImportFormat_QORStream(QORStorage& storage, QORStorageMode mode, QORUnicodeString name);

private:
    [[nodiscard]] HRESULT BuildSRList(const QORUnicodeString& typeName) override;
    [[nodiscard]] HRESULT ReadRecords(varnholt::VirtualStream& stream, const QORUnicodeString& typeName);

    QORRef<QORTyxVirtualStorage> m_storage;
    QORStorageMode m_mode;
    QORUnicodeString m_name;
};
