#pragma once

#include "varnholt/links/objects/QORTyxContextualLink.h"
#include "varnholt/links/objects/QORTyxLink.h"
#include "varnholt/links/objects/QORTyxLinkIterator.h"
#include "varnholt/links/objects/TicketsById.h"

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

class QORDocumentProperty;
class QORIContainer;
class QORIQuvBinaryStream;
class QORTyxBundle;
class QORTyxComponentLinkTable;
class QORTyxInvalidLink;
class QORTyxLinkImpl;
class QORTyxUniversalLinkImpl;
class QORTyxVirtualStorage;
struct QORTyxSynchroStamp;

namespace varnholt {
class LinkHandlesReader;
class LinkHandlesWriter;
}  // namespace varnholt

/// From a duplicated link to the id of its placeholder.
using QORTyxLinkIDCorrTable = QORQuvOMap<const QORTyxLink*, unsigned>;
/// From the id of a placeholder to the link that was made of it.
using QORTyxIDLinkCorrTable = QORQuvOMap<unsigned, QORTyxLinkInterface*>;

/// Owns the link objects, bundles and contextual links of one document. Ids start at 1 and are not given twice.
class QORTyxLinkFactory {
public:
    explicit QORTyxLinkFactory(QORDocumentProperty& owner);
    ~QORTyxLinkFactory();
    QORTyxLinkFactory(const QORTyxLinkFactory&) = delete;
    QORTyxLinkFactory& operator=(const QORTyxLinkFactory&) = delete;

    /// Made on demand; null, after a report, for a document that is being removed and has none.
    static QORTyxLinkFactory* GetFactoryOfDocument(QORDocument& document);
    static QORTyxLinkInterface* GetLinkInDocument(unsigned id, QORDocument& document);
    static QORTyxLinkImpl* CreateTicketInPointingDocument(QORTyxUniversalLinkImpl& target, QORTyxLinkSource& source);

    QORDocumentProperty& GetDocumentProperty() const { return m_owner; }
    QORDocument& GetDocument() const;
    unsigned GetContainerIdOf(QORIContainer& container) const;

    /// The valid link of that id, or null.
    QORTyxLinkInterface* Get(unsigned id) const;
    /// The valid links by increasing id, then the garbaged ones.
    QORTyxLinkIterator GetIterator(QORTyxLinkFilters::State state) const;
    void Visit(QORTyxLinkFilteringVisitor& visitor) const;

    /// Null when the pointing component refuses the link. Without a stamp it is not synchronised.
    QORTyxLinkImpl* CreateTicket(QORTyxUniversalLinkImpl& target, QORTyxLinkSource& source);
    QORTyxLinkImpl* CreateTicket(QORTyxUniversalLinkImpl& target, QORTyxLinkSource& source,
                                 const QORTyxSynchroStamp& stamp);
    /// A copy of an invalid link, as `QORTyxLink::CloneLink` describes it; null for another document.
    QORTyxLinkInterface* CloneInvalidLink(const QORTyxLinkInterface& link, QORTyxLinkSource& source, bool garbaged);
    /// Gives an invalid link when the index and the name designate nothing.
    QORTyxLinkInterface* CreateTicketFromIndex(QORTyxLinkSource& source, unsigned index, const _SEQUENCE_octet& name);
    /// Replaces the invalid link, which is destroyed, by a real one of the same id. On failure it stays.
    [[nodiscard]] HRESULT CreateTicketForInvalidLink(QORTyxInvalidLink& invalidLink, QORTyxUniversalLinkImpl& target);
    /// A link without source for a relation of a restored link set; null once the ids are used up.
    QORTyxLinkInterface* CreateTicketForRestoredLink(QORTyxComponentLinkTable& table, unsigned relationId);

    /// Null, after a report, for an id that was never given or whose bundle was removed.
    QORTyxBundle* GetBundle(unsigned id) const;
    /// The same without a report.
    QORTyxBundle* FindBundle(unsigned id) const;
    QORTyxBundle* CreateBundle();
    void RemoveBundle(unsigned id);

    QORTyxContextualLink* CreateContextualLink(
        QORTyxLinkInterface& consumer, QORTyxLinkInterface& context, QORTyxLinkInterface& input,
        QORTyxContextualLink::CreationContext creationContext = QORTyxContextualLink::CreationContext::New);

    /// Fills this factory with placeholders of the links, to be streamed. Every member of a contextual link that is
    /// concerned must be in the list. S_FALSE for an empty list.
    [[nodiscard]] HRESULT DuplicateStream(const QORListPtrQORTyxLink& links, QORTyxLinkIDCorrTable& placeholderIds);
    /// Makes a link without source for each placeholder that the other factory has read. `table` may be null.
    [[nodiscard]] HRESULT InjectLinks(const QORTyxLinkFactory& other, QORTyxIDLinkCorrTable& newLinks,
                                      QORTyxComponentLinkTable* table);

    /// Writes the "Link Handles" stream; removes it, and answers S_FALSE, when there is no valid link.
    [[nodiscard]] HRESULT StreamLinkHandles(QORTyxVirtualStorage& storage);
    [[nodiscard]] HRESULT WriteLinkHandles(QORIQuvBinaryStream& stream);
    /// Reads links, or placeholders for a duplication. After a failure the records read before it stay.
    [[nodiscard]] HRESULT UnstreamLinkHandles(QORIQuvBinaryStream& stream, bool duplicationMode,
                                              QORTyxComponentLinkTable* table);
    /// 7, or 6 while saving back to an older release.
    static int GetStreamVersion();

    // For the links themselves.
    /// How a link came to be, as it enters its factory.
    enum class LCS {
        NewLink = 0,
        ReroutedLink = 1,  ///< never entered in a factory
        NewInvalidLink = 2,
        UnstreamedLink = 3,
        GarbagedCopy = 4,  ///< a copy that keeps the id of the link it copies
        Duplicate_Stream = 5,
        UnstreanOnly = 7,
    };
    /// Takes over a link and enters it in its bundle; a garbaged copy goes to the log, any other is the alive link
    /// of its id, of which there must be none yet.
    void Register(std::unique_ptr<QORTyxLinkInterface> link, LCS context);
    /// Makes the room in the log that garbaging or restoring the link takes, so that a link makes it before it changes
    /// anything and runs out of memory at none of its later steps; the room may stay unused.
    void MakeRoomToMove(const QORTyxLinkInterface& link);
    void OnTicketGarbaged(QORTyxLinkInterface& link);
    /// Another link that is filed as the valid one of that id moves to the log; the caller garbages it next. Should
    /// memory run out, the link stays in the log, and nothing changed.
    void OnTicketRestored(QORTyxLinkInterface& link);
    /// Gives the link up.
    std::unique_ptr<QORTyxLinkInterface> Forget(QORTyxLinkInterface& link);
    /// Once nothing of the document looks at its links any more: when the document is being removed with the whole
    /// session, and no other document, nor any virtual object, points at it, nothing can ask for its links before its
    /// link table goes with them, and from then on a link whose source lets go of it for good goes at once. The links
    /// under a symbol then leave the register of retrieve-all, as they do when the link table goes.
    void EndLinksWithTheirSources();
    bool LinksEndWithTheirSources() const { return m_linksEndWithSources; }
    /// Gives up a link that is the valid one of its id, and that belongs to that bundle, or none.
    std::unique_ptr<QORTyxLinkInterface> ForgetValid(QORTyxLinkInterface& link, unsigned id, QORTyxBundle* bundle);

private:
    friend class varnholt::LinkHandlesReader;
    friend class varnholt::LinkHandlesWriter;
    using OwnedLink = std::unique_ptr<QORTyxLinkInterface>;

    /// Empty when the link is not there.
    OwnedLink TakeFromAlive(QORTyxLinkInterface& link);
    OwnedLink TakeFromLog(QORTyxLinkInterface& link);
    /// The log of the id, with room for one more link; should memory run out, the log is as it was.
    std::vector<OwnedLink>& RoomInLog(unsigned id);
    static void LeaveBundle(QORTyxLinkInterface& link);
    /// 0 once the ids are used up.
    unsigned TakeNextId();
    bool CheckBundleId(unsigned id) const;
    void CreatePlaceholder(const QORTyxLinkInterface& original, unsigned id);
    [[nodiscard]] HRESULT InjectLink(const QORTyxLinkInterface& original, QORTyxComponentLinkTable* table,
                                     QORTyxLinkImpl*& link);
    template <class CopyOf>
    void CopyContextualLink(const QORTyxContextualLink& original, CopyOf copyOf,
                            QORTyxContextualLink::CreationContext context);

    QORDocumentProperty& m_owner;
    unsigned m_nextId = 1;
    bool m_linksEndWithSources = false;
    varnholt::TicketsById m_aliveTickets;
    std::unordered_map<unsigned, std::vector<OwnedLink>> m_ticketsLog;
    unsigned m_bundlePositions = 0;  ///< The highest bundle id given.
    std::map<unsigned, std::unique_ptr<QORTyxBundle>> m_bundles;
    std::vector<std::unique_ptr<QORTyxContextualLink>> m_contextualLinks;
};
