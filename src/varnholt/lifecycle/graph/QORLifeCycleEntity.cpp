/*
 * Implements what all entities of a lifecycle graph share: identity, cached requisite lists, their
 * spread into a table, and the trace text. Identity is the type plus the object pointer, unless a
 * subclass overrides it. ListCached asks the subclass for a list once and then finds it again in
 * the graph's storage; PushList builds on it to follow whole chains. DoRequest finally hands over
 * to the subclass's removal or unloading. Working buffers are borrowed from the graph and given
 * back.
 */
#include "varnholt/lifecycle/graph/QORLifeCycleEntity.h"

#include "varnholt/lifecycle/graph/QORLifeCycleEntityHT.h"
#include "varnholt/lifecycle/graph/QORLifeCycleGraph.h"
#include "varnholt/lifecycle/graph/QORLifeCycleTraceManager.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/errors/Assertions.h"

#include <cstdio>
#include <span>
#include <utility>
#include <vector>

namespace {

// These tables are indexed by enum value, so their entries must follow the order of the enums in
// the header: Authorized is 1 and gives "Y".
constexpr const char* kTypeNames[] = {"Document", "VirtualObject", "Clipboard", "ClipFormat",
                                      "Catalog",  "Starter",       "RepRef",    "Component"};
constexpr const char* kRequestNames[] = {"Remove", "Unload"};
constexpr const char* kStatusNames[] = {"?", "Y", "N"};
constexpr const char* kLockNames[] = {"NotEval",   "Forced",  "NoLock", "Catalog", "AddRef",  "Editor", "OpenSave",
                                      "Clipboard", "Starter", "Bag",    "VRIM",    "Unknown", "Unsaved"};

const char* NameOf(std::span<const char* const> names, auto value)
{
    // A negative value turns into a huge index here, so the one comparison below covers both ends.
    const auto index = static_cast<std::size_t>(value);
    QOR_ASSERT_TEXT(index < names.size(), "0");
    return names[index];
}

const char* Letter(bool value)
{
    return value ? "Y" : "N";
}

// Keeps 32 bits at most, so two objects can give the same number where pointers are wider. That
// suits a hash or a trace, not a test for identity.
unsigned LowBits(const void* pointer)
{
    QOR_ASSERT_TEXT(pointer, "ptr");
    return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(pointer));
}

}  // namespace

// Types are compared first because IsEqual may only be given an entity of the same type. `other`
// must itself be an entity, as the cast is unchecked.
int QORLifeCycleEntity::Cmp(const QORQuvSharable& other) const
{
    const auto& entity = static_cast<const QORLifeCycleEntity&>(other);
    if (GetType() != entity.GetType())
        return GetType() < entity.GetType() ? -1 : 1;
    return IsEqual(entity) ? 0 : QORQuvSharable::Cmp(other);
}

unsigned QORLifeCycleEntity::HashOfObject(const void* object)
{
    // The two lowest bits are zero for objects aligned to four bytes and would only crowd the
    // table: 0x1010 gives 0x404.
    return LowBits(object) >> 2;
}

// Must agree with IsEqual: a subclass that overrides one has to keep equal entities on equal
// hashes.
unsigned QORLifeCycleEntity::GetHashKey() const
{
    return HashOfObject(GetObjectPtr());
}

bool QORLifeCycleEntity::IsEqual(const QORLifeCycleEntity& other) const
{
    QOR_ASSERT_TEXT(GetObjectPtr() && other.GetObjectPtr(), "ptr1 && ptr2");
    return GetObjectPtr() == other.GetObjectPtr();
}

const QORComponentId& QORLifeCycleEntity::GetComponentId() const
{
    return QORComponentId_Null;
}

void QORLifeCycleEntity::SetGlobalStatus(RequestStatus status)
{
    QOR_ASSERT_TEXT(status == Authorized || status == NotAuthorized,
                    "iStatus == Authorized || iStatus == NotAuthorized");
    m_globalStatus = status;
}

QORLifeCycleEntity::RequestStatus QORLifeCycleEntity::Decide(RequestStatus status, LockInfo why)
{
    m_lockInfo = why;
    return m_localStatus = status;
}

// Removal lists use slots 0 and 1, unloading lists 2 and 3, with the prerequisites first in each
// pair. An empty list has size 0, which differs from kUnlisted, so it too is listed only once.
QORLifeCycleRequisites QORLifeCycleEntity::ListCached(Request request, RequisiteType type)
{
    const auto placeOf = [](Request of, RequisiteType as) {
        return (of == Request::Unload ? 2 : 0) + (as == Postrequisite ? 1 : 0);
    };
    if (const Place place = m_lists[placeOf(request, type)]; place.size != Place::kUnlisted)
        return m_graph.RequisitesAt(place.first, place.size);

    // The room is the graph's, kept from one list to the next, so that the many lists of a large computation ask for
    // it once. It is taken while it is filled, so that a list asked for meanwhile has a room of its own.
    QORLifeCycleListRoom list = std::exchange(m_graph.m_listRoom, {});
    list.clear();
    if (type == Prerequisite)
        ListPrerequisites(request, list);
    else
        ListPostrequisites(request, list);
    const std::size_t listed = list.size();
    Place& place = m_lists[placeOf(request, type)];
    place = Place{m_graph.KeepRequisites(list), static_cast<std::uint32_t>(listed)};

    // Slot 1 is filled on the way only if still unlisted. When the entity cannot tell, the slot
    // stays unlisted and a later call fills it.
    Place& postrequisites = m_lists[placeOf(Request::Remove, Postrequisite)];
    if (m_graph.m_listsPostrequisitesAlong && request == Request::Remove && type == Prerequisite
        && postrequisites.size == Place::kUnlisted) {
        list.clear();
        if (ListPostrequisitesAlong(list))
            postrequisites = Place{m_graph.KeepRequisites(list), static_cast<std::uint32_t>(list.size())};
    }
    // A nested call may have left a room of its own in the graph meanwhile; the larger of the two
    // is kept.
    if (list.capacity() > m_graph.m_listRoom.capacity())
        m_graph.m_listRoom = std::move(list);
    // Taken last, since keeping the second list can invalidate an earlier span. The place holds an
    // index, which stays good.
    return m_graph.RequisitesAt(place.first, place.size);
}

// The entity itself is not inserted unless a list leads back to it. With lists A: B, C and B: D, a
// transitive push from A inserts B, D, C.
void QORLifeCycleEntity::PushList(QORLifeCycleEntityHT& table, RequisiteType type, PropagationMode mode)
{
    // A stack of our own: chains can be far deeper than the call stack. Its room is the graph's, kept from one push to
    // the next, so that the many pushes of a large computation ask for it once.
    std::vector<QORLifeCycleEntity*> waiting = std::exchange(m_graph.m_pushStack, {});
    const auto wait = [&](QORLifeCycleEntity& entity) {
        const QORLifeCycleRequisites items = entity.ListCached(entity.m_request, type);
        // Pushed in reverse so that the first item is popped first. The items are copied at once,
        // before another listing can invalidate the span.
        waiting.insert(waiting.end(), items.rbegin(), items.rend());
    };

    for (wait(*this); !waiting.empty();) {
        QORLifeCycleEntity* const entity = waiting.back();
        waiting.pop_back();
        QOR_ASSERT(entity);
        // An entity that the table does not newly take is not expanded again, which ends the walk
        // on cycles and shared requisites.
        if (table.InsertEntity(entity) && mode == Transitive)
            wait(*entity);
    }
    if (waiting.capacity() > m_graph.m_pushStack.capacity())
        m_graph.m_pushStack = std::move(waiting);
}

void QORLifeCycleEntity::Purge()
{
    // Default places are unlisted, so no index into the graph's storage remains.
    m_lists = {};
}

// Does not look at the global status; the caller must have settled that the entity may go.
HRESULT QORLifeCycleEntity::DoRequest(std::uint16_t rank)
{
    const bool removes = m_request == Request::Remove;
    if (QORLifeCycleTraceManager* const trace = varnholt::ActiveLifeCycleTrace()) {
        // Traces are best effort.
        static_cast<void>(trace->AppendTrace(removes ? "##DoRemove## Rank[%d] %s\n" : "##DoUnload## Rank[%d] %s\n",
                                             rank, ToUnicodeString().ConvertToChar()));
    }
    return removes ? DoRemove() : DoUnload();
}

QORUnicodeString QORLifeCycleEntity::ToUnicodeString() const
{
    // The tag is the visit state as a number from 0 to 2. A removal that was granted reads
    // "Request[Remove]=[Y]".
    return "tag[" + QORUnicodeString::FromNumber(static_cast<int>(m_visit)) + "] Root[" + Letter(m_isRoot)
           + "] Request[" + ConvertToString(m_request) + "]=[" + ConvertToString(m_globalStatus) + "] Local["
           + ConvertToString(m_localStatus) + "] Lock[" + ConvertToString(m_lockInfo) + "] Null[" + Letter(IsNull())
           + "]";
}

QORUnicodeString QORLifeCycleEntity::ConvertToHexa(const void* pointer)
{
    // Exactly enough for the prefix, eight digits and the terminator, because LowBits gives no
    // more than 32 bits.
    char text[sizeof "0xFFFFFFFF"];
    std::snprintf(text, sizeof text, "0x%X", LowBits(pointer));
    return text;
}

const char* QORLifeCycleEntity::ConvertToString(LockInfo info)
{
    return NameOf(kLockNames, info);
}

const char* QORLifeCycleEntity::ConvertToString(Request request)
{
    return NameOf(kRequestNames, request);
}

const char* QORLifeCycleEntity::ConvertToString(RequestStatus status)
{
    return NameOf(kStatusNames, status);
}

const char* QORLifeCycleEntity::ConvertToString(Type type)
{
    return NameOf(kTypeNames, type);
}
