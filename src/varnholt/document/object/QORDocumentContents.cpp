// What a document holds and what it is linked to: its containers, its storage property and its link table.

#include "varnholt/document/containers/QORIUuid.h"
#include "varnholt/document/containers/QORWTyxContainer.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORDocumentPrivateData.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/object/NeverFreed.h"
#include "varnholt/storage/properties/QORStorageProperty.h"

using Flag = QORDocumentPrivateData::Flag;

// The first live container becomes the root for good: a dead container, or a second one while a
// root is held, is turned away without a word. What follows relies on the order here, since the
// storage property and the link table are filled only once the root is in place.
void QORDocument::AddContainerToDocument(QORBaseUnknown* container)
{
    const QORITyxPlug_var plug = container;
    if (!plug.IsAlive() || !m_privateData || m_privateData->m_rootContainer)
        return;

    // Both sides of the tie are set before anything else runs, because GetDocumentOfContainer
    // accepts a container only when its plug names the document and the document's root is that
    // same container.
    m_privateData->m_rootContainer = plug.Get();
    plug->SetDocument(this);
    AddContainerForUndo(container);
    QORSymbolicLink::create(container);

    static_cast<void>(UpdateProperties());  // always S_OK
    // UpdateProperties has just made the property where it could, so this only looks it up. A
    // container without a uuid leaves the property's root uuid untouched.
    QORStorageProperty* property = m_privateData->GetStorageProperty(false);
    if (const QORIUuid_var identified = container; property && identified && identified->GetUuid())
        // Refused only by the properties of a storage that is no document's, which keep no root.
        static_cast<void>(property->SetRootContainerUuid(*identified->GetUuid()));

    QORDocumentProperty* linkTable = GetDocumentProperty(true);
    QOR_ASSERT_TEXT(linkTable, "DP");
    linkTable->RegisterContainer(QORIContainer_var(container).Get());
}

void QORDocument::RemoveContainerToDocument(QORBaseUnknown* container)
{
    // A match also proves that the private data is there, since GetDocumentOfContainer compares
    // the container with the root kept in it.
    if (!container || GetDocumentOfContainer(container) != this)
        return;
    m_privateData->DropRootContainer();
    // The root is dropped and the mark set before the session hears of it, so whatever the session
    // runs meets a document already marked as removed. The session call stays last: nothing of the
    // document is read after it.
    m_privateData->Set(Flag::Removed);
    if (QORSession* session = QORSession::GetPtrSession())
        session->Delete_DocumentFromSession(this);
}

QORBaseUnknown_var QORDocument::GetRootContainer(const char* interfaceName)
{
    QORITyxPlug* root = m_privateData ? m_privateData->GetRootContainer() : nullptr;
    return QORBaseUnknown_var::Adopt(root ? root->QueryInterface(interfaceName) : nullptr);
}

QORIContainer_var QORDocument::GetCompoundContainer()
{
    return QORWTyxContainer().BindToCompoundContainer(this).GetImpl();
}

const std::vector<QORIContainer_var>& QORDocument::ListContainer()
{
    static const std::vector<QORIContainer_var> none;
    const QORIContainer_var root = GetRootContainer(QORIContainer::ClassName());
    // The list lives in the document's undo lists and is overwritten here, so the reference
    // returned stays tied to the document. A root that does not answer QORIContainer gives the
    // shared empty list, just as no root does.
    return root ? m_privateData->GetUndoLists().listedContainers = {root} : none;
}

QORMemberSequence QORDocument::ListMembers(const char* interfaceName)
{
    const QORBaseUnknown_var root = GetRootContainer(interfaceName);
    return root ? QORMemberSequence{root} : QORMemberSequence();
}

int QORDocument::ListMembersHere(const char* interfaceName, QORMemberSequence& members)
{
    // Replaces what the caller had in the sequence. The count is 1 when the root answers the
    // interface, else 0.
    members = ListMembers(interfaceName);
    return static_cast<int>(members.size());
}

QORDocument* QORDocument::GetDocumentOfContainer(QORBaseUnknown* container)
{
    const QORITyxPlug_var plug = container;
    QORDocument* document = plug ? plug->GetDocument() : nullptr;
    const QORDocumentPrivateData* data = document ? document->GetPrivateData() : nullptr;
    // A plug that names a document is not enough: a container plugged into a document whose root
    // is another one gives null.
    return data && QORComCmp(data->GetRootContainer(), container) ? document : nullptr;
}

std::unique_ptr<QORListValQORBaseUnknown_var> QORDocument::GiveDocRoots()
{
    // Reads the lists directly instead of through GetUndoLists, so that merely asking does not
    // create them. The caller gets a copy of its own, and null in place of an empty list.
    const QORDocumentUndoLists* lists = m_privateData ? m_privateData->m_undoLists.get() : nullptr;
    return lists && !lists->roots.IsEmpty() ? std::make_unique<QORListValQORBaseUnknown_var>(lists->roots) : nullptr;
}

void QORDocument::FeedDocRoots(const QORBaseUnknown_var& root)
{
    if (root && m_privateData && !m_privateData->GetUndoLists().roots.Contains(root))
        m_privateData->GetUndoLists().roots.Append(root);
}

// Returns the held link table while it is alive. A dead one is forgotten first, and asking for
// creation at that moment trips the assertion: only a document that held none is expected to get a
// new one.
QORDocumentProperty* QORDocument::GetDocumentProperty(bool createIfNecessary)
{
    if (QORDocumentProperty* held = m_privateData ? m_privateData->GetDocumentProperty() : nullptr) {
        if (!held->IsNull() && !held->IsRemoved())
            return held;
        m_privateData->ForceDocumentProperty(nullptr);
        QOR_ASSERT_TEXT(!createIfNecessary, "!CreateIfNecessary");
    }
    if (!createIfNecessary)
        return nullptr;

    QOR_ASSERT_TEXT(m_privateData && !IsUnderRemove(), "_PrivateData && !_PrivateData->_IsUnderRemove");
    QORStorageProperty* property = m_privateData->GetStorageProperty(true);
    if (!property)
        return nullptr;

    // The new link table is expected to enter the private data while it is being made, which the
    // assertion verifies. The local reference ends with this method, so the plain pointer returned
    // relies on the holders that remain.
    const auto linkTable = QORMakeRef<QORDocumentProperty>(*this, false);
    QOR_ASSERT_TEXT(m_privateData->GetDocumentProperty() == linkTable.Get(), "_PrivateData->_DocumentProperty == ND");
    property->SetDocumentProperty(linkTable.Get());
    return linkTable.Get();
}

QORIStorageProperty_var QORDocument::GetDocumentDescriptor()
{
    return m_privateData ? m_privateData->GetStorageProperty(true) : nullptr;
}

// Gives S_OK even when there is no storage property to fill, as for a removed document, so the
// result does not tell whether anything was made.
HRESULT QORDocument::UpdateProperties()
{
    if (QORStorageProperty* property = m_privateData ? m_privateData->GetStorageProperty(true) : nullptr) {
        property->CreateDocBasicProperties();
        GetDocumentProperty(true);
    }
    return S_OK;
}

bool QORDocument::IsPointedBy(QORDocument* document)
{
    const QORDocumentProperty* linkTable = GetDocumentProperty(false);
    return linkTable && linkTable->GetPointingDocuments().Contains(document);
}

bool QORDocument::IsPointingAt(QORDocument* document)
{
    // Answered from the other document's link table: A points at B when B's table lists A among
    // its pointing documents. A's own table is not consulted, and a B without a table gives false.
    return document && document->IsPointedBy(this);
}

const QORListPtrQORDocument* QORDocument::IsPointedBy(int /*unused*/)
{
    static auto* const pointing =
        varnholt::NeverFreed<QORListPtrQORDocument>();  // a session may be deleted while the process exits
    const QORDocumentProperty* linkTable = GetDocumentProperty(false);
    if (!linkTable)
        return nullptr;
    linkTable->CopyPointingDocuments(*pointing);
    return pointing;
}

const QORListPtrQORDocument* QORDocument::IsPointingAt()
{
    // Separate from the list of IsPointedBy, so asking for one direction leaves the other's last
    // result standing.
    static auto* const pointed = varnholt::NeverFreed<QORListPtrQORDocument>();
    const QORDocumentProperty* linkTable = GetDocumentProperty(false);
    return linkTable ? &(*pointed = linkTable->GetPointedDocuments()) : nullptr;
}
