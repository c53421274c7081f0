#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORRef.h"

class QORDocument;

/// Keeps a pointed document or virtual object alive and counts the links that need it loaded.
/// A document is locked, once, exactly while that count is above 0.
class QORTyxLifeCyclePointedObject {
public:
    explicit QORTyxLifeCyclePointedObject(QORDocument* document);
    explicit QORTyxLifeCyclePointedObject(QORBaseUnknown* virtualObject);
    /// Every lock must have been given back.
    ~QORTyxLifeCyclePointedObject();
    QORTyxLifeCyclePointedObject(const QORTyxLifeCyclePointedObject&) = delete;
    QORTyxLifeCyclePointedObject& operator=(const QORTyxLifeCyclePointedObject&) = delete;

    /// Both give the new count.
    unsigned AddRefForLock();
    unsigned ReleaseForLock();

    unsigned GetLockCount() const { return m_lockCount; }
    QORBaseUnknown* GetObject() const { return m_object.Get(); }
    /// Null for a virtual object.
    QORDocument* GetDocument() const { return m_document; }

private:
    QORRef<QORBaseUnknown> m_object;
    QORDocument* m_document = nullptr;
    unsigned m_lockCount = 0;
};
