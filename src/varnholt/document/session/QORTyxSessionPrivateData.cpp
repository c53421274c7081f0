/*
 * Keeps session-wide state behind one static pointer, which the constructor sets and the
 * destructor clears; GetRef can have a session made to fill it. The undo manager and the import
 * and export tables are made when first asked for. Documents are counted by type, and given-up
 * names live in two maps that must change together. The setters at the end track the running
 * operation, import and downgrade, and the last two make a change pass through the "none" value.
 */
#include "varnholt/document/session/QORTyxSessionPrivateData.h"

#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXStreamDescriptorManagerServices.h"
#include "varnholt/exchange/import_export/QORTyxExporterTable.h"
#include "varnholt/exchange/import_export/QORTyxImporterTable.h"
#include "varnholt/exchange/import_export/QORTyxOutlinerTable.h"
#include "varnholt/exchange/import_export/QORTyxSelectorTable.h"
#include "varnholt/exchange/import_export/QORTyxUpdaterTable.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/undo/manager/QOREModelUndoRedoManager.h"
#include "varnholt/undo/services/QORTyxTransactionsStatsMakerAccess.h"

namespace {

template <class Table>
Table& MadeOnFirstUse(std::unique_ptr<Table>& table)
{
    if (!table)
        table = std::make_unique<Table>();
    return *table;
}

}  // namespace

QORTyxSessionPrivateData* QORTyxSessionPrivateData::sPrivateData = nullptr;

QORTyxSessionService::QORTyxSessionService(QORTyxSessionContext*)
{
    // Called for the session it may make; the context argument plays no part.
    QORTyxSessionPrivateData::GetRef(true);
}

QORTyxSessionPrivateData::QORTyxSessionPrivateData(QORSession* session)
    : QORTyxSessionContext(session)
    , m_foreignExtensions(std::make_unique<QORTyxNonZYREXStreamDescriptorManagerServices>())
{
    QOR_ASSERT(!sPrivateData);
    // Set before the load, so that a Get() made while it runs would already find this object.
    sPrivateData = this;
    // A definition that cannot be read is answered at its lookup.
    static_cast<void>(m_foreignExtensions->LoadIfEmpty());
}

QORTyxSessionPrivateData::~QORTyxSessionPrivateData()
{
    QOR_ASSERT_TEXT(sPrivateData == this, "sPrivateData==this");
    // Members are destroyed after this body, so Get() answers null while the tables and the undo
    // manager go.
    sPrivateData = nullptr;
}

QORTyxSessionPrivateData& QORTyxSessionPrivateData::GetRef(bool create)
{
    if (!sPrivateData && create)
        QORSession::Create_Session("DefaultSession");
    QOR_ASSERT_TEXT(sPrivateData, "pd");
    return *sPrivateData;
}

QOREModelUndoRedoManager& QORTyxSessionPrivateData::GetSessionUndo()
{
    if (!m_undoManager)
        m_undoManager = QORMakeRef<QOREModelUndoRedoManager>();
    return *m_undoManager;
}

QORTyxExporterTable& QORTyxSessionPrivateData::GetExporterTable()
{
    return MadeOnFirstUse(m_exporters);
}

QORTyxImporterTable& QORTyxSessionPrivateData::GetImporterTable()
{
    return MadeOnFirstUse(m_importers);
}

QORTyxOutlinerTable& QORTyxSessionPrivateData::GetOutlinerTable()
{
    return MadeOnFirstUse(m_outliners);
}

QORTyxSelectorTable& QORTyxSessionPrivateData::GetSelectorTable()
{
    return MadeOnFirstUse(m_selectors);
}

QORTyxUpdaterTable& QORTyxSessionPrivateData::GetUpdaterTable()
{
    return MadeOnFirstUse(m_updaters);
}

void QORTyxSessionPrivateData::SetStatsController(QORITyxTransactionsStatsController* controller)
{
    m_statsController = controller;
}

void QORTyxSessionPrivateData::AddDocOfType(const QORDocument& document)
{
    ++m_documentsByType[document.IsA()];
}

void QORTyxSessionPrivateData::RemoveDocOfType(const QORDocument& document)
{
    // Without the test a count of 0 would wrap round to the largest unsigned value.
    if (unsigned& count = m_documentsByType[document.IsA()]; count != 0)
        --count;
}

HRESULT QORTyxSessionPrivateData::GetNbDocsOfType(const QORUnicodeString& type, unsigned& count) const
{
    const auto found = m_documentsByType.find(type.ToStdString());
    // A type never counted gives 0. QORTyxBuildNewDocumentName starts one above the count: with 2
    // documents it tries number 3 first.
    count = found == m_documentsByType.end() ? 0 : found->second;
    return S_OK;
}

void QORTyxSessionPrivateData::NoteGivenUpName(const QORUnicodeString& name, QORDocument& document)
{
    QORDocument*& holder = m_givenUpNames[name];
    if (holder == &document)
        return;
    // The latest document to give a name up holds it. Were the name left in the former holder's
    // list, ForgetGivenUpNames for that document would erase the new holder's entry.
    if (holder)
        std::erase(m_namesGivenUpBy[holder], name);
    holder = &document;
    m_namesGivenUpBy[&document].push_back(name);
}

QORDocument* QORTyxSessionPrivateData::DocumentThatGaveUp(const QORUnicodeString& name) const
{
    const auto found = m_givenUpNames.find(name);
    return found == m_givenUpNames.end() ? nullptr : found->second;
}

// Both maps hold plain pointers, so this has to run before the document is destroyed, or
// DocumentThatGaveUp could return a dangling one.
void QORTyxSessionPrivateData::ForgetGivenUpNames(const QORDocument& document)
{
    const auto found = m_namesGivenUpBy.find(&document);
    if (found == m_namesGivenUpBy.end())
        return;
    for (const QORUnicodeString& name : found->second)
        m_givenUpNames.erase(name);
    m_namesGivenUpBy.erase(found);
}

HRESULT QORTyxSessionPrivateData::SetPLMPersistContext(QORPLMActiveContext context,
                                                       const QORListVal<QORComponentId>* components)
{
    if (context == m_persistContext)
        return S_FALSE;
    const QORListVal<QORComponentId> none;
    // GetPLMPersistContext still answers the old value during this call. Unlike the two setters
    // below, this one accepts a change straight from one operation to another.
    QORLinkPrivateServices::OnPLMContextTransaction(m_persistContext, context, components ? *components : none);
    m_persistContext = context;
    return S_OK;
}

HRESULT QORTyxSessionPrivateData::SetPLMImportContext(QORPLMImportContext context)
{
    if (context == m_importContext)
        return S_FALSE;
    // A running import must be ended with 0 first: 0 to 5 succeeds, 5 to 7 fails and keeps 5, and
    // a repeated 5 has already been answered with S_FALSE above.
    if (context != QORPLMNoImportAction && m_importContext != QORPLMNoImportAction) {
        QORSysLogAbend("The import context is currently active, it must be equal to QORPLMNoImportAction(0) to be set");
        return E_FAIL;
    }
    m_importContext = context;
    return S_OK;
}

HRESULT QORTyxSessionPrivateData::SetDowngradeAction(DowngradeRunning::Action action)
{
    if (action == m_downgradeAction)
        return S_FALSE;
    // ToPart to ToShape has to pass through None; a refusal leaves the running action as it was.
    if (action != DowngradeRunning::Action::None && m_downgradeAction != DowngradeRunning::Action::None)
        return E_INVALIDARG;
    m_downgradeAction = action;
    return S_OK;
}
