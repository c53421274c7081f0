#include "varnholt/storage/managers/QORTyxStorageHelper.h"

#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/storage/QORStorage.h"
#include "varnholt/storage/managers/DocumentFileNames.h"
#include "varnholt/storage/managers/QORStorageManager.h"
#include "varnholt/storage/managers/StorageReports.h"

#include <algorithm>
#include <ranges>
#include <string_view>
#include <utility>

using namespace varnholt;

namespace {

std::vector<QORUnicodeString> SplitStoragePath(std::string_view path)
{
    if (path.find(kStoragePathSeparator, 1) == std::string_view::npos)
        return {path};

    std::vector<QORUnicodeString> names;
    for (std::size_t start = 0, end = 0; start < path.size(); start = end + 1) {
        end = std::min(path.find(kStoragePathSeparator, start), path.size());
        if (end > start)
            names.emplace_back(path.substr(start, end - start));
    }
    return names;
}

}  // namespace

QORTyxStorageHelper::QORTyxStorageHelper(QORUnicodeString storagePath, QORILockBytes2* lockBytes)
    : m_storagePath(std::move(storagePath))
    , m_names(SplitStoragePath(lockBytes ? "" : m_storagePath.View()))
    , m_lockBytes(lockBytes)
{
}

QORTyxStorageHelper QORTyxStorageHelper::ForFile(const QORUnicodeString& path, QORILockBytes2* lockBytes)
{
    QORTyxStorageHelper helper(path, lockBytes);
    if (!lockBytes)
        helper.m_names = {path};
    return helper;
}

QORTyxStorageHelper::QORTyxStorageHelper(const QORTyxStorageHelper& other)
{
    *this = other;
}

QORTyxStorageHelper& QORTyxStorageHelper::operator=(const QORTyxStorageHelper& other)
{
    if (this != &other) {
        CloseStorages();
        m_storagePath = other.m_storagePath;
        m_names = other.m_names;
        m_lockBytes = other.m_lockBytes;
    }
    return *this;
}

QORTyxStorageHelper::~QORTyxStorageHelper()
{
    CloseStorages();
}

void QORTyxStorageHelper::CloseStorages()
{
    for (; !m_storages.empty(); m_storages.pop_back())
        LogIfFailed("Close", m_storages.back()->Close());
}

QORStorage* QORTyxStorageHelper::GetStorage(QORStorageMode mode, bool throughManager)
{
    if (throughManager) {
        QOR_ASSERT(!m_lockBytes);
        QORStorageManager* manager = QORStorageManager::CreateStorageManager(m_storagePath);
        if (QORStorage* storage = manager ? manager->GetDocumentStorage(mode) : nullptr)
            return storage;
    }

    QOR_ASSERT(m_storages.empty());
    if (m_names.empty())
        return nullptr;
    QORStorage* storage = nullptr;
    if (FAILED(m_lockBytes ? QORStorage::OpenRootStg(m_lockBytes.Get(), mode, storage, QORSTGM_TRANSACTED)
                           : QORStorage::OpenRootStg(m_names.front(), mode, storage, QORSTGM_TRANSACTED)))
        return nullptr;
    m_storages.push_back(storage);

    std::vector<QORUnicodeString> inner(m_names.begin() + 1, m_names.end());
    if (inner.empty())
        inner.emplace_back(kDocumentStorageName);
    for (const QORUnicodeString& name : inner) {
        if (FAILED(m_storages.back()->OpenStorage(name, mode, storage)))
            return nullptr;
        m_storages.push_back(storage);
    }
    return storage;
}

HRESULT QORTyxStorageHelper::Commit()
{
    for (QORStorage* storage : m_storages | std::views::reverse) {
        const HRESULT result = storage->Commit();
        if (FAILED(result))
            QORSysLogAbend("QORStream::Commit failed");
        if (result != S_OK)
            return result;
    }
    return S_OK;
}
