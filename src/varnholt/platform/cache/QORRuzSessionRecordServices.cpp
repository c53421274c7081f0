/*
 * Keeps one record for the whole process, which the four service classes read and write through
 * `Record`. Log entries and delta requests pass through `Note`, which bounds their number; the
 * recording flag and the cache settings are plain values that the last setter wins. The flag does
 * not gate anything here: entries are noted whether or not recording is active.
 */
#include "varnholt/platform/cache/QORRuzSessionRecordServices.h"

#include "varnholt/platform/object/NeverFreed.h"
#include "varnholt/platform/vault/QORHovURLConnection.h"

#include <utility>

namespace {

struct SessionRecord {
    std::deque<QORRuzSessionRecordServices::LogInfo> logInfos;
    std::deque<QORRuzBackgroundServices::DeltaRequest> deltaRequests;
    bool recordingActive = false;
    QORUnicodeString cacheSettings;
};

SessionRecord& Record()
{
    static auto* const record = varnholt::NeverFreed<SessionRecord>();  // a session may end during exit
    return *record;
}

// `Item` is deduced from the deque alone, which is why callers may pass a braced list. At 1000
// items the oldest goes first, so the 1001st call drops item 1 and keeps 2 to 1001.
template <class Item>
void Note(std::deque<Item>& items, Item item)
{
    constexpr std::size_t kMostItems = 1000;
    if (items.size() == kMostItems)
        items.pop_front();
    items.push_back(std::move(item));
}

}  // namespace

void QORRuzSessionRecordServices::AddLogInfos(const QORUnicodeString& category, const QORUnicodeString& event,
                                              std::vector<QORUnicodeString> texts)
{
    Note(Record().logInfos, {category, event, std::move(texts)});
}

// Gives the live deque and not a copy: later calls to `AddLogInfos` show through it, invalidate
// its iterators, and may remove the oldest element.
const std::deque<QORRuzSessionRecordServices::LogInfo>& QORRuzSessionRecordServices::GetLogInfos()
{
    return Record().logInfos;
}

HRESULT QORRuzBackgroundServices::ComputeDeltaAndStoreForCurrentTransaction(
    const QORHovURLConnection& oldConnection, const QORUnicodeString& oldStamp, const QORUnicodeString& oldLateType,
    const QORHovURLConnection& newConnection, const QORUnicodeString& newStamp, const QORUnicodeString& newLateType)
{
    // The addresses start unset and are filled in place below; stamps and late types are taken as
    // the caller gave them.
    DeltaRequest request{{{}, oldStamp, oldLateType}, {{}, newStamp, newLateType}};
    // A stream that is saved for the first time has no old address, and the request keeps it unset.
    static_cast<void>(oldConnection.GetUrl(request.from.url));
    static_cast<void>(newConnection.GetUrl(request.to.url));
    Note(Record().deltaRequests, std::move(request));
    // Recording is all that is done, so the result does not depend on whether either address was
    // found.
    return S_OK;
}

const std::deque<QORRuzBackgroundServices::DeltaRequest>& QORRuzBackgroundServices::GetDeltaRequests()
{
    return Record().deltaRequests;
}

bool QORRuzServicesForWep::IsSessionRecordingActive()
{
    return Record().recordingActive;
}

void QORRuzServicesForWep::SetSessionRecordingActive(bool active)
{
    Record().recordingActive = active;
}

QORUnicodeString QORRuzCacheServices::GetInitSettingsForPC()
{
    return Record().cacheSettings;
}

void QORRuzCacheServices::SetInitSettingsForPC(const QORUnicodeString& settings)
{
    Record().cacheSettings = settings;
}
