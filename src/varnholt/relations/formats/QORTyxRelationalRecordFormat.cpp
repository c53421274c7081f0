/*
 * Saves a component's relations into a repository record and has them read back. Export settles
 * the save options first, then either hands over the whole table in one call or replays the
 * mediator's log, one relation at a time. In the replay the log status decides between remove,
 * update and add. Import leaves the reading to the repository services, which fill the list of the
 * base class.
 */
#include "varnholt/relations/formats/QORTyxRelationalRecordFormat.h"

#include "varnholt/platform/components/QORIPLMRecord.h"
#include "varnholt/platform/components/QORProxyTransaction.h"
#include "varnholt/platform/components/RepositoryServices.h"
#include "varnholt/relations/RelationReports.h"
#include "varnholt/relations/model/QORTyxRelationInterface.h"
#include "varnholt/relations/tables/QORTyxComponentRelationTable.h"
#include "varnholt/relations/tables/QORTyxComponentTablesMediator.h"

using namespace varnholt;
using LogStatus = QORPLMSemanticRelationLogStatus;

HRESULT QORTyxRelationalExportFormat_PLMRecord::Export(QORTyxRelationInterface*,
                                                       QORTyxComponentTablesMediator& mediator,
                                                       const QORComponentId& component)
{
    QORIPLMIntegRecordWrite::SaveOptions options;
    QORUnicodeString repository;
    // Under a local save, or when the component cannot name its repository, the record is not
    // asked and the options stay as constructed.
    if (!QORProxyTransactionSearch::IsUnderTransaction(QorPLMTransactionLocalSave)
        && SUCCEEDED(component.GetTypeOfRepository(repository))) {
        const HRESULT asked = m_record.GetSaveOptions(repository, options);
        // A refusal counts only with S_OK. After S_FALSE or an error the save goes on, but the
        // line below turns incremental off, so everything is written.
        if (asked == S_OK && !options.accepted)
            return E_FAIL;
        options.incremental = options.incremental && asked == S_OK;
    }

    const QORTyxComponentRelationTable& table = *mediator.GetRelationTable(true);
    if (!options.incremental || !QORIxoRelationalModeService::IsSaveModeIncremental(component))
        return GlobalExport(table);

    // An empty log writes nothing and is a success. The first failure ends the loop, and what was
    // already passed to the record is not taken back here.
    HRESULT result = S_OK;
    for (const auto& [id, entry] : mediator.GetLog()) {
        result = IncrementalExport(table, id, entry.GetSRLogStatus());
        if (FAILED(result)) {
            // The table may not know the identifier, for instance that of a removed relation, so
            // the report has to do without a dump then.
            const QORTyxRelationInterface* const relation = table.GetRelationById(id);
            ReportMustFix("RELATIONAL SAVE REGISTRATION - Operation on single relation rejected !", "SUCCEEDED(RC)",
                          relation ? DumpAll({*relation, component}) : QORTyxLinkInfoDumper());
            return result;
        }
    }
    return result;
}

HRESULT QORTyxRelationalExportFormat_PLMRecord::GlobalExport(const QORTyxComponentRelationTable& table)
{
    // Owns the relations built for the record and deletes them on every way out, also when the
    // build fails.
    OwnedSemanticRelations relations;
    QOR_RETURN_IF_FAILED(table.BuildSRList(relations, false));
    return m_record.WriteSemanticRelations(relations);
}

HRESULT QORTyxRelationalExportFormat_PLMRecord::IncrementalExport(const QORTyxComponentRelationTable& table,
                                                                  std::uint32_t id, LogStatus status)
{
    if (status == LogStatus::None)
        return S_OK;
    TraceStep("IncrementalExport", table.ComponentId(), id);
    // Has to come before the lookup: a removal needs only the identifier, and the relation need
    // not be in the table any more.
    if (status == LogStatus::Removed)
        return m_record.RemoveSemanticRelation(id);

    const QORTyxRelationInterface* const iSRImpl = table.GetRelationById(id);
    QOR_ASSERT(iSRImpl);
    std::unique_ptr<QORPLMSemanticRelation> stored;
    QOR_RETURN_IF_FAILED(table.ToSemanticRelation(*iSRImpl, false, stored));
    if (status == LogStatus::Modified)
        return m_record.UpdateSemanticRelation(*stored);
    // Replaced is a removal followed by the addition below, in that order because both concern the
    // same identifier. The statuses not tested above go straight to the addition.
    if (status == LogStatus::Replaced)
        QOR_RETURN_IF_FAILED(m_record.RemoveSemanticRelation(id));
    return m_record.AddSemanticRelation(*stored);
}

HRESULT QORTyxRelationalImportFormat_QORIPLMRecordRead::BuildSRList(const QORUnicodeString&)
{
    QORIVrimPLMServices* const services = IxoHandlerQORIVrimPLMServices::Get();
    if (!services)
        return E_UNEXPECTED;
    // OwnList makes the list before the read, so a record without relations gives an empty list,
    // not null.
    const HRESULT RC = services->ReadSemanticRelations(m_record, OwnList());
    QOR_ASSERT(RC != E_NOTIMPL);
    return RC;
}
