#pragma once

#include "varnholt/platform/storage/QORStorage.h"
#include "varnholt/storage/virtual/QORTyxVirtualStorage.h"

/// A virtual storage over a storage of a compound file.
class QORTyxQORStorage final : public QORTyxVirtualStorage {
public:
    /// Over a node that only an explicit `Close` closes.
    explicit QORTyxQORStorage(QORStorage& storage)
        : m_storage(&storage)
    {
    }
    /// Over a node that is closed at the latest with this object.
    explicit QORTyxQORStorage(QORStoragePtr storage)
        : m_storage(storage.release())
        , m_ownsStorage(true)
    {
    }
    ~QORTyxQORStorage() override;

    [[nodiscard]] HRESULT OpenStorage(const QORUnicodeString& name, QORStorageMode mode,
                                      QORRef<QORTyxVirtualStorage>& storage) override;
    [[nodiscard]] HRESULT OpenStream(const QORUnicodeString& name, QORStorageMode mode,
                                     QORRef<QORIQuvBinaryStream>& stream) override;
    [[nodiscard]] HRESULT CloseStream(QORIQuvBinaryStream& stream) override;
    [[nodiscard]] HRESULT Remove(const QORUnicodeString& name) override;
    [[nodiscard]] HRESULT Close() override;
    [[nodiscard]] HRESULT Commit() override;
    [[nodiscard]] HRESULT ListNames(QORQuvIter<QORTyxVirtualStorageElement>& elements) override;
    QORStorage* GetQORStorage() override;

private:
    QORStorage* m_storage;
    bool m_ownsStorage = false;
    QORStreamPtr m_lastStream;
    QORRef<QORIQuvBinaryStream> m_lastQuvStream;
};
