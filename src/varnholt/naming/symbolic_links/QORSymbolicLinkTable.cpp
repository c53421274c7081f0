#include "varnholt/naming/symbolic_links/QORSymbolicLinkTable.h"

#include "varnholt/base/reporting/LinkContracts.h"
#include "varnholt/naming/names/QORRnParser.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/object/ScopeExit.h"

#include <utility>
#include <vector>

/// One operation on the table. It is false when the operation may not run: only a lookup may start inside another
/// operation, and only inside a visit or an update.
class QORSymbolicLinkTable::Transaction {
public:
    // In line: every operation on the table makes one.
    [[gnu::always_inline]] Transaction(QORSymbolicLinkTable& table, Kind kind)
        : m_table(table)
        , m_interrupted(table.m_transaction)
    {
        const bool callsBack = m_interrupted == Kind::T_Visit || m_interrupted == Kind::T_Update;
        QOR_LINK_DEV_REQUIRE(m_interrupted == Kind::T_None || callsBack, Usage, "FALSE",
                             "SymbolicLinkTable Reentrance on Remove", {});
        m_isStarted = m_interrupted == Kind::T_None || (callsBack && kind == Kind::T_Locate);
        if (!m_isStarted)
            return;
        m_table.m_transaction = kind;
        CheckCoherence();
    }

    [[gnu::always_inline]] ~Transaction()
    {
        if (!m_isStarted)
            return;
        CheckCoherence();
        m_table.m_transaction = m_interrupted;
    }

    explicit operator bool() const { return m_isStarted; }

private:
    void CheckCoherence() const
    {
        QOR_LINK_COHERENCE_REQUIRE(m_table.CheckCoherence(), Internal, "CheckCoherence()",
                                   "SymbolicLinkTable Inconsistency", {});
    }

    QORSymbolicLinkTable& m_table;
    Kind m_interrupted;
    bool m_isStarted;
};

template <class Lookup>
QORSymbolicLink* QORSymbolicLinkTable::LookUp(Lookup lookup)
{
    const Transaction transaction(*this, Kind::T_Locate);
    return transaction ? lookup() : nullptr;
}

template <class Removal>
HRESULT QORSymbolicLinkTable::TakeOut(Kind kind, QORLinkFunction function, Removal removal)
{
    // The list of the links taken out keeps its room from one removal to the next: a session that ends removes the
    // links of each document in turn. A removal that a link function starts meanwhile makes a list of its own. The
    // removal lists the links that leave the table by name, which then take them out of the table by object.
    std::vector<QORSymbolicLink*> taken = std::exchange(m_spareTaken, {});
    if (const Transaction transaction(*this, kind); transaction) {
        removal(taken);
        m_byObject.RemoveEach(taken);
    } else {
        KeepRoom(std::move(taken));
        return E_FAIL;
    }
    for (QORSymbolicLink* link : taken) {
        if (function)
            function(link);
    }
    KeepRoom(std::move(taken));
    return S_OK;
}

void QORSymbolicLinkTable::KeepRoom(std::vector<QORSymbolicLink*>&& taken)
{
    // The room of a removal of many links, as that of the whole table, goes back.
    if (taken.capacity() > kSpareRoom || taken.capacity() <= m_spareTaken.capacity())
        return;
    taken.clear();
    m_spareTaken = std::move(taken);
}

QORSymbolicLinkTable::~QORSymbolicLinkTable()
{
    RemoveAll();
}

void QORSymbolicLinkTable::RemoveAll()
{
    // The listeners that hear of a removal may make links again. Links that the table holds by object and not by name,
    // which only a fault could leave, go once none is left by name: each round takes out at least one link.
    const auto removal = [&](std::vector<QORSymbolicLink*>& taken) {
        m_byName.RemoveAll(taken);
        if (taken.empty())
            m_byObject.ListAll(taken);
    };
    while (m_byObject.Size() > 0 && SUCCEEDED(TakeOut(Kind::T_Remove, QORSymbolicLink::InternalRemove, removal))) {}
}

bool QORSymbolicLinkTable::CheckCoherence() const
{
    int count = 0;
    m_byName.VisitAll([&](QORSymbolicLink&) { ++count; });
    return count == m_byObject.Size();
}

bool QORSymbolicLinkTable::Holds(QORSymbolicLink& link) const
{
    return m_byObject.LocateImplementation(link.GetPointedObject().Get()) == &link;
}

[[gnu::always_inline]] inline HRESULT QORSymbolicLinkTable::File(QORSymbolicLink*& link)
{
    const Transaction transaction(*this, Kind::T_Insert);
    if (!transaction)
        return E_FAIL;
    // Filed by object first, since that may fail, and taken out again unless the link is filed by name too.
    QORSymbolicLink& filing = *link;
    const QORBaseUnknown* const pointed = filing.GetPointedObject().Get();
    QOR_ASSERT_TEXT(pointed, "Pted");
    m_byObject.Insert(*pointed, filing);
    varnholt::ScopeExit unfile([&] { m_byObject.Remove(filing); });
    const HRESULT result = m_byName.Insert(link);
    if (result == S_OK)
        unfile.Dismiss();
    return result;
}

HRESULT QORSymbolicLinkTable::Insert(QORSymbolicLink& link)
{
    QORSymbolicLink* holder = &link;
    if (const HRESULT result = File(holder); result != S_FALSE)
        return result;

    QOR_LINK_REQUIRE(holder != &link, Internal, "Lnk!=&iLnk", " SymbolicLink Remove on Null element ", link);
    holder->remove(1);
    holder = &link;
    const HRESULT result = File(holder);
    QOR_LINK_REQUIRE(result != S_FALSE, Internal, "rc==S_OK", "Insert of new SymbolicLink failed", link);
    return result;
}

QORSymbolicLink* QORSymbolicLinkTable::CheckSymbol(QORSymbolicLink* link)
{
    if (!link || !link->IsNull())
        return link;
    link->remove(1);
    return nullptr;
}

QORSymbolicLink* QORSymbolicLinkTable::Locate(_SHAREDSEQUENCE_octet uuid, _SHAREDSEQUENCE_octet hint)
{
    return CheckSymbol(LookUp([&] { return m_byName.Locate(uuid, hint); }));
}

QORSymbolicLink* QORSymbolicLinkTable::Locate(_SHAREDSEQUENCE_octet uuid, QORDocumentIdInterfaces& document)
{
    return CheckSymbol(LookUp([&] { return m_byName.Locate(uuid, document); }));
}

QORSymbolicLink* QORSymbolicLinkTable::Locate(QORBaseUnknown* object)
{
    return LocateImplementation(QORImplOf(object));
}

QORSymbolicLink* QORSymbolicLinkTable::LocateImplementationInOperation(const QORBaseUnknown* implementation)
{
    return LookUp([&] { return m_byObject.LocateImplementation(implementation); });
}

QORSymbolicLink* QORSymbolicLinkTable::LocateNamingContextInOperation(const QORBaseUnknown* implementation)
{
    return LookUp([&] { return m_byObject.LocateKeeping(implementation); });
}

QORSymbolicLink* QORSymbolicLinkTable::GetSymbolFromContext(QORSymbolicLink& father, QORRnParser& parser)
{
    while (QORSymbolicLink* child = LookUp([&] { return m_byName.GetSymbolFromContext(father, parser); })) {
        if (!child->IsNull())
            return child;
        if (FAILED(Remove(*child, QORSymbolicLink::InternalRemove)))
            break;
    }
    parser.GoToFirst();
    return nullptr;
}

HRESULT QORSymbolicLinkTable::Remove(QORSymbolicLink& child, QORLinkFunction function)
{
    if (!Holds(child))
        return E_FAIL;
    return TakeOut(Kind::T_Remove, function, [&](std::vector<QORSymbolicLink*>& taken) {
        taken.push_back(&child);  // first, since it may fail
        m_byName.Remove(child);
    });
}

HRESULT QORSymbolicLinkTable::RemoveLinkFamily(QORSymbolicLink& root, QORLinkFunction function)
{
    if (root.GetRootFather() != &root || !Holds(root))
        return E_FAIL;
    return TakeOut(Kind::T_Visit, function,
                   [&](std::vector<QORSymbolicLink*>& taken) { m_byName.RemoveSymbolFamily(root, taken); });
}

HRESULT QORSymbolicLinkTable::RemoveDocLinks(QORDocument* document, QORLinkFunction function)
{
    return TakeOut(Kind::T_Remove, function,
                   [&](std::vector<QORSymbolicLink*>& taken) { m_byName.RemoveDocLinks(document, taken); });
}

HRESULT QORSymbolicLinkTable::Update(QORDocument* document)
{
    const Transaction transaction(*this, Kind::T_Update);
    return transaction ? m_byName.UpdateOnDoc(document) : E_FAIL;
}

HRESULT QORSymbolicLinkTable::UpdateOnUUID(QORSymbolicLink& root, QORLinkFunction function)
{
    const Transaction transaction(*this, Kind::T_Update);
    return transaction ? m_byName.UpdateOnUUID(root, [&](QORSymbolicLink& link) { function(&link); }) : E_FAIL;
}

HRESULT QORSymbolicLinkTable::UpdateOnRn(QORSymbolicLink&)
{
    QORQuvError(__FILE__, __LINE__, "=ZERK-UUID_1", "SetUuid feature out of Unstream");
    return S_OK;
}

HRESULT QORSymbolicLinkTable::VisitOnDocLinks(QORDocument* document, const QORSymbolicLinkVisitor& visitor)
{
    const Transaction transaction(*this, Kind::T_Visit);
    return transaction ? m_byName.VisitOnDoc(document, visitor) : E_FAIL;
}
