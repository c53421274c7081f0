#pragma once

#include "varnholt/platform/collections/QORCommonLists.h"
#include "varnholt/platform/object/QORRef.h"
#include "varnholt/storage/properties/QORIProperty.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class QORPropertySetExt;
class QORStorage;
class QORStream;

/// The property sets of one storage, by name.
class QORPropertySet {
public:
    enum class LoadMode {
        Whole = 1,
        /// Sets with a stream of their own are read when first asked for: the storage must stay open until then.
        OnDemand = 2,
    };

    QORPropertySet();
    ~QORPropertySet();
    QORPropertySet(const QORPropertySet&) = delete;
    QORPropertySet& operator=(const QORPropertySet&) = delete;

    /// The new set; an empty handle when the name is empty or taken.
    QORIProperty_var create(const QORUnicodeString& name);
    /// S_FALSE when there is no such set, E_FAIL when it cannot be read.
    [[nodiscard]] HRESULT locate(const QORUnicodeString& name, QORIProperty_var& set);
    /// Appends to both lists, in the order of the names.
    [[nodiscard]] HRESULT list_properties(QORListValQORUnicodeString& names, QORListValQORBaseUnknown_var& sets);
    /// S_FALSE when there is no such set. A stream of its own goes at the next save.
    [[nodiscard]] HRESULT remove(const QORUnicodeString& name);
    /// Forgets everything, so that the collection can be loaded again.
    void purge();

    int size() const { return static_cast<int>(m_sets.size()); }
    /// 1 when the collection holds no set, else 0.
    int isEmpty() const { return m_sets.empty() ? 1 : 0; }

    /// S_FALSE for a storage without property sets, E_FAIL for damaged ones, E_UNEXPECTED for a second load.
    [[nodiscard]] HRESULT load(QORStorage* storage, LoadMode mode);
    /// E_ACCESSDENIED for another storage than the one that sets are loaded from on demand. Otherwise the answer of
    /// the last write: S_FALSE when the last set with a stream of its own had nothing to write. With `keep`, the save
    /// keeps what it writes, for the next one to write it again when nothing changed in between: for a collection that
    /// is saved again and again, as a document's.
    [[nodiscard]] HRESULT save(QORStorage* storage, bool keep = false);
    /// For an empty collection, in place of `save`: clears the storage of the sets that were removed.
    [[nodiscard]] HRESULT SaveRemovals(QORStorage& storage);
    [[nodiscard]] HRESULT handsOffStorage();

    /// Whether the collection holds what its last save kept: no set came or went, and no value of one, nor their
    /// order, changed since.
    bool IsAsLastWritten() const;

private:
    friend class QORPropertySetStreamer;

    enum class State { NotLoaded, LoadedWhole, LoadedOnDemand };

    /// The stored form of the sets that the last save kept, and the changes of each set then, which with the sets
    /// themselves are all that the stored form depends on. A set that comes or goes forgets it.
    struct Written {
        std::vector<std::uint64_t> setChanges;  ///< in the order of the names
        std::vector<std::uint8_t> octets;
    };

    [[nodiscard]] HRESULT ReadSets(QORStream& stream);
    [[nodiscard]] HRESULT LoadPendingSets();
    [[nodiscard]] HRESULT i_IncrementalLoading(QORPropertySetExt& set);
    [[nodiscard]] HRESULT RemoveOwnStreams(QORStorage& storage);

    std::map<QORUnicodeString, QORRef<QORPropertySetExt>> m_sets;
    QORStorage* m_storage = nullptr;
    std::vector<QORUnicodeString> m_removedWithOwnStream;
    std::unique_ptr<Written> m_written;
    State m_state = State::NotLoaded;
    bool m_hasRemovals = false;
};
