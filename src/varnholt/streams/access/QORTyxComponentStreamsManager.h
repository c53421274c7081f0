#pragma once

#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"

/// What an application uses to read and change the streams and the loading mode of one representation reference.
/// The stream descriptors that it gives answer QORITyxStreamDescriptor. Operations without a comment are those of
/// QORTyxComponentStreamsAccess.
class QORTyxComponentStreamsManager {
public:
    using Key = QORTyxLoadableDataUniqueKey;

    explicit QORTyxComponentStreamsManager(const QORComponentId& component);
    explicit QORTyxComponentStreamsManager(const QORBaseUnknown* repRef);

    QORComponentId GetComponentId() const;

    QORRef<QORBaseUnknown> GetGlobalMasterSD() const;
    QORRef<QORBaseUnknown> GetMainAuthoringSD() const;
    QORRef<QORBaseUnknown> GetSDByKey(const Key& key) const;
    QORRef<QORBaseUnknown> GetSDByFormatAndRole(const QORTyxStreamDescriptorFormat& format,
                                                const QORUnicodeString& role) const;
    QORQuvIter<QORRef<QORBaseUnknown>> GetSDFamily(QORTyxSD::Family family) const;
    /// Both give the default key when there is no such SD.
    const Key& GetGlobalMasterSDKey() const;
    const Key& GetMainAuthoringSDKey() const;
    [[nodiscard]] HRESULT GetMainAuthoringSDType(QORUnicodeString& lateType) const;
    [[nodiscard]] HRESULT GetSDMasterStatus(const Key& key, bool& isGlobalMaster, bool& isMasterCandidate,
                                            bool& isNotGlobalMaster) const;
    [[nodiscard]] HRESULT GetSDsSyncStatus(QORQuvArray<QORTyxSDSyncStatus>& records) const;
    QORDocument* GetDocumentByKey(const Key& key) const;

    [[nodiscard]] HRESULT GetLoadingMode(QORUnicodeString& mode) const;
    /// E_FAIL when no switch is pending.
    [[nodiscard]] HRESULT GetCurrentLoadingModeTransition(QORUnicodeString& source, QORUnicodeString& target) const;
    [[nodiscard]] HRESULT SwitchToLoadingMode(const QORUnicodeString& mode);
    [[nodiscard]] HRESULT SwitchToAlternativeVisu(const QORUnicodeString& persistencyName);

    /// Adds an archive stream whose content is at the address, and loads it. The component may hold only archives.
    /// An SD whose document fails to open stays.
    [[nodiscard]] HRESULT AddSD(const Key& key, const QORUnicodeString& persistencyType, const QORHovUrl& url,
                                const QORUnicodeString& lateType = {});
    [[nodiscard]] HRESULT DeleteSD(const Key& key);
    /// Loads an archive stream and lends its document. S_FALSE when it was loaded already.
    [[nodiscard]] HRESULT LoadStream(const Key& key, QORDocument*& document);
    /// Moves an archive stream to another component.
    [[nodiscard]] HRESULT MoveSD(const Key& key, const QORComponentId& target);

    /// Applicative containers of the main authoring document, which must be loaded (else E_INVALIDARG).
    [[nodiscard]] HRESULT CreateContainer(const QORUnicodeString& identifier, const QORUnicodeString& type,
                                          const QORUnicodeString& superType, QORBaseUnknown_var& container);
    /// A technological document that has no such container answers S_OK with none; any other, E_FAIL.
    [[nodiscard]] HRESULT GetContainer(const QORUnicodeString& identifier, QORBaseUnknown_var& container) const;

protected:
    QORTyxComponentStreamsAccess m_access;
};
