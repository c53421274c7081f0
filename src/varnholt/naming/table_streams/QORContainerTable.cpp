/*
 * Numbers the containers of a document and carries those numbers across save and load. A load only
 * stores the UUIDs under their ids; the first call of GetContainerId seeks the containers behind
 * them and replaces the UUIDs by live references. Until then a save writes the stored UUIDs back
 * as they are, and afterwards it takes them afresh from the containers still alive. The mode tells
 * which maps hold the entries, so the two must change together.
 */
#include "varnholt/naming/table_streams/QORContainerTable.h"

#include "varnholt/base/reporting/QORTyxLinkError.h"
#include "varnholt/document/containers/QORIContainer.h"
#include "varnholt/naming/locating/QORBindParameters.h"
#include "varnholt/naming/locating/QORLocatorDescriber.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"

#include <algorithm>
#include <utility>

namespace {

using Uuids = std::map<unsigned, _SEQUENCE_octet>;

/// Far more containers than any document ever had: a higher id is damage.
constexpr unsigned kHighestId = 1 << 20;

[[nodiscard]] HRESULT WriteSection(QORTyxStreamHelper& stream, const Uuids& uuids)
{
    stream.WriteSize(uuids.size());
    for (const auto& [id, uuid] : uuids)
        stream.WriteUInt(id).WriteSequence(uuid);
    return stream.GetResult();
}

void ReportLostContainer(const char* expected)
{
    QORTyxLinkError::QORTyxBrokenContratLow(QORTyxLinkError::Internal, "This container should have been destroyed",
                                            expected);
}

}  // namespace

unsigned QORContainerTable::GetContainerId(QORIContainer* container)
{
    QOR_ASSERT_TEXT(container, "CO");  // the caller's contract
    // The first request ends mode Marshall, or starts a session in a table never read. The mode is
    // already Session while the containers are sought, so the search runs once.
    if (std::exchange(m_mode, Mode::Session) == Mode::Marshall)
        FinaliseUnMarshalling();

    QORBaseUnknown* implementation = container->GetImpl();
    if (!m_ids.contains(implementation))
        Enter(++m_lastId, implementation);
    return m_ids.at(implementation);
}

void QORContainerTable::Enter(unsigned id, QORBaseUnknown* container)
{
    m_containers.emplace(id, container);
    m_ids.emplace(container, id);
}

void QORContainerTable::FinaliseUnMarshalling()
{
    QORLocatorDescriber* locator = QORLocatorManager::GetZYREXLocatorDescriber();
    QORIBindParameters* inSession = QORBindParameters::GetInSessionBindParameters();
    QOR_ASSERT_TEXT(inSession, "BP");

    // Each id that was not written is a container lost since the save; the cap on ids read bounds the reports.
    unsigned previousId = 0;
    for (const auto& [id, uuid] : std::exchange(m_sequences, {})) {
        // With ids 1 and 4 read, 2 and 3 are reported as lost.
        while (++previousId < id)
            ReportLostContainer("seq");
        QORRef<QORBaseUnknown> container;
        if (SUCCEEDED(locator->Seek(uuid, {}, &m_document, inSession, "QORBaseUnknown", &container.Out())) && container)
            Enter(id, container->GetImpl());
        else
            ReportLostContainer("(SUCCEEDED(hr) && CBU)");
    }
}

HRESULT QORContainerTable::Marshalling(QORTyxStreamHelper& stream)
{
    QOR_ASSERT_TEXT(m_mode != Mode::None, "0");
    return m_mode == Mode::Session ? MarshallingFromSession(stream) : WriteSection(stream, m_sequences);
}

HRESULT QORContainerTable::MarshallingFromSession(QORTyxStreamHelper& stream)
{
    // The keys of m_ids are bare pointers that the references in m_containers keep alive. Purged
    // in the other order, this test could reach a destroyed object.
    std::erase_if(m_ids, [](const auto& entry) { return entry.first->IsNull(); });
    std::erase_if(m_containers, [](const auto& entry) { return entry.second->IsNull(); });

    Uuids uuids;
    for (const auto& [id, container] : m_containers) {
        const QORSymbolicLink* link = QORSymbolicLink::create(container.Get());
        QOR_ASSERT_TEXT(link, "CSL");
        uuids.emplace(id, link->GetUUID());
    }
    return WriteSection(stream, uuids);
}

HRESULT QORContainerTable::UnMarshalling(unsigned count, QORTyxStreamHelper& stream)
{
    QOR_ASSERT_TEXT(m_mode == Mode::None, "_Mode == None");
    Uuids uuids;
    unsigned lastId = 0;
    for (unsigned i = 0; i < count; ++i) {
        std::uint32_t id = 0;
        _SEQUENCE_octet uuid;
        QOR_RETURN_IF_FAILED(stream.ReadUInt(id).ReadSequence(uuid).GetResult());
        // Makes the ids ascend from 1 whatever the stream holds: 3, 3, 2 become 3, 4, 5. With the
        // cap checked in each round, the addition cannot overflow.
        lastId = std::max(id, lastId + 1);
        if (lastId > kHighestId)
            return E_FAIL;
        uuids.emplace(lastId, std::move(uuid));
    }

    // No member changes before this point, so an early return leaves the mode at None.
    m_sequences = std::move(uuids);
    m_lastId = lastId;
    m_mode = Mode::Marshall;
    return S_OK;
}
