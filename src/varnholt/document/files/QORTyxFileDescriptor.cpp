#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/document/files/FileNames.h"
#include "varnholt/document/files/QORIFileDescriptor.h"
#include "varnholt/document/files/QORTyxPrivateDocPathServices.h"
#include "varnholt/document/identity/QORDocIdServices.h"
#include "varnholt/document/identity/QORTyxHovUrlDocId.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/naming/link_table/QORIPointedSymbols.h"
#include "varnholt/naming/locating/DocumentSearch.h"
#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/platform/storage/QORStorage.h"
#include "varnholt/storage/managers/QORStorageData.h"
#include "varnholt/storage/managers/QORStorageManager.h"
#include "varnholt/storage/managers/QORTyxStorageManager.h"
#include "varnholt/storage/properties/QORStorageProperty.h"

namespace {

class QORTyxFileDescriptor final : public QORIFileDescriptor {
    QOR_CLASS(QORTyxFileDescriptor, QORIFileDescriptor);

public:
    /// With `address`, the path is that address as text.
    QORTyxFileDescriptor(const QORUnicodeString& path, const QORFileStatus& status, QORTyxHovUrlDocId* address)
        : m_status(status)
        , m_path(path)
        , m_address(address)
    {
    }

    [[nodiscard]] HRESULT GetFilePath(QORUnicodeString& path) override
    {
        if (m_address)
            return E_NOTIMPL;
        path = m_path;
        return S_OK;
    }

    [[nodiscard]] HRESULT CheckAccess(QORFileAccessMode mode, int& access) override
    {
        if (m_address)
            return E_NOTIMPL;
        access = QORFileAccess(m_path, mode);
        return S_OK;
    }

    [[nodiscard]] HRESULT GetLastModificationTime(std::int64_t& seconds) override
    {
        if (m_address)
            return E_NOTIMPL;
        seconds = m_status.modificationTime;
        return S_OK;
    }

    [[nodiscard]] HRESULT GetObjectType(QORUnicodeString& type) override
    {
        QOR_RETURN_IF_FAILED(Read());
        type = m_objectType;
        return type.IsEmpty() ? E_FAIL : S_OK;
    }

    [[nodiscard]] HRESULT GetRootContainerUuid(QORUuid& uuid) override
    {
        QOR_RETURN_IF_FAILED(Read());
        uuid = m_rootContainerUuid;
        return uuid.IsNull() ? E_FAIL : S_OK;
    }

    [[nodiscard]] HRESULT GetPointedFileNames(QORListValQORUnicodeString& names) override
    {
        const QORIPointedSymbols_var symbols = LinkTable();
        return symbols ? symbols->GetPointedFileNames(names) : E_FAIL;
    }

    [[nodiscard]] HRESULT GetPointedDocIds(QORListPtr<QORIDocId>& docIds) override
    {
        const QORIPointedSymbols_var symbols = LinkTable();
        return symbols ? symbols->GetPointedDocIds(docIds) : E_FAIL;
    }

    [[nodiscard]] HRESULT RetrievePointedDocument(QORIDocId* pointed, QORIDocId** found) override
    {
        const QORDocumentProperty* linkTable = LinkTable();
        return linkTable && found ? linkTable->RetrievePointedDocument(pointed, *found) : E_FAIL;
    }

    [[nodiscard]] HRESULT GetLastStorageName(QORUnicodeString& name) override
    {
        QOR_RETURN_IF_FAILED(Read());
        name = m_lastStorageName;
        return name.IsEmpty() ? E_FAIL : S_OK;
    }

    QORRef<QORStorageData> GetStorageData() override
    {
        static_cast<void>(Read());  // the storage data is what the reading found: none for a file not opened
        return m_storageData;
    }

private:
    /// Reads the file the first time. S_FALSE for one that is no compound file.
    [[nodiscard]] HRESULT Read()
    {
        if (!m_state)
            m_state = GetFileExtensionName(m_path) == tyx_cst().vmz ? S_FALSE : m_address ? ReadAddress() : ReadPath();
        return *m_state;
    }

    QORDocumentProperty* LinkTable() { return SUCCEEDED(Read()) ? m_linkTable.Get() : nullptr; }

    [[nodiscard]] HRESULT ReadAddress();
    [[nodiscard]] HRESULT ReadPath();
    [[nodiscard]] HRESULT ReadDocumentHeader();
    void ReadLinkTable();

    QORFileStatus m_status;
    QORUnicodeString m_path;
    QORRef<QORTyxHovUrlDocId> m_address;
    std::optional<HRESULT> m_state;
    QORUuid m_rootContainerUuid = QORUuid::Null();
    QORRef<QORStorageData> m_storageData;
    QORRef<QORDocumentProperty> m_linkTable;
    QORUnicodeString m_lastStorageName;
    QORUnicodeString m_objectType;
};

HRESULT QORTyxFileDescriptor::ReadAddress()
{
    QORRef<QORILockBytes2> lockBytes;
    if (FAILED(m_address->OpenLockBytes(lockBytes)))
        return E_FAIL;
    const QORTyxStorageManagerPtr storageManager(QORTyxStorageManager::CreateTyxStorageManager(
        m_path, lockBytes.Get(), m_address.Get(), QORTyxRootStgContext::Unspecified));
    QOR_ASSERT(storageManager);

    QORStorage* root = nullptr;
    if (const HRESULT opened = storageManager->OpenRootStorageForRead(root, QORTyxOnRootStorageError::Silent);
        FAILED(opened))
        return opened == STG_E_INVALIDHEADER ? S_FALSE : E_FAIL;
    m_storageData = QORMakeRef<QORStorageData>(root, m_path, storageManager.get());
    return ReadDocumentHeader();
}

HRESULT QORTyxFileDescriptor::ReadPath()
{
    if (QORIsStorageFile(m_path) != S_OK)
        return S_FALSE;
    m_storageData = QORMakeRef<QORStorageData>(m_path);
    return ReadDocumentHeader();
}

HRESULT QORTyxFileDescriptor::ReadDocumentHeader()
{
    const QORStorageData::Nodes& storages = m_storageData->GetSubStorages();
    QORStorageProperty* property = storages.empty() ? nullptr : storages.front()->GetStoragePropertyImpl();
    if (!property || property->GetStorageType() != QORStorageType::Document)
        return E_FAIL;

    m_objectType = property->GetObjectType();
    QORStorageManager::CheckLoadHeader(*storages.front(), m_path, m_objectType, false);
    static_cast<void>(property->GetRootContainerUuid(m_rootContainerUuid));  // a file without one leaves it null

    if (QORDocument* document = nullptr; SUCCEEDED(QORDocumentServices::GetDocumentInSession(m_path, document))) {
        m_linkTable = document->GetDocumentProperty(false);
    } else {
        ReadLinkTable();
        property->SetDocumentProperty(m_linkTable.Get());
    }
    // A table never saved has no last name, which reads as none.
    if (m_linkTable)
        static_cast<void>(m_linkTable->GetLastStorageName(m_lastStorageName));
    return S_OK;
}

void QORTyxFileDescriptor::ReadLinkTable()
{
    constexpr QORTyxRootStgContext kContext = QORTyxRootStgContext::FileDescriptor;
    QORTyxStorageManager* shared = nullptr;
    static_cast<void>(QORTyxStorageManager::RetrieveTyxStorageManager(m_path, shared, kContext));  // null: none yet
    const QORTyxStorageManagerPtr manager(
        shared ? shared : QORTyxStorageManager::CreateTyxStorageManager(m_path, m_path, kContext));
    QOR_ASSERT_TEXT(manager, "pMyDizStorageManager");

    QORStorage* root = nullptr;
    QORStorage* documentStorage = nullptr;
    if (FAILED(manager->OpenRootStorageForRead(root, QORTyxOnRootStorageError::Silent))
        || FAILED(manager->RetrieveZYREX1Storage(STGM_READ, documentStorage)))
        return;
    // A table that cannot be read is reported by the reading and leaves none.
    static_cast<void>(QORDocumentProperty::Unmarshalling(
        QORComponentId_Null, GetDocumentLinkableName(m_path, m_objectType), *documentStorage, m_linkTable.Out()));
    static_cast<void>(manager->CloseAStorage(documentStorage));  // on the way out: a failure is logged
}

[[nodiscard]] HRESULT CreateForAddress(QORTyxHovUrlDocId& address, QORIFileDescriptor*& descriptor)
{
    QORRef<QORILockBytes2> lockBytes;
    varnholt::LockBytesOpening opening;
    if (FAILED(address.OpenLockBytes(lockBytes)) || FAILED(opening.Open(*lockBytes, STGM_READ))
        || FAILED(opening.Close()))
        return E_FAIL;

    QORUnicodeString text;
    if (FAILED(address.GetUrl().ConvertToString(text)))
        return E_UNEXPECTED;
    descriptor = new QORTyxFileDescriptor(text, {}, &address);
    return S_OK;
}

}  // namespace

HRESULT QORQuillonInternalDescriptor::CreateFileDescriptor(QORIDocId& docId, QORIFileDescriptor** descriptor)
{
    if (descriptor)
        *descriptor = nullptr;
    if (!descriptor || !varnholt::IsFileDocId(&docId))
        return E_FAIL;

    const QORUnicodeString type = varnholt::TypeOf(docId);
    if (QORTyxHovUrlDocId* address = QORTyxHovUrlDocId::CastExactly(&docId))
        return varnholt::IsCatalog(type) ? E_FAIL : CreateForAddress(*address, *descriptor);
    if (!varnholt::IsCatalog(type))
        return CreateFileDescriptor(varnholt::IdentifierOf(docId), descriptor);

    const QORUnicodeString path =
        QORTyxPrivateDocPathServices::GetFileNameInRTV(varnholt::IdentifierOf(docId), type, true);
    return path.IsEmpty() ? E_FAIL : CreateFileDescriptor(path, descriptor);
}

HRESULT QORQuillonInternalDescriptor::CreateFileDescriptor(const QORUnicodeString& path,
                                                           QORIFileDescriptor** descriptor)
{
    if (!descriptor)
        return E_FAIL;
    *descriptor = nullptr;
    QORFileStatus status;
    QOR_RETURN_IF_FAILED(QORFileStat64(path, status));
    *descriptor = new QORTyxFileDescriptor(path, status, nullptr);
    return S_OK;
}
