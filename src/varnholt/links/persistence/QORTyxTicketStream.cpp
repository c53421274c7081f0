/*
 * Answers the questions a save asks of a link from the content stored at construction, without a
 * solver or a target.
 */
#include "varnholt/links/persistence/QORTyxTicketStream.h"

#include "varnholt/naming/link_table/QORSymbolProperty.h"

QORTyxTicketStream::QORTyxTicketStream(unsigned id, QORTyxLinkFactory& factory, QORTyxSynchroStamp stamp,
                                       QORTyxVOLegacy voLegacy, Content content)
    : QORTyxLinkInterface(id, factory, std::move(stamp), voLegacy)
    , m_content(std::move(content))
{
}

const QORTyxRelationMetaData& QORTyxTicketStream::GetRelationMetaData() const
{
    return m_content.symbol ? *m_content.symbol->GetRelationMetaData() : QORTyxLinkInterface::GetRelationMetaData();
}

HRESULT QORTyxTicketStream::GetPersistentName(unsigned& index, _SEQUENCE_octet& name) const
{
    // Index 0 stands for a link without a symbol, as in QORTyxLinkImpl.
    index = m_content.symbol ? static_cast<unsigned>(m_content.symbol->GetIndex()) : 0;
    name = m_content.name;
    return S_OK;
}

HRESULT QORTyxTicketStream::GetComplementaryULRData(_SEQUENCE_octet& data) const
{
    // Missing data gives an empty sequence with E_FAIL, whereas data that is present but empty
    // gives S_OK.
    data = m_content.complementaryData.value_or(_SEQUENCE_octet());
    return m_content.complementaryData ? S_OK : E_FAIL;
}
