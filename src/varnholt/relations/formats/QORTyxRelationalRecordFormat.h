#pragma once

#include "varnholt/platform/components/QORIxoRelationalMediator.h"
#include "varnholt/relations/formats/QORTyxRelationalFormat.h"

class QORIPLMIntegRecordWrite;
class QORIPLMRecordRead;
class QORTyxComponentRelationTable;

/// Writes the relations into a repository's record: only those that have changed when both the record and the component
/// allow it, else all. Context relations are records of their own.
class QORTyxRelationalExportFormat_PLMRecord final : public QORTyxRelationalExportFormat {
public:
    explicit QORTyxRelationalExportFormat_PLMRecord(QORIPLMIntegRecordWrite& record)
        : m_record(record)
    {
    }

    [[nodiscard]] HRESULT Open() override { return S_OK; }
    /// E_FAIL when the record does not accept the component's repository.
    [[nodiscard]] HRESULT Export(QORTyxRelationInterface* first, QORTyxComponentTablesMediator& mediator,
                                 const QORComponentId& component) override;
    [[nodiscard]] HRESULT Close() override { return S_OK; }
    void Abort() override { ReportAbort("PLMRecord"); }

private:
    [[nodiscard]] HRESULT GlobalExport(const QORTyxComponentRelationTable& table);
    [[nodiscard]] HRESULT IncrementalExport(const QORTyxComponentRelationTable& table, std::uint32_t id,
                                            QORPLMSemanticRelationLogStatus status);

    QORIPLMIntegRecordWrite& m_record;
};

/// Has the repository read the relations of one of its records. E_UNEXPECTED without a repository.
class QORTyxRelationalImportFormat_QORIPLMRecordRead final : public QORTyxRelationalImportFormat {
public:
    explicit QORTyxRelationalImportFormat_QORIPLMRecordRead(const QORIPLMRecordRead& record)
        : m_record(record)
    {
    }

private:
    [[nodiscard]] HRESULT BuildSRList(const QORUnicodeString& typeName) override;

    const QORIPLMRecordRead& m_record;
};
