#pragma once

#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/text/QORQuvKeyString.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <vector>

class QORHovURLConnection;
class QORHovUrl;
class QORPLMStreamDefinition;
class QORPLMStreamingContext;
class QORPLMStreamingResult;
class QORRuzHovURLConnectionHolder;

/// Since when a stream is asked to have changed.
enum class QORVrimStampPurpose { LastStream = 0, LastSave = 1, LastLocalSave = 2 };

/// One stream of a component in session.
class QORIVrimStreamDescriptorStreamAccess : public QORBaseUnknown {
    QOR_INTERFACE(QORIVrimStreamDescriptorStreamAccess, QORBaseUnknown);

public:
    [[nodiscard]] virtual HRESULT GetURLConnectionAndStamp(QORHovURLConnection*& connection, int& stamp) = 0;
    [[nodiscard]] virtual HRESULT SetLocalStorage(const QORHovUrl& url, int stamp) = 0;
    /// The address in the vault, and the watermark of what was last written there.
    [[nodiscard]] virtual HRESULT GetIndexUrlAndStamp(QORHovUrl& url, int& stamp) = 0;
    [[nodiscard]] virtual HRESULT GetURLConnectionHolder(QORRef<QORRuzHovURLConnectionHolder>& holder) = 0;
    virtual QORQuvKeyString GetFormat() = 0;
    virtual QORUnicodeString GetRole() = 0;
    virtual QORUnicodeString GetLateType() = 0;
    virtual QORUnicodeString GetPersistencyName() = 0;
    virtual QORUnicodeString GetPersistencyType() = 0;
    [[nodiscard]] virtual HRESULT GetSynchroStamp(int& stamp) = 0;
    [[nodiscard]] virtual HRESULT IsModified(QORVrimStampPurpose purpose, bool& modified) = 0;
};

QOR_HANDLE(QORIVrimStreamDescriptorStreamAccess);

class QORIVrimIterator : public QORBaseUnknown {
    QOR_INTERFACE(QORIVrimIterator, QORBaseUnknown);

public:
    /// E_FAIL after the last.
    [[nodiscard]] virtual HRESULT Next(QORIVrimStreamDescriptorStreamAccess_var& stream) = 0;
};

QOR_HANDLE(QORIVrimIterator);

class QORPLMStreamAccess {
public:
    /// The streams of a component; empty when it has no mediator.
    static QORIVrimIterator_var GetIterator(const QORComponentId& component);
};

/// Holds the stream descriptors of one component for the library.
///
/// The constructor hands the mediator to its component, which has at most one and deletes it when it leaves the
/// session. A mediator made for the null id belongs to its maker.
class QORIxoStreamDescriptorsMediator {
public:
    using Definitions = std::vector<QORPLMStreamDefinition>;

    explicit QORIxoStreamDescriptorsMediator(const QORComponentId& owner);
    virtual ~QORIxoStreamDescriptorsMediator();
    QORIxoStreamDescriptorsMediator(const QORIxoStreamDescriptorsMediator&) = delete;
    QORIxoStreamDescriptorsMediator& operator=(const QORIxoStreamDescriptorsMediator&) = delete;

    /// Null when the component has none.
    static QORIxoStreamDescriptorsMediator* Search(const QORComponentId& component);
    const QORComponentId& GetOwner() const { return m_owner; }
    /// The type of the owner.
    QORPLMTypeH GetType() const;
    /// Tells that a stream descriptor has changed, which marks the component changed.
    [[nodiscard]] virtual HRESULT DispatchNotification(QORBaseUnknown* streamDescriptor);

    /// An object that answers `QORIVrimIterator`.
    [[nodiscard]] virtual HRESULT GetVrimIterator(QORBaseUnknown_var& iterator) = 0;
    /// `modified` is 1 when a stream of the component, or a pending generation, holds a change, else 0.
    [[nodiscard]] virtual HRESULT IsModified(unsigned char& modified) = 0;
    [[nodiscard]] virtual HRESULT IsModifiedForPurpose(QORVrimStampPurpose purpose, unsigned char& modified) = 0;
    [[nodiscard]] virtual HRESULT TouchMainAuthoringDocument(bool propagate) = 0;
    [[nodiscard]] virtual HRESULT GetCurrentLoadingMode(QORUnicodeString& mode) = 0;
    [[nodiscard]] virtual HRESULT UnloadToPLMMode() = 0;
    [[nodiscard]] virtual HRESULT RemoveAllSDs() = 0;

    [[nodiscard]] virtual HRESULT SerializeRepRef(QORBinary& record) = 0;
    [[nodiscard]] virtual HRESULT UnserializeRepRef(const QORBinary& record, QORUnicodeString& mode) = 0;
    [[nodiscard]] virtual HRESULT ApplyRepRef(bool apply) = 0;

    [[nodiscard]] virtual HRESULT StreamSDs(const QORPLMStreamingContext& context, QORPLMStreamingResult& result) = 0;
    [[nodiscard]] virtual HRESULT OnStreamCompleted(bool success) = 0;
    [[nodiscard]] virtual HRESULT OnLocalSaveCompleted(bool success) = 0;
    [[nodiscard]] virtual HRESULT OnUnloadCompleted(bool success) = 0;

    [[nodiscard]] virtual HRESULT CanRefreshSDs(const Definitions& definitions) = 0;
    [[nodiscard]] virtual HRESULT RefreshFromStreamDefinitions(const Definitions& definitions) = 0;
    [[nodiscard]] virtual HRESULT ResetSDStampsForDuplicate() = 0;
    [[nodiscard]] virtual HRESULT ResetSDStampsForDuplicateOrCopy() = 0;
    [[nodiscard]] virtual HRESULT ReidentifyDocuments() = 0;

private:
    QORComponentId m_owner;
};
