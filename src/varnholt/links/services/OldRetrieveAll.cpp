// The register of the links that a retrieve-all binds.

#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/base/support/PointerIndex.h"
#include "varnholt/links/objects/QORTyxLinkInterface.h"
#include "varnholt/links/objects/QORTyxLinkSource.h"
#include "varnholt/links/services/QORTyxLinkProtectedServices.h"
#include "varnholt/naming/link_table/QORSymbolProperty.h"
#include "varnholt/naming/locating/QORBindParameters.h"
#include "varnholt/platform/object/NeverFreed.h"
#include "varnholt/platform/object/ScopeExit.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <vector>

using Services = QORTyxLinkProtectedServices;

namespace {

/// Takes out the holes of a list whose entries are found through an index of their positions, and files the others
/// again; false when there is no memory for the new index. The holes only cost time, so a removal that closes them
/// never fails: without memory they stay, and the index still finds every entry.
template <class Entries, class Index>
bool CloseHoles(Entries& entries, Index& index) noexcept
{
    try {
        index.Reset(entries.size() - static_cast<std::size_t>(std::count(entries.begin(), entries.end(), nullptr)));
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::erase(entries, nullptr);
    for (std::size_t position = 0; position < entries.size(); ++position)
        index.Insert(static_cast<std::uint32_t>(position));
    return true;
}

/// The links of one symbol in the order in which they came. A removed link leaves a hole, which is closed once holes
/// are the most, so that every step takes constant time. A few links are found by a scan of the list; once it holds
/// more, through an index of their positions, which files the links that came since the last search when a search
/// comes: a link that is new is appended without one, as the links of a document that is being made or read are.
/// Holes at the end go at once, so that links leaving newest first, as a document's links do when it closes, never move
/// the others.
class LinksInOrder {
public:
    explicit LinksInOrder(QORSymbolProperty* symbol)
        : m_symbol(symbol)
    {
    }
    LinksInOrder(const LinksInOrder&) = delete;
    LinksInOrder& operator=(const LinksInOrder&) = delete;

    QORSymbolProperty* Symbol() const { return m_symbol; }
    bool IsEmpty() const { return m_count == 0; }
    bool Contains(QORTyxLinkInterface* link) { return PositionOf(link) != kNowhere; }

    /// False when it is there already.
    bool Insert(QORTyxLinkInterface* link)
    {
        FileTheNewest();
        if (IsIndexed() && m_filed == m_links.size()) {
            m_index.Reserve(m_index.size() + 1);  // first, so that without memory both stay as they were
            m_links.push_back(link);
            if (!m_index.InsertNew(static_cast<std::uint32_t>(m_links.size() - 1))) {
                m_links.pop_back();
                return false;
            }
            m_filed = m_links.size();
        } else {
            if (Contains(link))
                return false;
            m_links.push_back(link);
            if (m_links.size() > kScanned && !IsIndexed() && CloseHoles(m_links, m_index))
                m_filed = m_links.size();
        }
        ++m_count;
        return true;
    }

    /// A link that is not there, as a new one is not.
    void Append(QORTyxLinkInterface* link)
    {
        m_links.push_back(link);
        ++m_count;
    }

    /// False when it is not there.
    bool Remove(QORTyxLinkInterface* link)
    {
        const std::size_t position = PositionOf(link);
        if (position == kNowhere)
            return false;
        if (position < m_filed)
            m_index.EraseFound(m_index.Find(link));
        m_links[position] = nullptr;
        --m_count;
        while (!m_links.empty() && !m_links.back())
            m_links.pop_back();
        m_filed = std::min(m_filed, m_links.size());
        if (2 * std::size_t{m_count} < m_links.size() && IsIndexed() && CloseHoles(m_links, m_index))
            m_filed = m_links.size();
        return true;
    }

    std::vector<QORTyxLinkInterface*> ToVector() const
    {
        std::vector<QORTyxLinkInterface*> links;
        links.reserve(m_count);
        std::ranges::copy_if(m_links, std::back_inserter(links), [](const auto* link) { return link != nullptr; });
        return links;
    }

private:
    /// A list of no more than this many entries, holes included, is scanned.
    static constexpr std::size_t kScanned = 16;
    static constexpr std::size_t kNowhere = std::numeric_limits<std::size_t>::max();

    bool IsIndexed() const { return !m_index.empty(); }

    /// The links that came since the last search are filed first, as `FileTheNewest` says.
    std::size_t PositionOf(QORTyxLinkInterface* link)
    {
        if (!link)
            return kNowhere;
        FileTheNewest();
        if (const std::uint32_t* const position = IsIndexed() ? m_index.Find(link) : nullptr)
            return *position;
        const auto found =
            std::find(m_links.begin() + static_cast<std::ptrdiff_t>(IsIndexed() ? m_filed : 0), m_links.end(), link);
        return found == m_links.end() ? kNowhere : static_cast<std::size_t>(found - m_links.begin());
    }

    /// Files the links that came since the last search, once the list is too long to scan; unless memory runs out: they
    /// are then scanned.
    void FileTheNewest() noexcept
    {
        if (m_links.size() > kScanned && m_filed < m_links.size())
            FileUnfiled();
    }

    void FileUnfiled() noexcept
    {
        if (!IsIndexed()) {
            if (CloseHoles(m_links, m_index))
                m_filed = m_links.size();
            return;
        }
        try {
            m_index.Reserve(m_index.size() + (m_links.size() - m_filed));
        } catch (const std::bad_alloc&) {
            return;
        }
        for (; m_filed < m_links.size(); ++m_filed) {
            if (m_links[m_filed])
                m_index.Insert(static_cast<std::uint32_t>(m_filed));
        }
    }

    struct LinkAt {
        const std::vector<QORTyxLinkInterface*>* links;
        const void* operator()(std::uint32_t position) const { return (*links)[position]; }
    };

    QORSymbolProperty* m_symbol;
    std::uint32_t m_count = 0;
    std::vector<QORTyxLinkInterface*> m_links;  ///< Null where a link left.
    /// The index holds the positions before this one, except those of holes; it is empty until a search of a long
    /// list first needs it.
    std::size_t m_filed = 0;
    varnholt::PointerIndex<std::uint32_t, std::numeric_limits<std::uint32_t>::max(), LinkAt> m_index{LinkAt{&m_links}};
};

/// Links by symbol, the symbols in the order in which they came; those inside their own document are filed under null.
/// A symbol that leaves takes its list with it and leaves a hole, closed as those of a list of links are once holes
/// between the first and the last symbol are the most, so that the symbols of a closing table leave with one visit
/// each to flat blocks. The holes before the first symbol are closed when a symbol comes and holes are the most of
/// the list, so that symbols that come and go in turn do not grow it.
class LinkRegister {
public:
    bool Insert(QORSymbolProperty* symbol, QORTyxLinkInterface* link) { return LinksOf(symbol).Insert(link); }
    /// A link that is not there, as a new one is not.
    void Append(QORSymbolProperty* symbol, QORTyxLinkInterface* link) { LinksOf(symbol).Append(link); }
    bool Remove(QORSymbolProperty* symbol)
    {
        Forget(symbol);
        std::uint32_t* const position = m_index.Find(symbol);
        if (!position)
            return false;
        const std::unique_ptr<LinksInOrder> removed = std::move(m_lists[*position]);  // dies last, on a sound register
        m_index.EraseFound(position);
        --varnholt::detail::g_symbolsInRetrieveAll;
        while (!m_lists.empty() && !m_lists.back())
            m_lists.pop_back();
        while (m_first < m_lists.size() && !m_lists[m_first])
            ++m_first;
        if (m_lists.empty() || (2 * m_index.size() < m_lists.size() - m_first && CloseHoles(m_lists, m_index)))
            m_first = 0;
        return true;
    }
    bool IsEmpty() const { return m_index.empty(); }
    bool Has(const QORSymbolProperty* symbol) const { return Locate(symbol) != nullptr; }

    bool Remove(QORSymbolProperty* symbol, QORTyxLinkInterface* link)
    {
        LinksInOrder* const links = Locate(symbol);
        const bool removed = links && links->Remove(link);
        if (removed && links->IsEmpty())
            Remove(symbol);
        return removed;
    }

    /// A bind may enter and remove links, so this walks copies and passes over what has gone meanwhile.
    void BindAll()
    {
        std::vector<QORSymbolProperty*> symbols;
        for (std::size_t position = m_first; position < m_lists.size(); ++position) {
            if (m_lists[position])
                symbols.push_back(m_lists[position]->Symbol());
        }

        for (QORSymbolProperty* symbol : symbols) {
            if (!Locate(symbol) || (symbol && FAILED(symbol->BindInSession())) || !Locate(symbol))
                continue;
            for (QORTyxLinkInterface* link : Locate(symbol)->ToVector()) {
                // A target that is not there leaves its link unbound, as its status tells.
                if (Contains(symbol, link) && link->IsVisible() && link->GetSource()->NeedsOldRetrieveAll())
                    static_cast<void>(link->LoadTargetWithParameters(QORBindParameters::GetInSessionBindParameters()));
            }
        }
    }

private:
    LinksInOrder* Locate(const QORSymbolProperty* symbol) const
    {
        const std::uint32_t* const position = m_index.Find(symbol);
        return position ? m_lists[*position].get() : nullptr;
    }

    bool Contains(QORSymbolProperty* symbol, QORTyxLinkInterface* link) const
    {
        LinksInOrder* const links = Locate(symbol);
        return links && links->Contains(link);
    }

    /// Made when missing. The links of a document are mostly made one target document after the other, so the list
    /// of the last symbol is kept at hand.
    LinksInOrder& LinksOf(QORSymbolProperty* symbol)
    {
        if (m_last && m_lastSymbol == symbol)
            return *m_last;
        LinksInOrder* links = Locate(symbol);
        if (!links) {
            if (2 * m_index.size() < m_lists.size() && CloseHoles(m_lists, m_index))
                m_first = 0;
            m_index.Reserve(m_index.size() + 1);  // first, so that without memory both stay as they were
            m_lists.push_back(std::make_unique<LinksInOrder>(symbol));
            m_index.Insert(static_cast<std::uint32_t>(m_lists.size() - 1));
            ++varnholt::detail::g_symbolsInRetrieveAll;
            links = m_lists.back().get();
        }
        m_lastSymbol = symbol;
        m_last = links;
        return *links;
    }
    void Forget(const QORSymbolProperty* symbol)
    {
        if (symbol == m_lastSymbol)
            m_last = nullptr;
    }

    struct SymbolAt {
        const std::vector<std::unique_ptr<LinksInOrder>>* lists;
        const void* operator()(std::uint32_t position) const { return (*lists)[position]->Symbol(); }
    };

    std::vector<std::unique_ptr<LinksInOrder>> m_lists;  ///< Null where a symbol left.
    /// Removals pass over the holes before the first symbol rather than close them: the symbols that came first are
    /// often the first to leave, as those of the first table to close.
    std::size_t m_first = 0;
    varnholt::PointerIndex<std::uint32_t, std::numeric_limits<std::uint32_t>::max(), SymbolAt> m_index{
        SymbolAt{&m_lists}};
    QORSymbolProperty* m_lastSymbol = nullptr;
    LinksInOrder* m_last = nullptr;  ///< Owned by `m_lists`, under `m_lastSymbol`.
};

struct Registers {
    LinkRegister ordinary;
    LinkRegister imports;
    bool isRunning = false;
    bool changedWhileRunning = false;

    [[nodiscard]] HRESULT Note(bool changed, HRESULT result)
    {
        changedWhileRunning |= changed && isRunning;
        return isRunning ? S_FALSE : result;
    }
};

// Never destroyed: links that outlive main still leave it.
Registers& TheRegisters()
{
    static auto* registers = varnholt::NeverFreed<Registers>();
    return *registers;
}

bool IsEnabled()
{
    return QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::NewRetrieveAll3);
}

}  // namespace

HRESULT Services::RegisterForOldRetrieveAll(QORTyxLinkInterface* pLinkImpl)
{
    if (!IsEnabled() || !pLinkImpl)
        return IsEnabled() ? E_FAIL : E_INVALIDARG;
    QOR_ASSERT(pLinkImpl->NeedsOldRetrieveAll());  // the caller's contract
    return RegisterForOldRetrieveAll(*pLinkImpl, pLinkImpl->GetPointingLinkType() == QORTyxLinkSource::kImportLink);
}

HRESULT Services::RegisterForOldRetrieveAll(QORTyxLinkInterface& link, bool isImportLink)
{
    if (!IsEnabled())
        return E_INVALIDARG;
    Registers& registers = TheRegisters();
    LinkRegister& links = isImportLink ? registers.imports : registers.ordinary;
    return registers.Note(links.Insert(link.GetSymbol(), &link), S_OK);
}

HRESULT Services::RegisterNewForOldRetrieveAll(QORTyxLinkInterface& link, bool isImportLink)
{
    if (!IsEnabled())
        return E_INVALIDARG;
    Registers& registers = TheRegisters();
    (isImportLink ? registers.imports : registers.ordinary).Append(link.GetSymbol(), &link);
    return registers.Note(true, S_OK);
}

HRESULT Services::RemoveForOldRetrieveAll(QORTyxLinkInterface* pLinkImpl)
{
    QOR_ASSERT(pLinkImpl);  // the caller's contract
    return RemoveForOldRetrieveAll(pLinkImpl, pLinkImpl->GetSymbol());
}

HRESULT Services::RemoveForOldRetrieveAll(QORTyxLinkInterface* link, QORSymbolProperty* symbol)
{
    if (!IsEnabled() || !link)
        return E_INVALIDARG;
    Registers& registers = TheRegisters();
    // The import links of the symbol answer for it when there are any; the ordinary ones only when there are none.
    const bool importsAnswer = registers.imports.Has(symbol);
    const bool wasOrdinary = registers.ordinary.Remove(symbol, link);
    const bool wasImport = registers.imports.Remove(symbol, link);
    return registers.Note(wasOrdinary || wasImport, YesOrNo(importsAnswer ? wasImport : wasOrdinary));
}

HRESULT Services::RemoveForOldRetrieveAll(QORSymbolProperty* symbol)
{
    if (!IsEnabled() || !symbol)
        return E_INVALIDARG;
    TheRegisters().ordinary.Remove(symbol);
    TheRegisters().imports.Remove(symbol);
    return S_OK;
}

void Services::LeaveRegisteredSymbol(QORTyxLinkInterface& link)
{
    static_cast<void>(RemoveForOldRetrieveAll(&link));  // a dying link answers nobody
}

HRESULT Services::UpdateSymbolForOldRetrieveAll(QORTyxLinkInterface* link, QORSymbolProperty* oldSymbol)
{
    QOR_RETURN_IF_FAILED(RemoveForOldRetrieveAll(link, oldSymbol));
    // Cannot fail: the register is switched on, as the removal above found.
    if (link->NeedsOldRetrieveAll())
        static_cast<void>(RegisterForOldRetrieveAll(link));
    return TheRegisters().Note(false, S_OK);
}

HRESULT Services::OldRetrieveAllTargets(RetrieveAllScope scope)
{
    Registers& registers = TheRegisters();
    if (!IsEnabled() || registers.isRunning)
        return IsEnabled() ? S_FALSE : E_INVALIDARG;

    const varnholt::ScopedValue running(registers.isRunning, true);
    do {
        registers.changedWhileRunning = false;
        (scope == RetrieveAllScope::OrdinaryLinks ? registers.ordinary : registers.imports).BindAll();
    } while (registers.changedWhileRunning);
    return S_OK;
}
