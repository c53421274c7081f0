#include "varnholt/naming/services/QORTyxLifeCyclePointedObject.h"

#include "varnholt/document/object/QORDocument.h"
#include "varnholt/platform/errors/Assertions.h"

QORTyxLifeCyclePointedObject::QORTyxLifeCyclePointedObject(QORDocument* document)
    : m_object(document)
    , m_document(document)
{
    QOR_ASSERT_TEXT(document, "_pDoc");  // the caller's contract
}

QORTyxLifeCyclePointedObject::QORTyxLifeCyclePointedObject(QORBaseUnknown* virtualObject)
    : m_object(virtualObject)
{
    QOR_ASSERT_TEXT(virtualObject, "_pVO");  // the caller's contract
}

QORTyxLifeCyclePointedObject::~QORTyxLifeCyclePointedObject()
{
    QOR_ASSERT_TEXT(m_lockCount == 0, "_mcRefForLock==0");
}

unsigned QORTyxLifeCyclePointedObject::AddRefForLock()
{
    if (m_lockCount == 0 && m_document) {
        m_document->AddRefForLock();
        m_document->CountLockForTheHistory(1);
    }
    return ++m_lockCount;
}

unsigned QORTyxLifeCyclePointedObject::ReleaseForLock()
{
    QOR_ASSERT_TEXT(m_lockCount > 0, "_mcRefForLock > 0");
    const unsigned count = --m_lockCount;
    if (count == 0 && m_document) {
        m_document->CountLockForTheHistory(-1);
        m_document->ReleaseLockOfLinks();  // may remove the document, and this holder with it
    }
    return count;
}
