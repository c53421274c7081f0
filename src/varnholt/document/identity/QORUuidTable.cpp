#include "varnholt/document/identity/QORUuidTable.h"

#include "varnholt/platform/object/Registration.h"

QOR_ANSWERS(QORUuidTable, QORIUuidTable);

HRESULT QORUuidTable::AddUuidsInTable(const QORUuid& oldUuid, const QORUuid& newUuid)
{
    m_newUuids.try_emplace(oldUuid, newUuid);
    return S_OK;
}

HRESULT QORUuidTable::GetNewUuid(const QORUuid& oldUuid, QORUuid& newUuid)
{
    const auto found = m_newUuids.find(oldUuid);
    newUuid = found == m_newUuids.end() ? QORUuid::Null() : found->second;
    return found == m_newUuids.end() ? E_FAIL : S_OK;
}

HRESULT QORUuidTable::InverseTable()
{
    return E_NOTIMPL;
}
