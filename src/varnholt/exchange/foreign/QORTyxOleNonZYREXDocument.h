#pragma once

#include "varnholt/platform/events/QOREventSubscriber.h"
#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/object/QORTie.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <memory>

/// Shows the working file of a foreign document in the application that the desktop registers for its type. The
/// document's QORIContentObjectEvents then tell what that application does.
class QORITyxOleNonZYREXDocument : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORITyxOleNonZYREXDocument, QORBaseUnknown, "96B5996A-7389-40A4-9F65-04299503EE25");

public:
    /// Links an OLE object to the working file, unless that is done. S_FALSE when there is no working file.
    [[nodiscard]] virtual HRESULT Open() = 0;
    [[nodiscard]] virtual HRESULT Close() = 0;
    /// Links, and starts the application.
    [[nodiscard]] virtual HRESULT Edit() = 0;
};
QOR_HANDLE(QORITyxOleNonZYREXDocument);
QOR_TIE(QORITyxOleNonZYREXDocument, Open, Close, Edit);

/// The extension of "QORNonZYREXDocument" that answers both interfaces.
class QORTyxOleNonZYREXDocument : public QOREventSubscriber {
    QOR_CLASS(QORTyxOleNonZYREXDocument, QOREventSubscriber);

public:
    QORTyxOleNonZYREXDocument();
    ~QORTyxOleNonZYREXDocument() override;

    /// Whether the application of a file type, such as ".xls", has the verb "Edit".
    static bool HasEditVerb(const QORUnicodeString& key);

    /// Readies the OLE services of the calling thread, then links the working file: S_FALSE without one.
    [[nodiscard]] HRESULT Open();
    [[nodiscard]] HRESULT Close();
    /// Links the working file, on a thread whose OLE services are ready, and opens it for editing.
    [[nodiscard]] HRESULT Edit();

    /// Also true while nothing is linked.
    bool IsNull() const override { return !m_link || QOREventSubscriber::IsNull(); }
    void ChangeComponentState(QORComponentState from, QORComponentState to, const void* context) override;

    QORCallbackManager* GetCallbackManager() override;
    static const char* EvtModifyNotification();
    static const char* EvtCreateNotification();
    static const char* EvtDeleteNotification();
    static const char* EvtViewNotification();
    static const char* EvtSaveNotification();
    static const char* EvtCloseNotification();

private:
    struct Link;

    [[nodiscard]] HRESULT LinkProjectedFile();
    [[nodiscard]] HRESULT LinkTo(const QORUnicodeString& path);

    QORRef<QORCallbackManager> m_callbackManager;
    std::unique_ptr<Link> m_link;
};
