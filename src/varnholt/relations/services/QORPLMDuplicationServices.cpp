/*
 * Forwards two requests: the target's link table copies the links of the source's table, and the
 * storage services judge the document type.
 */
#include "varnholt/relations/services/QORPLMDuplicationServices.h"

#include "varnholt/relations/tables/QORTyxComponentLinkTable.h"

#include "varnholt/storage/open_save/QORTyxPrivatePersistServices.h"

HRESULT QORPLMDuplicationServices::DuplicateLinks(const QORComponentId& source, const QORComponentId& target,
                                                  QORTyxLinkMap& copies)
{
    // The source table is only looked up, so a component without one ends the call before the
    // target is touched; the target's is requested with true and must exist.
    QORTyxComponentLinkTable* const sourceTable = QORTyxComponentLinkTable::GetLinkTable(source, false);
    if (!sourceTable)
        return S_FALSE;
    QORTyxComponentLinkTable* const pTargetLinkTable = QORTyxComponentLinkTable::GetLinkTable(target, true);
    QOR_ASSERT(pTargetLinkTable);
    return pTargetLinkTable->DuplicateLinks(*sourceTable, copies);
}

HRESULT QORRestrictedServicesForCleaner::IsGubDocument(const QORUnicodeString& type)
{
    return QORTyxPrivatePersistServices::IsNotFeatureDocumentType(type);
}
