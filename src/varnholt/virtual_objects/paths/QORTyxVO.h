#pragma once

#include "varnholt/base/support/QORSysSet.h"
#include "varnholt/platform/collections/QORQuvSet.h"
#include "varnholt/virtual_objects/paths/VirtualObjectInterfaces.h"

class QORDocument;
class QORLinkHandler;

/// What the library adds to a modeler's virtual object (the late type "QORUlkVO" and its kin): its life cycle, and
/// the record of the documents that it points into and that point at it. `QORHandle<QORTyxVO>` finds it.
class QORTyxVO : public QORITyxVOLifeCycle {
    QOR_CLASS(QORTyxVO, QORITyxVOLifeCycle);

public:
    QORTyxVO();
    ~QORTyxVO() override;

    [[nodiscard]] HRESULT Init() override;
    [[nodiscard]] HRESULT Unload() override;
    /// Removes a living object through a life-cycle transaction.
    void remove(int unused = 0);
    /// Lets go of the documents and the symbolic links. Later calls do nothing.
    void InternalRemove();

    /// Both give the new count. The last release removes the object.
    std::uint16_t AddRefForLock() { return ++m_lockCount; }
    std::uint16_t ReleaseForLock();
    bool IsLocked() const { return m_lockCount > 0; }

    // For the link tables of documents.
    void AddPointingDoc(QORDocument* document);
    void RemovePointingDoc(QORDocument* document);
    void RemovePointedDoc(QORDocument* document);
    void InternalVisitOnPointedDocs(QORIBUVisiter* visitor) const;
    void InternalVisitOnPointingDocs(QORIBUVisiter* visitor) const;

    // QORIAlias
    void SetAlias(const QORUnicodeString&) {}
    /// The aliases of the path, joined by "/".
    QORUnicodeString GetAlias();

    // QORITyxVirtualObject
    [[nodiscard]] HRESULT GetPathOfFirstInstances(QORListPtr<QORIPLMComponent>& instances);
    [[nodiscard]] HRESULT GetRepInstance(QORIPLMComponent*& instance);
    [[nodiscard]] HRESULT GetTarget(QORBaseUnknown*& target);
    [[nodiscard]] HRESULT GetRoot(QORIPLMComponent*& root);
    [[nodiscard]] HRESULT GetObjectInContext(QORTyxObjectInContext*& object);

private:
    using Documents = QORQuvSet<QORRef<QORDocument>>;

    bool IsAlive() const;
    void AddPointedDoc(QORDocument& document);
    [[nodiscard]] HRESULT UnloadThroughTransaction();

    Documents m_pointingDocuments;
    Documents m_pointedDocuments;
    QORQuvSet<QORRef<QORLinkHandler>> m_handlers;
    std::uint16_t m_lockCount = 0;
    bool m_initialized = false;
    bool m_removed = false;
};
