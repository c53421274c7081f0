// Links are duplicated through a stream: placeholders of them are written, read back, and injected as new links.

#include "varnholt/base/reporting/QORTyxErrorContext.h"
#include "varnholt/base/reporting/QORTyxLinkError.h"
#include "varnholt/links/objects/QORTyxLinkFactory.h"
#include "varnholt/links/objects/QORTyxLinkImpl.h"
#include "varnholt/links/objects/QORTyxLinkSource.h"
#include "varnholt/links/persistence/QORTyxTicketStream.h"
#include "varnholt/links/universal/QORTyxUniversalLinkImpl.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/naming/link_table/QORSymbolProperty.h"
#include "varnholt/naming/solvers/QORLinkSolver.h"
#include "varnholt/naming/solvers/QORLinkSolverTable.h"
#include "varnholt/relations/tables/QORTyxComponentLinkTable.h"

#include <unordered_set>

using CreationContext = QORTyxContextualLink::CreationContext;

// Registers in this factory a stream ticket that stands for the original under the new id.
// Complementary data that cannot be had is reported, and the placeholder is then made without it.
void QORTyxLinkFactory::CreatePlaceholder(const QORTyxLinkInterface& original, unsigned id)
{
    QORTyxTicketStream::Content content{.relationId = original.GetRelationId()};
    unsigned index = 0;
    // Cannot fail: a link's name is made again from parts that fit it.
    static_cast<void>(original.GetPersistentName(index, content.name));

    if (FAILED(original.GetComplementaryULRData(content.complementaryData.emplace()))) {
        // The emplace above left a value behind; the reset makes the data plainly absent.
        content.complementaryData.reset();
        QORTyxErrorContext(original.GetLinkTable() ? original.GetLinkTable()->ComponentId() : QORComponentId())
            .LogTyxError("ERR_LINK_1", "QORTyxLinkErrors", QORErrorType::Error);
        QORTyxLinkError::QORTyxBrokenContratMustFix(QORTyxLinkError::Internal,
                                                    "Cannot stream link's ComplementaryULRData", "FALSE", original);
    }

    // The symbol has to come from this owner's tables: the original's solver is looked up there,
    // and the symbol is then found by its relation meta data. For a link without a symbol it stays
    // null.
    if (const QORSymbolProperty* symbol = original.GetSymbol()) {
        QORLinkSolver* const root = m_owner.GetSolverTable().Get(symbol->GetSolver());
        content.symbol = m_owner.GetRootSymbolProperty(*root, original.GetRelationMetaData(), false);
    }
    // Cannot fail: a symbol of the table, not removed, takes one more persistent count.
    if (content.symbol)
        static_cast<void>(content.symbol->SetRefForLink(QORLinkRefMode::Persistent, false, 1));
    Register(std::make_unique<QORTyxTicketStream>(id, *this, original.GetSynchroStamp(), original.GetVOLegacy(),
                                                  std::move(content)),
             LCS::Duplicate_Stream);
}

// Makes a contextual link again between the copies of its three members. The caller's copyOf maps
// an original link to its copy, so all the copies must exist before the call.
template <class CopyOf>
void QORTyxLinkFactory::CopyContextualLink(const QORTyxContextualLink& original, CopyOf copyOf,
                                           CreationContext creationContext)
{
    const auto member = [&](const QORTyxLinkInterface* link) -> QORTyxLinkInterface& {
        QORTyxLinkInterface* const copy = link ? copyOf(*link) : nullptr;
        QOR_ASSERT_TEXT(copy, "SUCCEEDED(RC)");
        return *copy;
    };
    CreateContextualLink(member(original.GetConsumerLink()), member(original.GetContextLink()),
                         member(original.GetInputLink()), creationContext);
}

// Gives each link a placeholder and records its id in placeholderIds, where each link may be
// entered once. S_FALSE means that there was nothing to duplicate.
HRESULT QORTyxLinkFactory::DuplicateStream(const QORListPtrQORTyxLink& links, QORTyxLinkIDCorrTable& placeholderIds)
{
    if (links.IsEmpty())
        return S_FALSE;

    for (const QORTyxLink* link : links) {
        QOR_ASSERT_TEXT(link, "Link");
        const unsigned id = TakeNextId();
        CreatePlaceholder(link->GetLinkInterface(), id);
        const bool inserted = placeholderIds.Insert(link, id);
        QOR_ASSERT_TEXT(inserted, "res");
    }

    // A link outside the list has no placeholder and gives null, which CopyContextualLink asserts
    // against. The list must therefore hold all three members of a contextual link.
    const auto placeholderOf = [&](const QORTyxLinkInterface& link) {
        const unsigned* const id = placeholderIds.Locate(&link);
        return id ? Get(*id) : nullptr;
    };
    // This takes a second pass, since a member may stand later in the list than the link that
    // leads to it. When several links lead to the same contextual link, the set lets only the
    // first of them copy it.
    std::unordered_set<const QORTyxContextualLink*> copied;
    for (const QORTyxLink* link : links) {
        const QORTyxContextualLink* const contextual = link->GetLinkInterface().GetContextualLink();
        if (contextual && copied.insert(contextual).second)
            CopyContextualLink(*contextual, placeholderOf, CreationContext::Duplicated);
    }
    return S_OK;
}

HRESULT QORTyxLinkFactory::InjectLink(const QORTyxLinkInterface& original, QORTyxComponentLinkTable* table,
                                      QORTyxLinkImpl*& link)
{
    unsigned formerIndex = 0;
    _SEQUENCE_octet name;
    _SEQUENCE_octet complementaryData;
    // A link whose name or data cannot be had is not injected without them.
    QOR_RETURN_IF_FAILED(original.GetPersistentName(formerIndex, name));
    QOR_RETURN_IF_FAILED(original.GetComplementaryULRData(complementaryData));

    // Index 0 stands for no symbol. Otherwise the symbol is looked up in this owner, and added if
    // missing, since an index counts only within the owner that gave it.
    int index = 0;
    if (const QORSymbolProperty* symbol = original.GetSymbol())
        QOR_RETURN_IF_FAILED(m_owner.GetIndex(*symbol->GetSolver(), *symbol->GetRelationMetaData(), index,
                                              QORIndexResearch::FindOrCreate));

    const QORTyxUniversalLinkImpl::Ref target = QORTyxUniversalLinkImpl::CreateStoredUniversalLink(
        static_cast<unsigned>(index), std::move(name), std::move(complementaryData));
    target->SetRegistrationValue(original.GetRelationId());
    target->SetVOLegacy(original.GetVOLegacy());

    // Stays E_FAIL when TakeNextId gives 0. The default virtual source names no container, display
    // name or bundle, so those of the original do not pass to the new link.
    HRESULT result = E_FAIL;
    if (const unsigned id = TakeNextId())
        link = QORTyxLinkImpl::CreateRead(id, *this, *target, table, *QORMakeRef<QORTyxLinkVirtualSource>(),
                                          original.GetSynchroStamp(), &result);
    QOR_RETURN_IF_FAILED(result);

    link->UpgradeSynchroStamp();
    if (QORSymbolProperty* symbol =
            link->GetSymbol())  // no stored count stands for this link, and an uncounted symbol is not saved
        // Cannot fail: a symbol of the table, not removed, takes one more persistent count.
        static_cast<void>(symbol->SetRefForLink(QORLinkRefMode::Persistent, false, 1));
    return S_OK;
}

// Injects valid and garbaged links alike and files each new link under the former id: link 5 of
// the other factory may become link 12 here, and newLinks finds it under 5. A failure returns at
// once and leaves the links made so far in place.
HRESULT QORTyxLinkFactory::InjectLinks(const QORTyxLinkFactory& other, QORTyxIDLinkCorrTable& newLinks,
                                       QORTyxComponentLinkTable* table)
{
    QOR_ASSERT_TEXT(newLinks.IsEmpty(), "!oRefLinkID_NewLink.Size()");
    for (const QORTyxLinkInterface* original : other.GetIterator(QORTyxLinkFilters::State::All)) {
        QORTyxLinkImpl* link = nullptr;
        QOR_RETURN_IF_FAILED(InjectLink(*original, table, link));
        const bool inserted = newLinks.Insert(original->GetId(), link);
        QOR_ASSERT_TEXT(inserted, "rc");
    }

    // Relies on every member having been injected above, as the result of Locate is dereferenced
    // directly.
    const auto newLinkOf = [&](const QORTyxLinkInterface& original) { return *newLinks.Locate(original.GetId()); };
    for (const std::unique_ptr<QORTyxContextualLink>& contextual : other.m_contextualLinks)
        CopyContextualLink(*contextual, newLinkOf, CreationContext::Injected);
    return S_OK;
}
