/*
 * Keeps property sets by name and moves them between memory and a storage. Values lie in one
 * shared stream, except those of a set whose name has an extension with a stream of its own. Such
 * a set is pending from the read of the shared stream until i_IncrementalLoading reads its values,
 * which needs m_storage to be there still. A save destroys the streams of removed sets, writes the
 * shared stream and then the sets' own streams, in that order.
 */
#include "varnholt/storage/properties/QORPropertySet.h"

#include "varnholt/platform/binary/QORWQuvBinaryStream.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/object/Instantiation.h"
#include "varnholt/platform/storage/QORStorage.h"
#include "varnholt/storage/properties/PropertyStreams.h"
#include "varnholt/storage/properties/QORPropertySetExt.h"
#include "varnholt/storage/properties/QORPropertySetStreamer.h"

#include <algorithm>
#include <limits>
#include <span>
#include <utility>

using varnholt::PropertySetsStreamName;

namespace {

/// What the stored form of the collection depends on of a set: of one with a stream of its own, which holds its
/// values, only that it has one.
std::uint64_t WrittenChangesOf(QORPropertySetExt& set)
{
    // The constant keeps a changed value in an own stream from outdating the shared stream, while
    // a set that gains or loses such a stream still changes the number.
    return set.HasOwnStream() ? std::numeric_limits<std::uint64_t>::max() : set.Changes();
}

}  // namespace

QORPropertySet::QORPropertySet() = default;
QORPropertySet::~QORPropertySet() = default;

QORIProperty_var QORPropertySet::create(const QORUnicodeString& name)
{
    if (name.IsEmpty())
        return {};
    // One search serves twice: it shows whether the name is taken and gives the place for the
    // insertion.
    const auto place = m_sets.lower_bound(name);
    if (place != m_sets.end() && !m_sets.key_comp()(name, place->first))
        return {};
    QORIProperty_var set = m_sets.emplace_hint(place, name, QORMakeRef<QORPropertySetExt>(name))->second.Get();
    m_written.reset();
    return set;
}

HRESULT QORPropertySet::locate(const QORUnicodeString& name, QORIProperty_var& set)
{
    // Emptied first, so that a caller holds no earlier set after S_FALSE or E_FAIL.
    set.Reset();
    const auto found = m_sets.find(name);
    if (found == m_sets.end())
        return S_FALSE;
    if (FAILED(i_IncrementalLoading(*found->second)))
        return E_FAIL;
    set = found->second.Get();
    return S_OK;
}

HRESULT QORPropertySet::list_properties(QORListValQORUnicodeString& names, QORListValQORBaseUnknown_var& sets)
{
    for (const auto& [name, set] : m_sets) {
        // A failure ends the listing here, with the sets before this one already in both lists.
        QOR_RETURN_IF_FAILED(i_IncrementalLoading(*set));
        names.Append(name);
        sets.Append(set);
    }
    return S_OK;
}

HRESULT QORPropertySet::remove(const QORUnicodeString& name)
{
    const auto found = m_sets.find(name);
    if (found == m_sets.end())
        return S_FALSE;
    // Only the name is kept, as the set itself goes now; RemoveOwnStreams finds the extension by
    // that name at the next save.
    if (found->second->HasOwnStream())
        m_removedWithOwnStream.push_back(name);
    m_sets.erase(found);
    m_written.reset();
    // Tells SaveRemovals that an empty collection was emptied, and did not merely start without
    // sets.
    m_hasRemovals = true;
    return S_OK;
}

void QORPropertySet::purge()
{
    m_sets.clear();
    m_state = State::NotLoaded;
    m_storage = nullptr;
    m_hasRemovals = false;
    m_removedWithOwnStream.clear();
    m_written.reset();
}

HRESULT QORPropertySet::handsOffStorage()
{
    // From here on a set that is still pending cannot be read: i_IncrementalLoading answers
    // E_UNEXPECTED for it.
    m_storage = nullptr;
    return S_OK;
}

HRESULT QORPropertySet::load(QORStorage* storage, LoadMode mode)
{
    if (!storage)
        return E_INVALIDARG;
    if (m_state != State::NotLoaded) {
        QORSysLogAbend("***ERROR*** Only one load possible !!!");
        return E_UNEXPECTED;
    }
    QORStreamPtr stream;
    if (FAILED(storage->OpenStream(PropertySetsStreamName(), STGM_READ, stream)))
        return S_FALSE;

    // Set before the read, so a failed read counts as the one load too, and purge must come before
    // another try. A storage without the stream leaves the state as it was.
    m_state = mode == LoadMode::Whole ? State::LoadedWhole : State::LoadedOnDemand;
    m_storage = storage;
    const HRESULT result = ReadSets(*stream);
    if (m_state == State::LoadedOnDemand)
        return result;

    // Even after a failure: a set that stayed pending could never be read, and would be saved without its stream.
    const HRESULT pendingResult = LoadPendingSets();
    m_storage = nullptr;
    return FAILED(result) ? result : pendingResult;
}

HRESULT QORPropertySet::ReadSets(QORStream& stream)
{
    std::vector<std::uint8_t> bytes;
    QOR_RETURN_IF_FAILED(varnholt::ReadPropertyStream(stream, bytes));
    QORWQuvBinaryStream image(QORWQuvBinaryStream::CreateMemoryStream(bytes.data(), bytes.size()));
    return QORPropertySetStreamer(*this).Read(image);
}

HRESULT QORPropertySet::LoadPendingSets()
{
    for (const auto& [name, set] : m_sets)
        QOR_RETURN_IF_FAILED(i_IncrementalLoading(*set));
    return S_OK;
}

HRESULT QORPropertySet::i_IncrementalLoading(QORPropertySetExt& set)
{
    if (!set.IsPending())
        return S_OK;
    if (!m_storage)
        return E_UNEXPECTED;
    set.SetPending(false);
    return set.GetOwnStream()->Load(m_storage);
}

HRESULT QORPropertySet::save(QORStorage* storage, bool keep)
{
    if (!storage)
        return E_INVALIDARG;
    // After a load on demand some sets may still be pending, and the loop at the end skips those
    // because their streams already lie in this storage. In another storage they would be missing.
    if (m_state == State::LoadedOnDemand && storage != m_storage) {
        QORSysLogAbend("***ERROR*** Incremental save strictly forbidden !!!");
        return E_ACCESSDENIED;
    }
    // Comes first, because a set created again under a removed name writes its stream further
    // down, and a later removal would destroy that one.
    QOR_RETURN_IF_FAILED(RemoveOwnStreams(*storage));

    HRESULT result = S_OK;
    if (IsAsLastWritten()) {
        result = varnholt::WritePropertyStream(*storage, PropertySetsStreamName(), m_written->octets);
        QOR_RETURN_IF_FAILED(result);
    } else {
        // Dropped before the writing starts, so that neither a failure halfway nor a save without
        // `keep` leaves octets that no longer match the storage.
        m_written.reset();
        QORWQuvBinaryStream image;
        QOR_RETURN_IF_FAILED(QORPropertySetStreamer(*this).Write(image));
        const std::span<const std::uint8_t> octets = image.GetMemoryBytes();
        result = varnholt::WritePropertyStream(*storage, PropertySetsStreamName(), octets);
        QOR_RETURN_IF_FAILED(result);
        if (keep) {
            // The span only borrows the memory of `image`, which ends with this block, so the
            // octets are copied.
            auto written = std::make_unique<Written>(Written{.octets = {octets.begin(), octets.end()}});
            written->setChanges.reserve(m_sets.size());
            for (const auto& [name, set] : m_sets)
                written->setChanges.push_back(WrittenChangesOf(*set));
            m_written = std::move(written);
        }
    }

    // The answer is that of the last step, so S_FALSE tells that the last set of its own stream had nothing to write.
    for (const auto& [name, set] : m_sets) {
        if (set->HasOwnStream() && !set->IsPending())
            QOR_RETURN_IF_FAILED(result = set->GetOwnStream()->Save(storage));
    }
    return result;
}

bool QORPropertySet::IsAsLastWritten() const
{
    if (!m_written || m_written->setChanges.size() != m_sets.size())
        return false;
    // Walks the kept numbers in step with the map. The comparison of sizes above keeps the
    // iterator within its range.
    auto kept = m_written->setChanges.begin();
    return std::ranges::all_of(m_sets, [&](const auto& entry) { return WrittenChangesOf(*entry.second) == *kept++; });
}

HRESULT QORPropertySet::SaveRemovals(QORStorage& storage)
{
    if (!m_hasRemovals)
        return S_OK;
    QOR_RETURN_IF_FAILED(RemoveOwnStreams(storage));
    return varnholt::DestroyPropertyStream(storage, PropertySetsStreamName());
}

HRESULT QORPropertySet::RemoveOwnStreams(QORStorage& storage)
{
    HRESULT result = S_OK;
    // The list is emptied before the loop, so a removal that fails is not tried again by the next
    // save.
    for (const QORUnicodeString& name : std::exchange(m_removedWithOwnStream, {})) {
        const QORIPersistProperty_var ownStream = QORQueryLateType(name, QORIPersistProperty::ClassId());
        const HRESULT removal = ownStream ? ownStream->Remove(&storage) : E_UNEXPECTED;
        // The first failure is the answer, but the loop goes on: S_OK, E_FAIL, S_OK gives E_FAIL
        // with all three tried.
        if (SUCCEEDED(result))
            result = removal;
    }
    return result;
}
