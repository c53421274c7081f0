#pragma once

#include "varnholt/document/session/QORTyxSessionContext.h"
#include "varnholt/streams/descriptors/QORTyxLoadableDataUniqueKey.h"

class QORBaseUnknown;
class QORComponentId;
class QORDocument;
class QORHovUrl;

/// Gives imported older-generation documents their stream descriptors, and moves a document between the three that may
/// hold it: `Authoring`, `AuthoringZYREXGubINZil`, and `AuthoringZYREXGub` while a migration is under way.
/// No failure undoes the steps before it.
class QORTyxSdsInitialisationServicesForNORBI {
public:
    using Key = QORTyxLoadableDataUniqueKey;

    virtual ~QORTyxSdsInitialisationServicesForNORBI() = default;

    // A new rep-ref from a stored document
    [[nodiscard]] HRESULT InitComponentFromPhase1Stream(QORBaseUnknown& repRef, const QORUnicodeString& lateType,
                                                        const QORHovUrl& url);
    /// A rep-ref that has an authoring SD of that key and type already reads its document anew.
    [[nodiscard]] HRESULT InitComponentFromUrl(QORBaseUnknown& repRef, const Key& key, const QORUnicodeString& lateType,
                                               const QORHovUrl& url);

    // A new rep-ref from a document in session
    [[nodiscard]] HRESULT InitRepRefWithPhase1Document(QORBaseUnknown& repRef, const QORUnicodeString& authoringType,
                                                       QORDocument* document);
    /// Ends in "Migration_Mode" for `AuthoringZYREXGub`, else in "AuthoringFullEdit_Mode".
    [[nodiscard]] static HRESULT InitRepRefWithGubDocument(const QORComponentId& component, const Key& key,
                                                           QORDocument& document);

    // Another document for the main SD
    [[nodiscard]] HRESULT ReInitRepRefWithNewDocument(QORBaseUnknown& repRef);
    [[nodiscard]] HRESULT ReInitRepRefWithPhase1Document(QORBaseUnknown& repRef, QORDocument& document);

    // The document of `AuthoringZYREXGub` becomes the main one
    /// In the main SD, which has the same late type.
    [[nodiscard]] HRESULT ReInitRepRefWithPhase1DocumentForUpdate(QORBaseUnknown& repRef);
    /// In `Authoring`, which takes its late type, or in a new `AuthoringZYREXGubINZil` that replaces it.
    [[nodiscard]] HRESULT ReInitRepRefWithPhase1DocumentForUpdateAndTransform(QORBaseUnknown& repRef,
                                                                              bool intoGubINZil);
    /// In a new `Authoring` that replaces `AuthoringZYREXGubINZil`.
    [[nodiscard]] HRESULT ReinitForUpdateAndPromoteFromZYREXGubToZYREXZil(QORBaseUnknown& repRef);

    // Migration
    /// Replaces `AuthoringZYREXGubINZil` by `AuthoringZYREXGub`, in "Migration_Mode".
    [[nodiscard]] static HRESULT DemoteToZYREXGub(const QORComponentId& component);
    /// These leave "Migration_Mode": the document moves to a new SD, and `AuthoringZYREXGub` stays without one.
    [[nodiscard]] HRESULT CompleteMigrationAndSwitchAuthoring(QORBaseUnknown& repRef);
    [[nodiscard]] HRESULT CompleteMigrationAndSwitchAuthoringToZYREXGubINZil(QORBaseUnknown& repRef);
    /// S_OK while `AuthoringZYREXGub` is the only authoring SD, else S_FALSE.
    [[nodiscard]] HRESULT IsRepRefMigrable(QORBaseUnknown& repRef);

    /// With a reference for the caller.
    [[nodiscard]] HRESULT GetDocumentFromSD(QORBaseUnknown& repRef, const QORTyxStreamDescriptorFormat& format,
                                            const QORUnicodeString& role, QORDocument*& document);
    [[nodiscard]] HRESULT GetLateTypeFromSD(QORBaseUnknown& repRef, const QORTyxStreamDescriptorFormat& format,
                                            const QORUnicodeString& role, QORUnicodeString& lateType);

protected:
    [[nodiscard]] HRESULT UpdateZYREXGubFromGubDocument(QORBaseUnknown& repRef, QORDocument& document);

private:
    enum class UpdateMode { Plain = 0, Promote = 1, Transform = 2, TransformIntoGubINZil = 4, KeepGubINZil = 8 };

    [[nodiscard]] HRESULT Update(QORBaseUnknown& repRef, UpdateMode mode);
    [[nodiscard]] HRESULT TakeGubDocument(QORBaseUnknown& repRef, const Key& mainKey, const QORUnicodeString& lateType);
    [[nodiscard]] HRESULT DemoteAndAttachGubDocumentToNew(QORBaseUnknown& repRef, const QORUnicodeString& lateType,
                                                          QORDocument& document, int stamp);
    [[nodiscard]] static HRESULT PrepareGubDocumentToZilMigration(const QORComponentId& component, const Key& key,
                                                                  int& stamp, QORDocument*& document);

    QORTyxSessionService m_session;
    UpdateMode _UpdateMode = UpdateMode::Plain;
};

/// What privileged callers may do besides.
class QORTyxSdsPrivateInitServicesForNORBI : public QORTyxSdsInitialisationServicesForNORBI {
public:
    /// Gives `AuthoringZYREXGub` another document.
    [[nodiscard]] HRESULT UpdateZYREXGubDocument(QORBaseUnknown& repRef, QORDocument& document)
    {
        return UpdateZYREXGubFromGubDocument(repRef, document);
    }
};
