#pragma once

#include "varnholt/platform/storage/QORILockBytes.h"
#include "varnholt/storage/virtual/QORTyxVirtualStorage.h"

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

/// A virtual storage that lives in memory and is stored as one "TYXSS1" block.
///
/// It is opened for reading or for writing, and everything in it likewise. Writing never replaces: a name that exists
/// gives STG_E_FILEALREADYEXISTS. The root's `Commit` writes the streams and the sub-storages that were committed. A
/// storage with a written stream that memory did not suffice to keep as it closed answers E_OUTOFMEMORY to `Commit`.
class QORTyxSimpleStorage final : public QORTyxVirtualStorage {
public:
    /// The root over lock bytes that are open. On success it takes that opening over.
    [[nodiscard]] static HRESULT Open(QORILockBytes2& lockBytes, QORStorageMode mode,
                                      QORRef<QORTyxVirtualStorage>& storage);

    [[nodiscard]] HRESULT OpenStorage(const QORUnicodeString& name, QORStorageMode mode,
                                      QORRef<QORTyxVirtualStorage>& storage) override;
    [[nodiscard]] HRESULT OpenStream(const QORUnicodeString& name, QORStorageMode mode,
                                     QORRef<QORIQuvBinaryStream>& stream) override;
    [[nodiscard]] HRESULT CloseStream(QORIQuvBinaryStream& stream) override;
    [[nodiscard]] HRESULT Remove(const QORUnicodeString& name) override;
    [[nodiscard]] HRESULT Close() override;
    [[nodiscard]] HRESULT Commit() override;
    [[nodiscard]] HRESULT ListNames(QORQuvIter<QORTyxVirtualStorageElement>& elements) override;
    QORStorage* GetQORStorage() override { return nullptr; }

private:
    /// Values under distinct names, the newest first.
    template <class Value>
    class NamedList {
    public:
        Value* Find(std::string_view name)
        {
            const auto found = m_index.find(name);
            return found != m_index.end() ? &found->second->second : nullptr;
        }
        void Add(const QORUnicodeString& name, Value value)
        {
            m_items.emplace_front(name, std::move(value));
            try {
                m_index.emplace(m_items.front().first.View(), m_items.begin());
            } catch (...) {
                m_items.pop_front();  // an item out of the index would still be written, a second time
                throw;
            }
        }
        bool Remove(std::string_view name)
        {
            const auto node = m_index.extract(name);
            if (node)
                m_items.erase(node.mapped());
            return !node.empty();
        }
        auto begin() const { return m_items.begin(); }
        auto end() const { return m_items.end(); }

    private:
        using Items = std::list<std::pair<QORUnicodeString, Value>>;
        Items m_items;
        std::unordered_map<std::string_view, typename Items::iterator> m_index;
    };

    QORTyxSimpleStorage(bool readMode, unsigned depth)
        : m_readMode(readMode)
        , m_depth(depth)
    {
    }
    ~QORTyxSimpleStorage() override;

    QORRef<QORTyxSimpleStorage> NewChild() const;
    void CheckOpenedFor(QORStorageMode mode) const;
    [[nodiscard]] HRESULT ReadBody(QORWQuvBinaryStream& stream);
    [[nodiscard]] HRESULT ReadStreamEntry(QORWQuvBinaryStream& stream, const QORUnicodeString& name);
    [[nodiscard]] HRESULT ReadStorageEntry(QORWQuvBinaryStream& stream, const QORUnicodeString& name);
    void WriteBody(QORWQuvBinaryStream& stream);
    [[nodiscard]] HRESULT WriteFile();

    QORRef<QORILockBytes2> m_lockBytes;  ///< Only the root has them.
    const bool m_readMode;
    const unsigned m_depth;
    bool m_opened = false;
    bool m_commited = false;
    /// A stream whose bytes could not be kept as it closed: the storage may not be committed.
    bool m_lostStream = false;
    NamedList<std::string> m_streams;
    NamedList<QORRef<QORTyxSimpleStorage>> m_storages;
    QORRef<QORIQuvBinaryStream> m_lastOpenedStream;
    QORUnicodeString m_openStreamName;
};
