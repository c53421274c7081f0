/*
 * Writes a chosen set of links apart from their document, and reads such a set back into a given
 * component and document. Append gathers the links, the first Save copies them as placeholders
 * into a table of their own, and that table is what gets marshalled. The copying also fills the
 * ids that GetCorrID reads. The reading side fills the opposite table, from id to link, so an id
 * told by the writer leads to the link that was read.
 */
#include "varnholt/relations/tables/QORTyxComponentLinkSetStreamer.h"

#include "varnholt/links/objects/QORTyxLinkInterface.h"
#include "varnholt/links/objects/QORTyxLinkSource.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/relations/tables/QORTyxComponentLinkTable.h"

varnholt::DuplicatedLinks::DuplicatedLinks(const QORListPtrQORTyxLink& links, QORTyxLinkIDCorrTable& ids)
    : m_table(QORMakeRef<QORDocumentProperty>(_SEQUENCE_octet()))
{
    QORTyxLinkFactory* const NewLinkFactory = m_table->GetLinkFactory(true);
    QOR_ASSERT(NewLinkFactory);
    const HRESULT RC = NewLinkFactory->DuplicateStream(links, ids);
    QOR_ASSERT(SUCCEEDED(RC));
}

varnholt::DuplicatedLinks::~DuplicatedLinks()
{
    m_table->remove();
}

HRESULT QORTyxComponentLinkSetStreamer::Append(QORTyxLink& link)
{
    const QORTyxLinkInterface& appended = link.GetLinkInterface();
    if (!appended.GetSource())
        return E_INVALIDARG;

    QORDocument* const document = appended.GetSource()->GetPointingDocument();
    // The first link fixes the document and the table for the whole set; the assertions below hold
    // later links to them.
    if (m_links.IsEmpty()) {
        m_document = document;
        m_table = appended.GetLinkTable();
        QOR_ASSERT_TEXT(m_table, "_CLT");
    }
    QOR_ASSERT_TEXT(m_document == document, "_Document == &doc");
    QOR_ASSERT_TEXT(m_table == appended.GetLinkTable(), "_CLT == Interface.GetLinkTable()");
    m_links.Append(&link);
    return S_OK;
}

HRESULT QORTyxComponentLinkSetStreamer::Append(const QORTyxLinkSource& source)
{
    // A source not yet met brings in the links of its whole component at once. Where a source has
    // several links, try_emplace keeps the first.
    if (!m_linksBySource.contains(&source)) {
        if (const QORTyxComponentLinkTable* const table = QORTyxComponentLinkTable::GetLinkTable(source, false)) {
            for (QORTyxLinkInterface* link : table->GetLinkIterator())
                m_linksBySource.try_emplace(link->GetSource(), link);
        }
    }
    const auto found = m_linksBySource.find(&source);
    return found == m_linksBySource.end() ? E_INVALIDARG : Append(*found->second);
}

HRESULT QORTyxComponentLinkSetStreamer::Save(QORTyxVirtualStorage& storage, bool withRelations)
{
    QOR_ASSERT_TEXT(m_table, "_CLT");
    // Copying once keeps the ids stable: a second Save writes the same placeholders under the same
    // ids.
    if (!m_copies)
        m_copies.emplace(m_links, m_ids);
    return (*m_copies)->Marshalling_Tova2(m_table->ComponentId(), storage, withRelations);
}

unsigned QORTyxComponentLinkSetStreamer::GetCorrID(const QORTyxLink& link) const
{
    const unsigned* const id = m_ids.Locate(&link);
    return id ? *id : 0;
}

// m_ids and m_links stay filled, because GetCorrID and IsEmpty still read them.
void QORTyxComponentLinkSetStreamer::Flush()
{
    m_table = nullptr;
    m_document = nullptr;
}

HRESULT QORTyxComponentLinkSetUnstreamer::Load(QORTyxVirtualStorage& storage)
{
    return QORDocumentProperty::UnmarshallingAndInjection(m_component, m_document, storage, m_links);
}

QORTyxLink* QORTyxComponentLinkSetUnstreamer::FindCorrLink(const QORTyxIDLinkCorrTable& links, unsigned id)
{
    QORTyxLinkInterface* const* const link = links.Locate(id);
    return link ? *link : nullptr;
}
