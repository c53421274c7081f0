#include "varnholt/document/session/ParkedDocuments.h"

#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORDocumentPrivateData.h"
#include "varnholt/document/session/QORDocumentsInSession.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/object/NeverFreed.h"
#include "varnholt/platform/system/SoftwareLevel.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr int kTakenAtAttach = 4;
constexpr int kGivenBackAtParking = 2;
constexpr int kGivenBackAtPurge = 3;

struct Retention {
    std::size_t threshold;
    std::size_t kept;
};

constexpr Retention kProductionRetention{.threshold = 1000, .kept = 500};
constexpr Retention kDevelopmentRetention{.threshold = 2, .kept = 1};
constexpr Retention kNoRetention{.threshold = 0, .kept = 0};

/// The parked documents, the oldest first, in blocks of a fixed size that stay where they are, so that parking never
/// copies the list. A block is a large request for the allocator, which then first gathers every small block freed
/// since its last one, by then mostly out of the cache; the end of a session, which frees a great many, makes room for
/// all its documents in one request before it frees anything.
class ParkedList {
public:
    void push_back(QORDocument* document)
    {
        if (m_count == m_blocks.size() * kBlock)
            AddBlocks(1);
        m_blocks[m_count / kBlock][m_count % kBlock] = document;
        ++m_count;
    }

    void reserve(std::size_t more)
    {
        if (const std::size_t blocks = (m_count + more + kBlock - 1) / kBlock; blocks > m_blocks.size())
            AddBlocks(blocks - m_blocks.size());
    }

    QORDocument*& operator[](std::size_t index) const { return m_blocks[index / kBlock][index % kBlock]; }
    std::size_t size() const { return m_count; }
    /// Keeps the first `count` and the room of the others.
    void Shorten(std::size_t count) { m_count = std::min(count, m_count); }

private:
    static constexpr std::size_t kBlock = 128;

    /// Consecutive blocks of one allocation.
    void AddBlocks(std::size_t count)
    {
        m_storage.push_back(std::make_unique_for_overwrite<QORDocument*[]>(count * kBlock));
        for (std::size_t i = 0; i < count; ++i)
            m_blocks.push_back(m_storage.back().get() + i * kBlock);
    }

    std::vector<std::unique_ptr<QORDocument*[]>> m_storage;
    std::vector<QORDocument**> m_blocks;
    std::size_t m_count = 0;
};

ParkedList& Parked()
{
    static auto* const parked = varnholt::NeverFreed<ParkedList>();  // a session may be deleted while the process exits
    return *parked;
}

void QORSessionReleaseRemovedDocument(QORDocument& document)
{
    // Only the warning below needs the name, which must be read while the document lives.
    const std::string name = QORDevelopmentStage() ? document.storageName() : std::string();
    if (QORDocumentPrivateData* data = document.GetPrivateData(); data && document.IsNull())
        data->Abandon();

    for (int left = kGivenBackAtPurge - 1; left >= 0; --left) {
        if (document.Release() != 0)
            continue;
        if (left > 0 && QORDevelopmentStage()) {
            logerr('E', "QORDocument") << "OverRelease detected on QORDocument \"" << name
                                       << "\", this will lead to crashes";
        }
        return;
    }
}

/// Makes the first `count` of the list the parked documents again, before those parked meanwhile, in its room, which
/// the documents of the session count on. With none to park and none in the session, the room goes with the list.
void ParkAgain(ParkedList& staying, std::size_t count)
{
    const QORDocumentsInSession* const inSession = ListDocuments2();
    if (count == 0 && (!inSession || inSession->Size() == 0))
        return;
    staying.Shorten(count);
    const ParkedList meanwhile = std::exchange(Parked(), std::move(staying));
    for (std::size_t i = 0; i < meanwhile.size(); ++i)
        Parked().push_back(meanwhile[i]);
}

}  // namespace

void varnholt::TakeSessionReferences(QORDocument& document)
{
    for (int i = 0; i < kTakenAtAttach; ++i)
        document.AddRef();
}

void varnholt::ParkDocument(QORDocument& document)
{
    Parked().push_back(&document);
    for (int i = 0; i < kGivenBackAtParking; ++i)
        document.Release();
}

void varnholt::ReserveParking(std::size_t count)
{
    Parked().reserve(count);
}

void QORSessionPurgeRemovedDocuments(bool all)
{
    const Retention retention = all                     ? kNoRetention
                                : QORDevelopmentStage() ? kDevelopmentRetention
                                                        : kProductionRetention;
    if (Parked().size() < retention.threshold)
        return;

    ListDocuments();  // drops the parked documents from the session's list while they can still be looked at
    // Those that stay move to the front of the list, in place, and ask nothing of the allocator; a release that runs
    // out of memory leaves its document and every one after it parked.
    ParkedList candidates = std::exchange(Parked(), {});
    const std::size_t count = candidates.size();
    std::size_t staying = 0;
    std::size_t next = 0;
    try {
        for (; next < count; ++next) {
            QORDocument* const document = candidates[next];
            if (next + retention.kept < count && document != QORSession::GetCurrentDoc())
                QORSessionReleaseRemovedDocument(*document);
            else
                candidates[staying++] = document;
        }
    } catch (...) {
        for (; next < count; ++next)
            candidates[staying++] = candidates[next];
        ParkAgain(candidates, staying);
        throw;
    }
    ParkAgain(candidates, staying);
}
