/*
 * Keeps the read-once logic shared by the import formats and the export into a caller's list. Init
 * runs the BuildSRList of the derived class, which fills the list through OwnList or leaves a
 * borrowed one in place, and GetSRList hands it out afterwards.
 */
#include "varnholt/relations/formats/QORTyxRelationalFormat.h"

#include "varnholt/base/reporting/QORTyxLinkError.h"
#include "varnholt/relations/tables/QORTyxComponentRelationTable.h"
#include "varnholt/relations/tables/QORTyxComponentTablesMediator.h"

void QORTyxRelationalExportFormat::ReportAbort(const char* formatName)
{
    if (!QORTyxLinkError::CheckEnabled())
        return;
    QORTyxLinkError::QORTyxBrokenContratMustFix(
        QORTyxLinkError::Internal,
        QORUnicodeString("'Relational' export failure - Current export format is ") + formatName + ".", "0", {},
        QORTyxLinkError::Check::Development);
}

HRESULT QORTyxRelationalImportFormat::Init(const QORUnicodeString& typeName)
{
    // Only a success counts as done: after a failure the flag stays false, and a later Init reads
    // again.
    if (m_initialized)
        return S_FALSE;

    const HRESULT hr = BuildSRList(typeName);
    m_initialized = QOR_CHECK(SUCCEEDED(hr));
    // A borrowed list is left alone. For an owned one the pointer is cleared along with the list,
    // or GetSRList would hand out deleted memory.
    if (!m_initialized && m_owned) {
        m_relations = nullptr;
        m_owned.reset();
    }
    return hr;
}

const QORListPtrQORPLMSemanticRelation* QORTyxRelationalImportFormat::GetSRList() const
{
    QOR_CHECK_TEXT(m_initialized, "_initialized");
    return m_relations;
}

QORListPtrQORPLMSemanticRelation& QORTyxRelationalImportFormat::OwnList()
{
    if (!m_owned)
        m_owned = std::make_unique<varnholt::OwnedSemanticRelations>();
    m_relations = m_owned.get();
    return *m_owned;
}

HRESULT QORTyxRelationalExportFormat_SRList::Open()
{
    QOR_ASSERT_TEXT(m_relations.IsEmpty(), "!_SRList.Size()");
    return S_OK;
}

HRESULT QORTyxRelationalExportFormat_SRList::Export(QORTyxRelationInterface*, QORTyxComponentTablesMediator& mediator,
                                                    const QORComponentId&)
{
    // Without a table there is nothing to list: S_FALSE, with the caller's list still empty.
    const QORTyxComponentRelationTable* const table = mediator.GetRelationTable(false);
    return table ? table->BuildSRList(m_relations, true) : S_FALSE;
}
