/*
 * Keeps the link objects of a document in two places, the alive ones with one per id and the
 * garbaged ones in a log that can hold several per id, and moves them between the two as their
 * state changes. Creation takes an id, then hands over to the link classes; a finished link comes
 * in through `Register`, which also enters it in its bundle. `Forget` and `ForgetValid` undo both
 * and give the ownership back to the caller. Garbaging and restoring move only the ownership, and
 * both prepare their memory before a link leaves its place. Bundles have ids of their own, counted
 * apart from those of the links.
 */
#include "varnholt/links/objects/QORTyxLinkFactory.h"

#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/links/objects/LinkReports.h"
#include "varnholt/links/objects/QORTyxBundle.h"
#include "varnholt/links/objects/QORTyxInvalidLink.h"
#include "varnholt/links/objects/QORTyxLinkImpl.h"
#include "varnholt/links/objects/QORTyxLinkSource.h"
#include "varnholt/links/services/QORTyxLinkProtectedServices.h"
#include "varnholt/links/universal/QORTyxUniversalLinkImpl.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/naming/link_table/QORSymbolProperty.h"
#include "varnholt/naming/table_streams/QORContainerTable.h"
#include "varnholt/relations/rules/QORTyxRelationRuleManager.h"
#include "varnholt/relations/tables/QORTyxComponentLinkTable.h"

#include <algorithm>
#include <limits>

using LifeCycleState = QORTyxLink::LifeCycleState;

namespace {

// A hash map iterates in no useful order, so pointers to its entries are sorted by key: ids 7, 2
// and 5 come out as 2, 5, 7. The pointers lead into the map itself, so an entry must not be erased
// while the result is in use.
template <class Map>
std::vector<const typename Map::value_type*> SortedById(const Map& map)
{
    std::vector<const typename Map::value_type*> entries;
    entries.reserve(map.size());
    for (const auto& entry : map)
        entries.push_back(&entry);
    std::ranges::sort(entries, {}, [](const auto* entry) { return entry->first; });
    return entries;
}

}  // namespace

// The owner is kept by reference and must outlive the factory.
QORTyxLinkFactory::QORTyxLinkFactory(QORDocumentProperty& owner)
    : m_owner(owner)
{
}

QORTyxLinkFactory::~QORTyxLinkFactory()
{
    // A dying link tells its source, which may remove others: each leaves the maps before it dies.
    m_bundles.clear();
    // Takes one link per turn and asks the map afresh, because the end of a link may take others
    // out and an iterator held across it could dangle. The link dies at the end of the turn, when
    // the map no longer holds it.
    while (!m_aliveTickets.empty()) {
        OwnedLink link = m_aliveTickets.TakeAny();
        LeaveBundle(*link);
    }
    // An id's log may be empty: the room made for a link that ran out of memory before it moved.
    while (!m_ticketsLog.empty()) {
        // `begin()` is taken anew on each turn for the same reason. `Forget` erases the log of an
        // id together with its last link, so a log of two links takes two turns, and the dropped
        // result is what deletes each link.
        const auto entry = m_ticketsLog.begin();
        if (entry->second.empty())
            m_ticketsLog.erase(entry);
        else
            Forget(*entry->second.back());
    }
}

QORTyxLinkFactory* QORTyxLinkFactory::GetFactoryOfDocument(QORDocument& document)
{
    QORDocumentProperty* const property = document.GetDocumentProperty(!document.IsUnderRemove());
    QORTyxLinkFactory* const factory = property ? property->GetLinkFactory(true) : nullptr;
    // Reported: the null is the answer.
    if (!factory)
        static_cast<void>(varnholt::ReportAssertion(property ? "pFactory" : "pDP"));
    return factory;
}

// Passes false at both steps, so that a mere lookup makes neither a property nor a factory. A
// document that lacks one gives null without a report, just like an unknown id.
QORTyxLinkInterface* QORTyxLinkFactory::GetLinkInDocument(unsigned id, QORDocument& document)
{
    QORDocumentProperty* const property = document.GetDocumentProperty(false);
    const QORTyxLinkFactory* const factory = property ? property->GetLinkFactory(false) : nullptr;
    return factory ? factory->Get(id) : nullptr;
}

// The link belongs to the document of the source, not to that of the target. The source must
// already have its pointing document, which is dereferenced here.
QORTyxLinkImpl* QORTyxLinkFactory::CreateTicketInPointingDocument(QORTyxUniversalLinkImpl& target,
                                                                  QORTyxLinkSource& source)
{
    QORTyxLinkFactory* const factory = GetFactoryOfDocument(*source.GetPointingDocument());
    return factory ? factory->CreateTicket(target, source) : nullptr;
}

QORDocument& QORTyxLinkFactory::GetDocument() const
{
    QOR_ASSERT_TEXT(m_owner.GetDocument(), "Doc");
    return *m_owner.GetDocument();
}

// The container must already have an id in the table: 0 is asserted against, not handed out as an
// answer.
unsigned QORTyxLinkFactory::GetContainerIdOf(QORIContainer& container) const
{
    QORContainerTable* const table = m_owner.GetContainerTable();
    QOR_ASSERT_TEXT(table, "CT");
    const unsigned id = table->GetContainerId(&container);
    QOR_ASSERT_TEXT(id != 0, "Cid != 0");
    return id;
}

QORTyxLinkInterface* QORTyxLinkFactory::Get(unsigned id) const
{
    return m_aliveTickets.Find(id);
}

QORTyxLinkIterator QORTyxLinkFactory::GetIterator(QORTyxLinkFilters::State state) const
{
    // The lambda holds a bare pointer to this factory and must not run once the factory is gone.
    return {state, [this](QORTyxLinkFilteringVisitor& visitor) { Visit(visitor); }};
}

// Within one id the garbaged links come in log order, the last garbaged at the end. A visitor must
// not garbage, restore or forget links on the way, since the loops walk the containers themselves.
void QORTyxLinkFactory::Visit(QORTyxLinkFilteringVisitor& visitor) const
{
    for (QORTyxLinkInterface* const alive : m_aliveTickets.InIdOrder()) {
        QORTyxLinkInterface& link = *alive;
        if (link.GetLifeCycleState() != LifeCycleState::Valid) {
            QORTyxLinkError::QORTyxBrokenContratPanic(
                QORTyxLinkError::Internal,
                "LINK FACTORY CORRUPTED IN MEMORY - Garbaged ticket classified as alive ! (Dump : Link)",
                "pLinkI->GetLifeCycleState() == QORTyxLink::Valid", link);
        }
        visitor.Visit(&link);
    }
    for (const auto* entry : SortedById(m_ticketsLog)) {
        for (const OwnedLink& link : entry->second) {
            // State and place change in separate steps. After `OnTicketRestored` has displaced a
            // link, that link is in the log but still valid until the caller garbages it, so a
            // visit between the two would panic here.
            if (link->GetLifeCycleState() != LifeCycleState::Garbaged) {
                QORTyxLinkError::QORTyxBrokenContratPanic(
                    QORTyxLinkError::Internal,
                    "LINK FACTORY CORRUPTED IN MEMORY - alive ticket classified as garbaged ! (Dump : Link))",
                    "pLinkI->GetLifeCycleState() == QORTyxLink::Garbaged", *link);
            }
            visitor.Visit(link.get());
        }
    }
}

// Gives 1, then 2, and so on. The counter stops at the largest unsigned value without giving it,
// since one more step would wrap to 0 and then repeat ids in use.
unsigned QORTyxLinkFactory::TakeNextId()
{
    return m_nextId == std::numeric_limits<unsigned>::max() ? 0 : m_nextId++;
}

QORTyxLinkImpl* QORTyxLinkFactory::CreateTicket(QORTyxUniversalLinkImpl& target, QORTyxLinkSource& source)
{
    return CreateTicket(target, source, QORTyxSynchroStamp::Unsynchronized());
}

QORTyxLinkImpl* QORTyxLinkFactory::CreateTicket(QORTyxUniversalLinkImpl& target, QORTyxLinkSource& source,
                                                const QORTyxSynchroStamp& stamp)
{
    target.UnlockResolution();
    // The id is spent even when the link is then refused, so the ids of a document can have gaps.
    const unsigned id = TakeNextId();
    return id ? QORTyxLinkImpl::CreateNew(id, *this, target, source, stamp) : nullptr;
}

QORTyxLinkInterface* QORTyxLinkFactory::CloneInvalidLink(const QORTyxLinkInterface& link, QORTyxLinkSource& source,
                                                         bool garbaged)
{
    if (source.GetPointingDocument() != &GetDocument())
        return nullptr;  // its index means nothing there
    // A garbaged copy can share the id of its original, as the log holds several links per id. A
    // valid copy needs a new one, because only one alive link may have an id: a copy of link 12
    // stays 12 when garbaged, and otherwise takes the next free number.
    const unsigned id = garbaged ? link.GetId() : TakeNextId();
    return id ? link.CloneBySolver(id, source, garbaged) : nullptr;
}

QORTyxLinkInterface* QORTyxLinkFactory::CreateTicketFromIndex(QORTyxLinkSource& source, unsigned index,
                                                              const _SEQUENCE_octet& name)
{
    int newIndex = 0;
    const HRESULT result = m_owner.GetIndex(static_cast<int>(index), source.GetPrivateLinkMetaData(), newIndex);
    if (result == S_FALSE) {  // the source's meta data have a symbol of their own: the caller's count moves there
        QORSymbolProperty* const newSymbol = m_owner.GetSymbolFromIndex(newIndex);
        // `index` must still be the caller's here; it is overwritten with the new one further
        // down.
        QORSymbolProperty* const oldSymbol = m_owner.GetSymbolFromIndex(static_cast<int>(index));
        QOR_ASSERT_TEXT(newSymbol, "NewSymbol");
        QOR_ASSERT_TEXT(oldSymbol, "OldSymbol");
        // The count moves whole: the old symbol keeps it when the new one does not take it.
        if (SUCCEEDED(newSymbol->SetRefForLink(QORLinkRefMode::Persistent, source.GetSymbolRefFlag(), 1)))
            static_cast<void>(oldSymbol->SetRefForLink(QORLinkRefMode::Persistent, false, -1));  // one the file gave
    }
    // S_FALSE counts as success, so a source with a symbol of its own comes through here too.
    // After a failure `index` keeps the caller's value, and that is what the invalid link below
    // records.
    if (SUCCEEDED(result)) {
        index = static_cast<unsigned>(newIndex);
        const QORTyxUniversalLinkImpl::Ref target = QORTyxUniversalLinkImpl::CreateStoredUniversalLink(index, name, {});
        target->DeferBinding();
        // A target that is not valid for this factory is dropped before an id is taken. When
        // `CreateTicket` refuses instead, its id is lost and the invalid link gets another.
        if (QORTyxLinkImpl* link = target->IsValidFor(*this) ? CreateTicket(*target, source) : nullptr)
            return link;
    }
    const unsigned id = TakeNextId();
    return id ? QORTyxInvalidLink::Create(id, *this, index, name, QORTyxSynchroStamp::Unsynchronized(), &source,
                                          QORTyxVOLegacy::VO_None, LCS::NewInvalidLink)
              : nullptr;
}

// The new link takes the same id, so the invalid one has to leave the factory first. `former`
// keeps it in existence meanwhile: on success it is deleted on return and the caller's reference
// dangles, on failure it goes back in.
HRESULT QORTyxLinkFactory::CreateTicketForInvalidLink(QORTyxInvalidLink& invalidLink, QORTyxUniversalLinkImpl& target)
{
    // Holds the source by a reference of its own, because the invalid link lets go of it below
    // while both outcomes still need it.
    const QORRef<QORTyxLinkSource> pSource(invalidLink.GetSource());
    QOR_ASSERT(pSource);
    OwnedLink former = Forget(invalidLink);
    invalidLink.ForgetSource();
    if (QORTyxLinkImpl::CreateNew(former->GetId(), *this, target, *pSource, former->GetSynchroStamp()))
        return S_OK;

    // The state decides where the link returns: a garbaged one to the log, any other to the alive
    // links.
    const LCS context =
        former->GetLifeCycleState() == LifeCycleState::Garbaged ? LCS::GarbagedCopy : LCS::NewInvalidLink;
    Register(std::move(former), context);
    // Ties the link to its source again, undoing `ForgetSource`. The reference is still good
    // although `former` is now empty, since the factory owns the link once more.
    invalidLink.SetPointingBehavior(*pSource, true, false);
    return E_FAIL;
}

QORTyxLinkInterface* QORTyxLinkFactory::CreateTicketForRestoredLink(QORTyxComponentLinkTable& table,
                                                                    unsigned relationId)
{
    const QORTyxUniversalLinkImpl::Ref target = QORTyxUniversalLinkImpl::CreateStoredUniversalLink(0, {}, {});
    // The relation id is what ties this target to its relation; no stored index or name is at
    // hand.
    target->SetRegistrationValue(relationId);
    if (QORTyxRelationRuleManager(table.ComponentId()).GetFourthTypeFlag())
        target->SetVOLegacy(QORTyxVOLegacy::Unspecified);
    const unsigned id = TakeNextId();
    if (!id)
        return nullptr;  // a file may have used up the ids
    return QORTyxLinkImpl::CreateRead(id, *this, *target, &table, *QORMakeRef<QORTyxLinkVirtualSource>(),
                                      QORTyxSynchroStamp::OfRestoredLink(), nullptr);
}

// Tells an id that was given from one that was not, whether or not its bundle still exists. With
// three bundles made and the second removed, 2 passes, while 0 and 4 are reported.
bool QORTyxLinkFactory::CheckBundleId(unsigned id) const
{
    if (id > 0 && id <= m_bundlePositions)
        return true;
    QORTyxLinkError::QORTyxBrokenContratMustFix(QORTyxLinkError::Usage, "Trying to access a non existing bundle",
                                                "iId > 0 && iId <= QORULONG32(_Bundles.Size())");
    return false;
}

QORTyxBundle* QORTyxLinkFactory::FindBundle(unsigned id) const
{
    const auto found = m_bundles.find(id);
    return found == m_bundles.end() ? nullptr : found->second.get();
}

// Looks first and checks the id only on a miss, so that exactly one of the two reports is made:
// one for an id that was not given, the other for a removed bundle.
QORTyxBundle* QORTyxLinkFactory::GetBundle(unsigned id) const
{
    QORTyxBundle* const bundle = FindBundle(id);
    if (!bundle && CheckBundleId(id))
        QORTyxLinkError::QORTyxBrokenContratMustFix(QORTyxLinkError::Usage, "Trying to access to a removed bundle",
                                                    "pBundleFound");
    return bundle;
}

QORTyxBundle* QORTyxLinkFactory::CreateBundle()
{
    if (m_bundlePositions == std::numeric_limits<unsigned>::max())
        return nullptr;
    // Removing a bundle does not lower this count, so an old id cannot come to mean a newer
    // bundle.
    const unsigned id = ++m_bundlePositions;
    // The right side of an assignment is evaluated first, so if the bundle cannot be made, no
    // empty entry is left in the map; only the id is spent.
    return (m_bundles[id] = std::make_unique<QORTyxBundle>(id)).get();
}

void QORTyxLinkFactory::RemoveBundle(unsigned id)
{
    if (CheckBundleId(id))
        m_bundles.erase(id);
}

QORTyxContextualLink* QORTyxLinkFactory::CreateContextualLink(QORTyxLinkInterface& consumer,
                                                              QORTyxLinkInterface& context, QORTyxLinkInterface& input,
                                                              QORTyxContextualLink::CreationContext creationContext)
{
    // The vector holds pointers, so this reference stays good when the vector grows. The factory
    // owns the contextual link before the table of its context hears of it.
    QORTyxContextualLink& link =
        *m_contextualLinks.emplace_back(std::make_unique<QORTyxContextualLink>(consumer, context, input));
    if (QORTyxComponentLinkTable* const table = context.GetLinkTable())
        table->OnContextualLinkCreated(link, creationContext);
    return &link;
}

void QORTyxLinkFactory::Register(OwnedLink link, LCS context)
{
    QOR_ASSERT_TEXT(context != LCS::ReroutedLink, "LCS!=ReroutedLink");
    if (QORTyxBundle* bundle = link->GetBundle())
        bundle->Register(*link);

    // Read before the link is moved from.
    const unsigned id = link->GetId();
    if (context == LCS::GarbagedCopy) {
        m_ticketsLog[id].push_back(std::move(link));
        return;
    }
    // A second record of one id is refused by the reader before its link is made, so an unstreamed link meets no
    // alive one either; taking the place of one would delete a link that its source still holds.
    const bool inserted = m_aliveTickets.Insert(id, link);
    QOR_ASSERT_TEXT(inserted, "!_aliveTickets.Locate(id)");
}

// The id alone is not enough, since a garbaged copy shares it with the alive link. Asked for copy
// 12 while another 12 is alive, this gives nothing and leaves the alive one in place.
QORTyxLinkFactory::OwnedLink QORTyxLinkFactory::TakeFromAlive(QORTyxLinkInterface& link)
{
    const unsigned id = link.GetId();
    return m_aliveTickets.Find(id) == &link ? m_aliveTickets.Take(id) : nullptr;
}

QORTyxLinkFactory::OwnedLink QORTyxLinkFactory::TakeFromLog(QORTyxLinkInterface& link)
{
    const auto entry = m_ticketsLog.find(link.GetId());
    if (entry == m_ticketsLog.end())
        return nullptr;
    std::vector<OwnedLink>& links = entry->second;
    // Searches from the end, where the last garbaged links are; the destructor, which forgets the
    // last one each time, hits at once.
    const auto found =
        std::find_if(links.rbegin(), links.rend(), [&](const OwnedLink& held) { return held.get() == &link; });
    if (found == links.rend())
        return nullptr;

    // Moved out first, so that the erasure below destroys an empty pointer and not the link.
    OwnedLink taken = std::move(*found);
    // The base of a reverse iterator is one element further on. In [a, b, c] with b found,
    // `found.base()` is at c, and the base of the next one is at b, the element to erase.
    links.erase(std::next(found).base());
    if (links.empty())
        m_ticketsLog.erase(entry);
    return taken;
}

std::vector<QORTyxLinkFactory::OwnedLink>& QORTyxLinkFactory::RoomInLog(unsigned id)
{
    const auto [entry, made] = m_ticketsLog.try_emplace(id);
    try {
        // A failing `reserve` leaves the vector untouched, so only an entry made by this very call
        // has to be undone.
        entry->second.reserve(entry->second.size() + 1);
    } catch (...) {
        if (made)
            m_ticketsLog.erase(entry);
        throw;
    }
    return entry->second;
}

// For an id without a log this leaves an empty one, which `Visit` passes over.
void QORTyxLinkFactory::MakeRoomToMove(const QORTyxLinkInterface& link)
{
    static_cast<void>(RoomInLog(link.GetId()));  // only the room is wanted here: the move fills it later
}

// Handles a link that is alive and one that is in the log already. The address decides, not the
// id, because another link may be the alive one of the same id.
void QORTyxLinkFactory::OnTicketGarbaged(QORTyxLinkInterface& link)
{
    const unsigned id = link.GetId();
    if (Get(id) != &link) {
        // Garbaged again: it goes to the end of its id's log, which takes no memory.
        const auto entry = m_ticketsLog.find(id);
        QOR_ASSERT_TEXT(entry != m_ticketsLog.end(), "_ticketsLog.Locate(id)");
        if (entry == m_ticketsLog.end())
            return;
        std::vector<OwnedLink>& links = entry->second;
        const auto found = std::ranges::find(links, &link, &OwnedLink::get);
        QOR_ASSERT_TEXT(found != links.end(), "_ticketsLog[id].Locate(&iLink)");
        // With [a, b, c], garbaging a again gives [b, c, a].
        if (found != links.end())
            std::rotate(found, std::next(found), links.end());
        return;
    }
    // The room in the log is made before the link leaves the alive ones: should memory run out, it stays there,
    // still held by its factory while its source holds it.
    std::vector<OwnedLink>& links = RoomInLog(id);
    // Cannot reallocate, thanks to the reserved room. A failure at this point would delete the
    // link, which has already left the alive ones.
    links.push_back(TakeFromAlive(link));
}

void QORTyxLinkFactory::OnTicketRestored(QORTyxLinkInterface& link)
{
    const unsigned id = link.GetId();
    const auto entry = m_ticketsLog.find(id);
    QOR_ASSERT_TEXT(entry != m_ticketsLog.end(), "_ticketsLog[id].Remove(&iLink)");
    if (entry == m_ticketsLog.end())
        return;
    std::vector<OwnedLink>& links = entry->second;
    const auto found = std::ranges::find(links, &link, &OwnedLink::get);
    QOR_ASSERT_TEXT(found != links.end(), "_ticketsLog[id].Remove(&iLink)");
    if (found == links.end())
        return;
    // The link changes places with the one that it displaces, which needs no memory; one that displaces none is
    // inserted, and should memory run out for it, it stays in the log. The id keeps its log, even empty, so that
    // garbaging the link again needs no memory either.
    m_aliveTickets.Exchange(id, *found);
    // The slot now holds whatever was alive before. With A alive and a log of [B, C], restoring B
    // puts A in its slot and the rotation gives [C, A]. With nothing alive the slot is empty and
    // goes, leaving [C].
    if (*found)
        std::rotate(found, std::next(found), links.end());  // the displaced one is the last garbaged
    else
        links.erase(found);
}

void QORTyxLinkFactory::LeaveBundle(QORTyxLinkInterface& link)
{
    if (QORTyxBundle* bundle = link.GetBundle()) {
        bundle->RemoveEntry(link);
        link.OnLeftBundle();
    }
}

// Finds the link in either place. Whoever drops the result deletes the link.
std::unique_ptr<QORTyxLinkInterface> QORTyxLinkFactory::Forget(QORTyxLinkInterface& link)
{
    LeaveBundle(link);
    OwnedLink owned = TakeFromAlive(link);
    if (!owned)
        owned = TakeFromLog(link);
    QOR_ASSERT_TEXT(owned, "_ticketsLog.Locate(id) && _ticketsLog[id].Locate(&Impl)");
    return owned;
}

// The id and the bundle come from the caller, so the link is not asked for them, and the log is
// not searched. A garbaged link must go through `Forget`: its id would take out the alive link
// here.
std::unique_ptr<QORTyxLinkInterface> QORTyxLinkFactory::ForgetValid(QORTyxLinkInterface& link, unsigned id,
                                                                    QORTyxBundle* bundle)
{
    if (bundle) {
        bundle->RemoveEntry(link);
        link.OnLeftBundle();
    }
    OwnedLink owned = m_aliveTickets.Take(id);
    QOR_ASSERT_TEXT(owned.get() == &link, "pLink->GetId() == iLinkId");
    return owned;
}

void QORTyxLinkFactory::EndLinksWithTheirSources()
{
    const QORSession* const session = QORSession::GetPtrSession();
    // A test that fails leaves the flag unset, so the question can be put again later, for example
    // once no other document points here.
    if (m_linksEndWithSources || !session || !session->IsEndingAllDocuments())
        return;
    const QORDocument* const document = m_owner.GetDocument();
    if (!document || !document->IsUnderRemove() || m_owner.IsPointedAt())
        return;
    // Set before the symbols are gone through, so the new rule already holds for a link let go of
    // during the loop, and a further call returns at the first test.
    m_linksEndWithSources = true;
    // The retrieve-all register fails only while it is switched off, and keeps no link then.
    for (QORSymbolProperty* symbol : m_owner.GetSymbols())
        static_cast<void>(QORTyxLinkProtectedServices::RemoveForOldRetrieveAll(symbol));
}
