/*
 * Decides which link events deserve a trace and appends their text to a file for each item. A
 * caller tests an item's toggle, lets one of the checks compare the object with the filters, then
 * hands the text to Register. Toggles, names and file paths share one index, which GetToogle
 * derives from the item.
 */
#include "varnholt/links/diagnostics/QORTYXLinkTracking.h"

#include "varnholt/document/identity/QORDocIdServices.h"
#include "varnholt/document/identity/QORPLMDocEnvToolBox.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/naming/link_table/QORSymbolProperty.h"
#include "varnholt/naming/path_objects/QORTPO.h"
#include "varnholt/naming/solvers/QORLinkSolver.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/identifiers/QORPLMID.h"
#include "varnholt/platform/object/NeverFreed.h"
#include "varnholt/platform/system/Files.h"
#include "varnholt/platform/system/Paths.h"

namespace {

// The order must follow TrackingItem, whose numeric value is the index: Unload is 4 and gives
// "Unload", hence the file "Unload_log.txt".
constexpr const char* kItemNames[] = {"Index",      "Bind",     "Storage",    "Document", "Unload",
                                      "Resolution", "TPOIndex", "AddRelease", "MLK"};

}  // namespace

std::size_t QORTYXLinkTracking::GetToogle(TrackingItem item)
{
    QOR_ASSERT(item >= First() && item <= TrackingItem::MLK);
    return static_cast<std::size_t>(item);
}

bool QORTYXLinkTracking::TrackingFilterUsed(TrackingItem item, FilterType filter)
{
    const bool concernsIndexes =
        item == TrackingItem::Index || item == TrackingItem::Bind || item == TrackingItem::Unload;
    // Widens the index group: Storage answers false for the Index filter but true for Document,
    // Tag and Folder.
    const bool concernsDocuments = concernsIndexes || item == TrackingItem::Storage || item == TrackingItem::Document;
    switch (filter) {
    case FilterType::Index:
        return concernsIndexes;
    case FilterType::Document:
    case FilterType::Tag:
        return concernsDocuments;
    case FilterType::TPO:
        return item == TrackingItem::TPOIndex;
    case FilterType::Error:
        return item == TrackingItem::Resolution;
    case FilterType::Folder:
        return concernsDocuments || item == TrackingItem::AddRelease;
    }
    return false;
}

bool QORTYXLinkTracking::OtherTrackingAllowed(TrackingItem item) const
{
    // Works on a copy, so the real toggles stay as they are. With only Index and MLK on, asking
    // for Index gives false and asking for Bind gives true.
    return std::bitset(m_toggles).reset(GetToogle(item)).reset(GetToogle(TrackingItem::MLK)).any();
}

bool QORTYXLinkTracking::ISPLMIDTracked(const QORPLMID& id) const
{
    return id.GetUnicodeDump().Contains(m_documentFilter);
}

bool QORTYXLinkTracking::CheckOUValidity(const QORTyxUnknown& object) const
{
    return object.GetTag() == static_cast<unsigned>(m_objectFilter);
}

bool QORTYXLinkTracking::CheckCoupleValidity(const QORLinkSolver& solver) const
{
    // HasId comes first so that a solver without an identifier is refused before its identifier is
    // read.
    return solver.HasId() && QORTPO::GetKeyFromSequence(solver.GetId()) == static_cast<unsigned>(m_pathObjectFilter);
}

bool QORTYXLinkTracking::CheckCIDValidity(const QORComponentId& component) const
{
    // Without a document filter every component passes, unlike a document, which must then match
    // the tag filter.
    return m_documentFilter.IsNull() || (component && ISPLMIDTracked(component.GetPLMID()));
}

bool QORTYXLinkTracking::CheckDocumentValidadity(QORDocument* document, QORUnicodeString& tag) const
{
    if (!document)
        return false;
    // The tag is written even when the document is then refused. With the default tag filter of 0,
    // only a document whose session tag is 0 passes.
    if (m_documentFilter.IsNull()) {
        tag = QORUnicodeString::FromNumber(document->GetSessionTag());
        return document->GetSessionTag() == static_cast<unsigned>(m_tagFilter);
    }
    QORRef<QORIDocId> docId;
    QORPLMID id;
    // Only S_OK is accepted, so another success code falls through to the storage name. Once a PLM
    // identifier is found its answer is final, and it needs only to contain the filter, while a
    // storage name must equal it.
    if (SUCCEEDED(document->GetDocId(&docId.Out())) && docId
        && QORPLMDocEnvToolBox::GetPLMIdFromDocId(docId.Get(), id) == S_OK)
        return ISPLMIDTracked(id);
    return m_documentFilter == document->StorageName();
}

bool QORTYXLinkTracking::CheckSymbolValidadity(const QORSymbolProperty& symbol, QORUnicodeString& tag) const
{
    return symbol.GetDocProp() && CheckDocumentValidadity(symbol.GetDocProp()->GetDocument(), tag)
           && CheckIndex(symbol.GetIndex());
}

bool QORTYXLinkTracking::CheckDocumentPropertyValidadity(const QORDocumentProperty& table, QORUnicodeString& tag,
                                                         QORUnicodeString& name) const
{
    if (QORDocument* document = table.GetDocument()) {
        name = document->StorageName();
        return CheckDocumentValidadity(document, tag);
    }
    QORRef<QORIDocId> docId;
    // Without a document there is no session tag to compare, so a tag filter refuses the table.
    // Otherwise the whole identifier must equal the document filter, ignoring case.
    if (m_tagFilter != 0 || FAILED(table.GetDocId(docId.Out())) || !docId)
        return false;
    name = varnholt::IdentifierOf(*docId);
    return m_documentFilter.EqualsIgnoringCase(name);
}

QORUnicodeString QORTYXLinkTracking::GetItemName(TrackingItem item, bool asPath) const
{
    // GetOutPutDir calls back with `asPath` false to build the file name, so the two methods do
    // not recurse further.
    return asPath ? GetOutPutDir(item) : kItemNames[GetToogle(item)];
}

const char* QORTYXLinkTracking::GetOutPutDir(TrackingItem item) const
{
    static auto* const paths = varnholt::NeverFreed<QORUnicodeString[]>(kItemCount);  // traces go on while statics are
    // The cached strings are shared by all instances, and the returned pointer refers to one of
    // them, so it stays usable after the call.
    QORUnicodeString& path = paths[GetToogle(item)];
    if (path.IsNull())
        path = varnholt::JoinPath(m_folder.IsNull() ? QORGetTempDirectory() : m_folder,
                                  GetItemName(item, false) + "_log.txt");
    return path.ConvertToChar();
}

QORTYXLinkTracking::TraceFile QORTYXLinkTracking::GetFileForTraces(TrackingItem item, const char* mode) const
{
    return {std::fopen(GetOutPutDir(item), mode), std::fclose};
}

void QORTYXLinkTracking::Register(std::string_view text, TrackingItem item) const
{
    // Opening and closing around each entry gets the text to the file before returning. If the
    // file cannot be opened, the entry is dropped silently.
    if (const TraceFile file = GetFileForTraces(item, "a")) {
        std::fwrite(text.data(), 1, text.size(), file.get());
        std::fputc('\n', file.get());
    }
}
