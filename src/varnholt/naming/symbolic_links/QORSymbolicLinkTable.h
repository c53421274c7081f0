#pragma once

#include "varnholt/base/reporting/QORTyxLinkError.h"
#include "varnholt/naming/symbolic_links/QORSymbolPHashTable.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLinkNameHashTable.h"

#include <cstddef>
#include <vector>

/// The register of the symbolic links of a resolution space, by name and by pointed object. It owns one reference on
/// each link, which the link function of a removal gives back once the table is ready for other calls again.
///
/// During a visit or an update only lookups are accepted: any other operation answers E_FAIL and changes nothing.
class QORSymbolicLinkTable {
public:
    QORSymbolicLinkTable() = default;
    ~QORSymbolicLinkTable();

    /// Takes over the caller's reference. A root of the same name whose object is gone is removed first.
    [[nodiscard]] HRESULT Insert(QORSymbolicLink& link);

    /// A lookup by name removes a link whose object is gone, and does not answer it.
    QORSymbolicLink* Locate(_SHAREDSEQUENCE_octet uuid, _SHAREDSEQUENCE_octet hint);
    QORSymbolicLink* Locate(_SHAREDSEQUENCE_octet uuid, QORDocumentIdInterfaces& document);
    QORSymbolicLink* GetSymbolFromContext(QORSymbolicLink& father, QORRnParser& parser);
    QORSymbolicLink* Locate(QORBaseUnknown* object);
    /// The same for an object's implementation itself. In line, as the next one: every link made asks both.
    QORSymbolicLink* LocateImplementation(const QORBaseUnknown* implementation)
    {
        // Outside any operation, a lookup by object calls nothing and changes nothing: it needs no bracket of its own
        // unless the coherence of the table is checked around each operation.
        if (IsLookupAlone())
            return m_byObject.LocateImplementation(implementation);
        return LocateImplementationInOperation(implementation);
    }
    /// The same for the naming context of the links being made, which the table keeps at hand while it stays filed.
    QORSymbolicLink* LocateNamingContext(const QORBaseUnknown* implementation)
    {
        if (IsLookupAlone())
            return m_byObject.LocateKeeping(implementation);
        return LocateNamingContextInOperation(implementation);
    }

    /// E_FAIL also for a link that has left the table already. The function of a child's removal may be null.
    [[nodiscard]] HRESULT Remove(QORSymbolicLink& child, QORLinkFunction function);
    /// E_FAIL also for a link that is no root.
    [[nodiscard]] HRESULT RemoveLinkFamily(QORSymbolicLink& root, QORLinkFunction function);
    [[nodiscard]] HRESULT RemoveDocLinks(QORDocument* document, QORLinkFunction function);
    /// Removes every link, as the destructor does. The binders that are told may look for the table.
    void RemoveAll();
    /// Before the session removes all its documents.
    void ReserveForTheEnd() { m_byObject.ReserveForTheEnd(); }

    /// Files a document under its new identifier. E_FAIL when it has no links.
    [[nodiscard]] HRESULT Update(QORDocument* document);
    /// Applies the function to the family, and files it under the UUID that its root has afterwards.
    [[nodiscard]] HRESULT UpdateOnUUID(QORSymbolicLink& root, QORLinkFunction function);
    /// A relative name cannot change: this only logs the attempt.
    [[nodiscard]] HRESULT UpdateOnRn(QORSymbolicLink& link);

    /// Each root, then its children. S_FALSE when the document has no links.
    [[nodiscard]] HRESULT VisitOnDocLinks(QORDocument* document, const QORSymbolicLinkVisitor& visitor);

private:
    enum class QORTableTransaction { T_None = 0, T_Remove = 1, T_Insert = 2, T_Locate = 3, T_Update = 4, T_Visit = 5 };
    using Kind = QORTableTransaction;
    class Transaction;

    bool IsLookupAlone() const { return m_transaction == Kind::T_None && !QORTyxLinkError::CheckEnabled(true); }
    QORSymbolicLink* LocateImplementationInOperation(const QORBaseUnknown* implementation);
    QORSymbolicLink* LocateNamingContextInOperation(const QORBaseUnknown* implementation);
    [[nodiscard]] HRESULT File(QORSymbolicLink*& link);
    template <class Removal>
    [[nodiscard]] HRESULT TakeOut(Kind kind, QORLinkFunction function, Removal removal);
    void KeepRoom(std::vector<QORSymbolicLink*>&& taken);
    template <class Lookup>
    QORSymbolicLink* LookUp(Lookup lookup);
    static QORSymbolicLink* CheckSymbol(QORSymbolicLink* link);
    bool Holds(QORSymbolicLink& link) const;
    bool CheckCoherence() const;

    QORSymbolicLinkNameHashTable m_byName;
    QORSymbolPHashTable m_byObject{700};
    Kind m_transaction = Kind::T_None;
    /// Room for the links of the next removal; no more than that of a few documents' links is kept.
    static constexpr std::size_t kSpareRoom = 256;
    std::vector<QORSymbolicLink*> m_spareTaken;
};
