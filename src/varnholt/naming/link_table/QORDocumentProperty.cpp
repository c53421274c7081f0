// The life of a link table, and what it knows of documents, virtual objects, containers and link objects.

#include "varnholt/naming/link_table/QORDocumentProperty.h"

#include "varnholt/document/containers/QORIPersistStorage.h"
#include "varnholt/document/containers/QORTyxWDoc.h"
#include "varnholt/document/identity/QORDocId.h"
#include "varnholt/document/identity/QORDocLocatorManager.h"
#include "varnholt/document/identity/QORIDocDescriptor.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORDocumentPrivateData.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/links/objects/QORTyxLinkFactory.h"
#include "varnholt/links/services/QORTyxLinkProtectedServices.h"
#include "varnholt/links/universal/QORTyxUniversalLinkImpl.h"
#include "varnholt/naming/link_table/QORDocumentEntity.h"
#include "varnholt/naming/link_table/QORSymbolProperty.h"
#include "varnholt/naming/names/QORDocIdSequence.h"
#include "varnholt/naming/names/QORLinkSequenceName.h"
#include "varnholt/naming/solvers/QORLinkSolverTable.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/naming/table_streams/QORContainerTable.h"
#include "varnholt/naming/table_streams/QORDocPropPhaseOneStreamData.h"
#include "varnholt/platform/object/LifeCycleObject.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/trace/QORFepXmlTraces.h"
#include "varnholt/virtual_objects/paths/QORTyxVO.h"

#include <cstdint>
#include <new>
#include <utility>
#include <vector>

QOR_DEFINE_CLASS(QORDocumentProperty);

/// A link table is saved and read through its own `Marshalling` and `Unmarshalling`.
class QORDocumentPropertyPersistStorage : public QORIPersistStorage {
    QOR_CLASS(QORDocumentPropertyPersistStorage, QORIPersistStorage);

public:
    [[nodiscard]] HRESULT Load(QORStorage*) override { return E_NOTIMPL; }
    [[nodiscard]] HRESULT Save(QORStorage*, bool) override { return E_NOTIMPL; }
    [[nodiscard]] HRESULT IsLoaded() override { return E_NOTIMPL; }
};
QOR_DEFINE_EXTENSION(QORDocumentPropertyPersistStorage, "QORDocumentProperty", QORExtensionKind::Code);
QOR_ANSWERS(QORDocumentPropertyPersistStorage, QORIPersistStorage);

namespace {

QORDocumentProperty* openingTable = nullptr;
QORDocumentProperty::InsertMode nextInsertMode = QORDocumentProperty::InsertMode::InsertAndIndex;

/// The table that a document holds, even while that is being removed.
QORDocumentProperty* HeldTableOf(const QORDocument& document)
{
    const QORDocumentPrivateData* data = document.GetPrivateData();
    return data ? data->GetDocumentProperty() : nullptr;
}

using DocumentSet = QORQuvSet<QORDocument*>;

/// The sets of pointed and pointing documents are made with their first document: most documents have none.
const DocumentSet& Read(const std::unique_ptr<DocumentSet>& set)
{
    static const DocumentSet none;
    return set ? *set : none;
}

DocumentSet& Made(std::unique_ptr<DocumentSet>& set)
{
    if (!set)
        set = std::make_unique<DocumentSet>();
    return *set;
}

void RemoveThroughLifeCycle(QORBaseUnknown* object)
{
    if (const LifeCycleObject_var life = object)
        life->remove(0);
}

}  // namespace

QORDocumentProperty::QORDocumentProperty(QORDocument* document, bool isInjectionSource)
    : m_isInjectionSource(isInjectionSource)
    , m_document(document)
{
}

QORDocumentProperty::QORDocumentProperty(QORDocument& document, bool isInjectionSource)
    : QORDocumentProperty(&document, isInjectionSource)
{
    if (isInjectionSource)
        return;
    QOR_ASSERT_TEXT(document.GetPrivateData(), "DPD");
    document.GetPrivateData()->SetDocumentProperty(*this);
    try {
        QORSymbolicLink::create(&document);
    } catch (...) {
        // A table whose making failed is freed at once: the document may not keep it.
        document.GetPrivateData()->ForceDocumentProperty(nullptr);
        throw;
    }
}

QORDocumentProperty::QORDocumentProperty(_SEQUENCE_octet savedName)
    : QORDocumentProperty(nullptr, false)
{
    m_savedName = std::move(savedName);
}

QORDocumentProperty::~QORDocumentProperty()
{
    TearDown();
}

QORDocIdTable& QORDocumentProperty::GetDocIdTable()
{
    if (!m_docIds)
        m_docIds = std::make_unique<QORDocIdTable>(this);
    return *m_docIds;
}

void QORDocumentProperty::NoteStoredLinks()
{
    for (QORSymbolProperty* symbol : m_symbols) {
        if (symbol)
            symbol->NoteStoredLinks();
    }
    if (m_docIds)
        m_docIds->NoteStoredLinks();
}

QORLinkSolverTable& QORDocumentProperty::GetSolverTable()
{
    if (!m_solvers)
        m_solvers = std::make_unique<QORLinkSolverTable>(true, &GetDocIdTable(), true, false);
    return *m_solvers;
}

void QORDocumentProperty::remove(int)
{
    const QORRef<QORDocumentProperty> self(this);  // the document drops a removed table as soon as it is asked for it
    TearDown();
}

void QORDocumentProperty::TearDown()
{
    if (std::exchange(m_isRemoved, true))
        return;
    m_savedName.clear();
    // The links leave the register of retrieve-all with their symbols, at once, rather than one by one as they die.
    // The retrieve-all register fails only while it is switched off, and keeps no link then.
    for (QORSymbolProperty* symbol : m_symbols)
        static_cast<void>(QORTyxLinkProtectedServices::RemoveForOldRetrieveAll(symbol));
    m_linkFactory.reset();
    DetachFromDocuments();
    DetachFromVirtualObjects();
    m_phaseOneData.reset();
    m_containerTable.reset();

    if (m_docIds)
        m_docIds->RemoveAll();
    static_cast<void>(m_symbolsBySolver.RemoveAll());  // emptying cannot fail
    m_keptRoot = {};
    for (QORSymbolProperty* symbol : std::exchange(m_symbols, {}))
        symbol->remove();
    if (m_solvers)
        m_solvers->RemoveAll();
    m_document = nullptr;
    FlushPrivatePartIntentsFromPLOTimes();
}

void QORDocumentProperty::DetachFromDocuments()
{
    m_documentsToSave.clear();
    // A removal by force leaves documents that still point here. Their lists hold no references.
    while (!Read(m_pointingDocuments).IsEmpty()) {
        if (QORDocumentProperty* table = HeldTableOf(*m_pointingDocuments->TakeFirst())) {
            table->ForgetPointedDocument(m_document);
            std::erase(table->m_documentsToSave, m_document);
        }
    }
    if (m_document && !m_isInjectionSource && IsRemovedWithTheSession()) {
        // Every document leaves with the session, and none for want of a document that points at it: the pointed ones
        // forget this one in a single walk of the set, which goes as a whole rather than entry by entry.
        if (const std::unique_ptr<DocumentSet> pointed = std::move(m_pointedDocuments);
            pointed && !pointed->IsEmpty()) {
            if (QORSession* session = QORSession::GetPtrSession())
                session->ForgetPointingDocument(m_document);
            for (QORDocument* document : *pointed) {
                if (const QORRef<QORDocumentProperty> table = HeldTableOf(*document))
                    table->RemovePointingDoc(m_document);
            }
        }
        return;
    }
    while (!Read(m_pointedDocuments).IsEmpty())
        RemoveDocumentLinkRelation(*m_pointedDocuments->begin(), false);
}

void QORDocumentProperty::DetachFromVirtualObjects()
{
    const auto copyOf = [](const QORSysSet& set) {
        const std::vector<QORBaseUnknown*> objects = set.ToVector();
        return std::vector<QORHandle<QORTyxVO>>(objects.begin(), objects.end());
    };
    for (const QORHandle<QORTyxVO>& object : copyOf(m_pointedVOs))
        RemoveVOLinkRelation(*object, true);
    for (const QORHandle<QORTyxVO>& object : copyOf(m_pointingVOs)) {
        if (m_pointingVOs.Remove(object.Get()))
            object->RemovePointedDoc(m_document);
    }
    QOR_ASSERT_TEXT(m_pointedVOs.Size() == 0, "!_PointedVO.Size()");
    QOR_ASSERT_TEXT(m_pointingVOs.Size() == 0, "!_PointingVO.Size()");
}

HRESULT QORDocumentProperty::GetDocId(QORIDocId*& docId) const
{
    docId = nullptr;
    return m_document ? m_document->GetDocId(&docId) : QORCreateDocIdFromNameB(&docId, m_savedName);
}

HRESULT QORDocumentProperty::GetPointingDocId(QORIDocId*& docId) const
{
    docId = nullptr;
    QORRef<QORIDocId> own;
    if (FAILED(GetDocId(own.Out())) || !own)
        return E_FAIL;
    QORUnicodeString lastName;
    static_cast<void>(GetLastStorageName(lastName));  // a table never saved has no last name, which reads as none
    docId = new QORDocIdPointingDoc(lastName, own.Get());
    return S_OK;
}

HRESULT QORDocumentProperty::RetrievePointedDocument(QORIDocId* pointed, QORIDocId*& retrieved) const
{
    retrieved = nullptr;
    if (!pointed)
        return E_FAIL;
    QORRef<QORIDocId> own;
    static_cast<void>(GetDocId(own.Out()));  // no own identifier: the locators look from nowhere
    QORRef<QORIDocDescriptor> descriptor;
    QOR_RETURN_IF_FAILED(QORDocLocatorManager::GetDocLocatorManager()->Retrieve(pointed, &descriptor.Out(), own.Get()));
    return descriptor && SUCCEEDED(descriptor->GetDocId(&retrieved)) && retrieved ? S_OK : E_FAIL;
}

HRESULT QORDocumentProperty::GetLastStorageName(QORUnicodeString& storageName) const
{
    storageName.Clear();
    QORLinkSequenceName(m_lastName).GetFileFromName_B(storageName);
    return YesOrNo(!storageName.IsNull());
}

void QORDocumentProperty::MoveCounts(const QORLinkSolver& solver, QORDocumentEntity& from, QORDocumentEntity& to)
{
    constexpr QORLinkCountKind kinds[] = {QORLinkCountKind::Persistent, QORLinkCountKind::Session};
    std::int64_t sums[2][2] = {};
    bool counts = false;
    m_symbolsBySolver.ForEach(&solver, [&](const QORSymbolProperty& symbol) {
        counts = true;
        for (const QORLinkCountKind kind : kinds) {
            for (const bool save : {false, true})
                sums[static_cast<int>(kind)][save] += symbol.GetCounter(kind, save);
        }
    });
    if (!counts)
        return;
    // What the commits could need memory for comes first, so that once the counts change nothing fails: the new
    // document's relation, which its commit would make, and the room for the new document to save.
    m_documentsToSave.reserve(m_documentsToSave.size() + 1);
    if (to.GetCount(QORLinkCountKind::Session) == 0 && sums[static_cast<int>(QORLinkCountKind::Session)][false] > 0)
        to.RelateDocument();
    // A commit that tells of a session count leaving 0 may let the former entity go with its document.
    const QORRef<QORDocumentEntity> heldFrom = &from;
    const QORRef<QORDocumentEntity> heldTo = &to;
    const auto add = [&](QORDocumentEntity& entity, int sign) {
        entity.StartTransaction();
        for (const QORLinkCountKind kind : kinds) {
            for (const bool save : {false, true})
                entity.AddToSum(kind, save, sign * sums[static_cast<int>(kind)][save]);
        }
        entity.Commit();
    };
    add(to, 1);
    try {
        add(from, -1);
    } catch (const std::bad_alloc&) {
        // The counts have moved and the former document is no longer a pointed one; only letting go of that document,
        // or forgetting its identity, was left undone, and it stays as any document that is not pointed at.
    }
}

void QORDocumentProperty::CreateDocumentLinkRelation(QORDocument* pointed, bool toSave)
{
    if (!pointed || pointed->IsNull() || m_isRemoved)
        return;
    if (!Read(m_pointedDocuments).Contains(pointed)) {
        QORDocumentProperty* table = pointed->GetDocumentProperty(!pointed->IsUnderRemove());
        if (!table)
            return;
        // Both sides of the relation or neither: a side alone would never be undone.
        const bool pointing = m_document && !m_document->IsNull() && !m_isInjectionSource;
        Made(m_pointedDocuments).Insert(pointed);
        try {
            if (QORSession* session = QORSession::GetPtrSession(); session && m_document)
                session->NotePointingDocument(m_document);
            if (pointing)
                table->AddPointingDocument(m_document);
        } catch (...) {
            m_pointedDocuments->Remove(pointed);
            throw;
        }
    }
    if (toSave)
        AppendDocToSave(pointed);
}

void QORDocumentProperty::RemoveDocumentLinkRelation(QORDocument* pointed, bool)
{
    std::erase(m_documentsToSave, pointed);
    if (!ForgetPointedDocument(pointed) || !m_document || m_isInjectionSource)
        return;
    if (const QORRef<QORDocumentProperty> table = HeldTableOf(*pointed))
        table->RemovePointingDoc(m_document);
}

bool QORDocumentProperty::ForgetPointedDocument(QORDocument* pointed)
{
    if (!m_pointedDocuments || !m_pointedDocuments->Remove(pointed))
        return false;
    if (QORSession* session = QORSession::GetPtrSession(); session && m_pointedDocuments->IsEmpty())
        session->ForgetPointingDocument(m_document);
    return true;
}

void QORDocumentProperty::AddPointingDocument(QORDocument* pointing)
{
    QOR_ASSERT_TEXT(pointing, "PointingDoc");  // the caller's contract
    Made(m_pointingDocuments).Insert(pointing);
}

void QORDocumentProperty::RemovePointingDoc(QORDocument* pointing)
{
    if (m_pointingDocuments)
        m_pointingDocuments->Remove(pointing);
    if (Read(m_pointingDocuments).IsEmpty() && !m_isRemoved && m_document && !pointing->IsNull()
        && !IsRemovedWithTheSession() && !QORTyxWDoc(*m_document).IsACatalog())
        m_document->LetGo();
}

// The end of the session has made every document a root of its removal already; a request to remove one again would
// only be traced.
bool QORDocumentProperty::IsRemovedWithTheSession() const
{
    const QORSession* session = QORSession::GetPtrSession();
    return session && session->IsEndingAllDocuments() && !QORFepXmlTraces::IsActive();
}

HRESULT QORDocumentProperty::PointedAlreadyAdded(int index)
{
    QORSymbolProperty* symbol = GetSymbolFromIndex(index);
    if (!symbol)
        return E_FAIL;
    if (QORDocument* pointed = symbol->GetDocument(); !Read(m_pointedDocuments).Contains(pointed))
        CreateDocumentLinkRelation(pointed, symbol->NeedToSavePointed() != 0);
    return S_OK;
}

void QORDocumentProperty::AppendDocToSave(QORDocument* pointed)
{
    QOR_ASSERT_TEXT(pointed, "Doc");  // the caller's contract
    m_documentsToSave.push_back(pointed);
}

QORListPtr<QORDocument> QORDocumentProperty::GetPointedDocuments() const
{
    return Read(m_pointedDocuments).ToVector();
}

std::vector<QORDocument*> QORDocumentProperty::GetDocumentsToSaveWith()
{
    std::vector<QORDocument*> documents = GetPointedDocuments().Items();
    if (m_docIds) {
        m_docIds->SeekTheUnfound();
        m_docIds->ListDocumentsInSession(documents);
    }
    return documents;
}

QORListPtr<QORDocument> QORDocumentProperty::GetPointingDocuments() const
{
    return Read(m_pointingDocuments).ToVector();
}

void QORDocumentProperty::CopyPointingDocuments(QORListPtr<QORDocument>& documents) const
{
    const DocumentSet& pointing = Read(m_pointingDocuments);
    documents.Items().assign(pointing.begin(), pointing.end());
}

bool QORDocumentProperty::IsPointedAt() const
{
    return (m_pointingDocuments && !m_pointingDocuments->IsEmpty()) || m_pointingVOs.Size() != 0;
}

void QORDocumentProperty::AddPointingVO(QORTyxVO& object)
{
    m_pointingVOs.Insert(&object);
}

void QORDocumentProperty::RemovePointingVO(QORTyxVO& object)
{
    m_pointingVOs.Remove(&object);
}

void QORDocumentProperty::RemovePointedVO(QORTyxVO& object)
{
    m_pointedVOs.Remove(&object);
}

void QORDocumentProperty::CreatedVOLinkRelation(QORTyxVO& object)
{
    if (m_pointedVOs.Insert(&object))
        object.AddPointingDoc(m_document);
}

void QORDocumentProperty::RemoveVOLinkRelation(QORTyxVO& object, bool removeObject)
{
    const QORRef<QORTyxVO> kept(&object);
    if (!m_pointedVOs.Remove(&object))
        return;
    object.RemovePointingDoc(m_document);
    if (removeObject)
        RemoveThroughLifeCycle(&object);
}

void QORDocumentProperty::InternalVisitOnPointedVO(QORIBUVisiter* visitor)
{
    m_pointedVOs.InternalVisit(visitor);
}

void QORDocumentProperty::InternalVisitOnPointingVO(QORIBUVisiter* visitor)
{
    m_pointingVOs.InternalVisit(visitor);
}

QORContainerTable* QORDocumentProperty::GetContainerTable()
{
    if (!m_containerTable && m_document && !m_isInjectionSource)
        m_containerTable = std::make_unique<QORContainerTable>(*m_document);
    return m_containerTable.get();
}

unsigned QORDocumentProperty::RegisterContainer(QORIContainer* container)
{
    QORContainerTable* table = GetContainerTable();
    QOR_ASSERT_TEXT(table, "CTT");
    return table->GetContainerId(container);
}

QORTyxLinkFactory* QORDocumentProperty::GetLinkFactory(bool create)
{
    if (!m_linkFactory && create && !m_isRemoved)
        m_linkFactory = std::make_unique<QORTyxLinkFactory>(*this);
    return m_linkFactory.get();
}

void QORDocumentProperty::AddPrivatePartIntentFromPLOTimes(std::uint32_t stamp, QORTyxUniversalLinkImpl& intent)
{
    if (!m_privatePartIntents)
        m_privatePartIntents = std::make_unique<decltype(m_privatePartIntents)::element_type>();
    m_privatePartIntents->emplace(stamp, &intent);
}

QORTyxUniversalLinkImpl* QORDocumentProperty::GetPrivatePartIntentFromPLOTimes(std::uint32_t stamp) const
{
    if (!m_privatePartIntents)
        return nullptr;
    const auto intent = m_privatePartIntents->find(stamp);
    return intent == m_privatePartIntents->end() ? nullptr : QORAddRefed(intent->second.Get());
}

void QORDocumentProperty::FlushPrivatePartIntentsFromPLOTimes()
{
    m_privatePartIntents.reset();
}

void QORDocumentProperty::SetOpeningDocProp(QORDocumentProperty* property)
{
    QOR_ASSERT_TEXT(!openingTable || !property, "((_OpeningDocProp==NULL) || (DocProp==NULL))");
    openingTable = property;
    nextInsertMode = property ? InsertMode::DoNotInsertInTables : InsertMode::InsertAndIndex;
}

QORDocumentProperty* QORDocumentProperty::GiveOpeningDocProp()
{
    return openingTable;
}

QORDocumentProperty::InsertMode QORDocumentProperty::GetCurrentInsertMode()
{
    return openingTable ? std::exchange(nextInsertMode, InsertMode::InsertWithoutIndex) : nextInsertMode;
}

void CreateDocLinkRelation(QORDocument* pointing, QORDocument* pointed, bool toSave)
{
    if (QORDocumentProperty* table = pointing ? pointing->GetDocumentProperty(true) : nullptr)
        table->CreateDocumentLinkRelation(pointed, toSave);
}

void RemoveDocLinkRelation(QORDocument* pointing, QORDocument* pointed, bool toSave)
{
    if (QORDocumentProperty* table = pointing ? pointing->GetDocumentProperty(true) : nullptr)
        table->RemoveDocumentLinkRelation(pointed, toSave);
}
