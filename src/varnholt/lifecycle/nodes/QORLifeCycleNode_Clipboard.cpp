#include "varnholt/lifecycle/nodes/QORLifeCycleNode_Clipboard.h"

#include "varnholt/clipboard/transfer/ClipboardDocuments.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/lifecycle/graph/QORLifeCycleGraph.h"
#include "varnholt/lifecycle/nodes/QORClipServices.h"
#include "varnholt/platform/components/QORIxoClipServices.h"

QORLifeCycleNode_Clipboard::QORLifeCycleNode_Clipboard(QORLifeCycleGraph& graph)
    : QORLifeCycleEntity(graph)
{
    Decide(Authorized, LockInfo::NoLock);
}

void QORLifeCycleNode_Clipboard::ListPostrequisites(Request, QORLifeCycleListRoom& list)
{
    for (QORDocument* document : QORTyxGetAllClipboards())
        list.push_back(m_graph.GetEntity(document, true));
}

HRESULT QORLifeCycleNode_Clipboard::DoRemove()
{
    m_flushed = true;
    static_cast<void>(QORIxoClipServices::FlushClipboard());  // emptying the system's clipboard cannot fail
    return S_OK;
}

QORUnicodeString QORLifeCycleNode_Clipboard::ToUnicodeString() const
{
    return QORLifeCycleEntity::ToUnicodeString() + " Clipboard";
}

QORLifeCycleNode_ClipFormat::QORLifeCycleNode_ClipFormat(QORLifeCycleGraph& graph, QORDocument& document)
    : QORLifeCycleNode_Document(graph, document)
{
    Decide(Authorized, LockInfo::NoLock);
}

void QORLifeCycleNode_ClipFormat::ListPrerequisites(Request, QORLifeCycleListRoom& list)
{
    QORDocument* const source = QORTyxGetSourceDocument(m_document.Get());
    QOR_ASSERT_TEXT(source, "SourceDocument");
    ListComponent(list);
    list.push_back(m_graph.GetClipboardEntity(Type::Clipboard, source));
}

void QORLifeCycleNode_ClipFormat::ListPostrequisites(Request, QORLifeCycleListRoom& list)
{
    ListComponent(list);
    AddDocuments(m_document->IsPointingAt(), false, list);
}

bool QORLifeCycleNode_ClipFormat::ListPostrequisitesAlong(QORLifeCycleListRoom& list)
{
    ListComponent(list);
    return AddKnownDocuments(m_document->IsPointingAt(), false, list);
}

HRESULT QORLifeCycleNode_ClipFormat::DoRemove()
{
    static_cast<void>(QORClipServices::DetachFromVRIMClipCellIfAny(*m_document));  // the document goes either way
    return QORLifeCycleNode_Document::DoRemove();
}

QORUnicodeString QORLifeCycleNode_ClipFormat::ToUnicodeString() const
{
    return Describe(" ClipFormat[", m_document->StorageName());
}
