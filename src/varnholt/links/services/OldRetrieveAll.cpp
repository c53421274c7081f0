// The register of the links that a retrieve-all binds.

#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/base/support/PointerIndex.h"
#include "varnholt/links/objects/QORTyxLinkInterface.h"
#include "varnholt/links/objects/QORTyxLinkSource.h"
#include "varnholt/links/services/QORTyxLinkProtectedServices.h"
#include "varnholt/naming/link_table/QORSymbolProperty.h"
#include "varnholt/naming/locating/QORBindParameters.h"
#include "varnholt/platform/object/ScopeExit.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

using Services = QORTyxLinkProtectedServices;

namespace {

/// The links of one symbol in the order in which they came. A removed link leaves a hole, which is closed once holes
/// are the most, so that every step takes constant time; an index of positions finds each link. Holes at the end go at
/// once, so that links leaving newest first, as a document's links do when it closes, never move the others.
class LinksInOrder {
public:
    LinksInOrder() = default;
    LinksInOrder(const LinksInOrder&) = delete;
    LinksInOrder& operator=(const LinksInOrder&) = delete;

    bool IsEmpty() const { return m_index.empty(); }
    bool Contains(QORTyxLinkInterface* link) const { return m_index.Find(link) != nullptr; }

    /// False when it is there already.
    bool Insert(QORTyxLinkInterface* link)
    {
        m_links.push_back(link);
        if (m_index.InsertNew(static_cast<std::uint32_t>(m_links.size() - 1)))
            return true;
        m_links.pop_back();
        return false;
    }

    /// False when it is not there.
    bool Remove(QORTyxLinkInterface* link)
    {
        std::uint32_t* const position = m_index.Find(link);
        if (!position)
            return false;
        m_links[*position] = nullptr;
        m_index.EraseFound(position);
        while (!m_links.empty() && !m_links.back())
            m_links.pop_back();
        if (2 * m_index.size() < m_links.size())
            CloseHoles();
        return true;
    }

    std::vector<QORTyxLinkInterface*> ToVector() const
    {
        std::vector<QORTyxLinkInterface*> links;
        links.reserve(m_index.size());
        std::ranges::copy_if(m_links, std::back_inserter(links), [](const auto* link) { return link != nullptr; });
        return links;
    }

private:
    void CloseHoles()
    {
        std::erase(m_links, nullptr);
        m_index.Clear();
        for (std::size_t position = 0; position < m_links.size(); ++position)
            m_index.Insert(static_cast<std::uint32_t>(position));
    }

    struct LinkAt {
        const std::vector<QORTyxLinkInterface*>* links;
        const void* operator()(std::uint32_t position) const { return (*links)[position]; }
    };

    std::vector<QORTyxLinkInterface*> m_links;  ///< Null where a link left.
    varnholt::PointerIndex<std::uint32_t, std::numeric_limits<std::uint32_t>::max(), LinkAt> m_index{LinkAt{&m_links}};
};

/// Links by symbol; those inside their own document are filed under null.
class LinkRegister {
public:
    bool Insert(QORSymbolProperty* symbol, QORTyxLinkInterface* link) { return LinksOf(symbol).Insert(link); }
    bool Remove(QORSymbolProperty* symbol)
    {
        Forget(symbol);
        return m_links.Remove(symbol);
    }
    bool IsEmpty() const { return m_links.IsEmpty(); }

    bool Remove(QORSymbolProperty* symbol, QORTyxLinkInterface* link)
    {
        std::unique_ptr<LinksInOrder>* const links = m_links.Locate(symbol);
        const bool removed = links && (*links)->Remove(link);
        if (removed && (*links)->IsEmpty())
            Remove(symbol);
        return removed;
    }

    /// A bind may enter and remove links, so this walks copies and passes over what has gone meanwhile.
    void BindAll()
    {
        std::vector<QORSymbolProperty*> symbols;
        for (const auto& entry : m_links)
            symbols.push_back(entry.first);

        for (QORSymbolProperty* symbol : symbols) {
            if (!m_links.Contains(symbol) || (symbol && FAILED(symbol->BindInSession())) || !m_links.Contains(symbol))
                continue;
            for (QORTyxLinkInterface* link : (*m_links.Locate(symbol))->ToVector()) {
                if (Contains(symbol, link) && link->IsVisible() && link->GetSource()->NeedsOldRetrieveAll())
                    link->LoadTargetWithParameters(QORBindParameters::GetInSessionBindParameters());
            }
        }
    }

private:
    bool Contains(QORSymbolProperty* symbol, QORTyxLinkInterface* link)
    {
        const std::unique_ptr<LinksInOrder>* const links = m_links.Locate(symbol);
        return links && (*links)->Contains(link);
    }

    /// Made when missing. The links of a document are mostly made one target document after the other, so the list
    /// of the last symbol is kept at hand.
    LinksInOrder& LinksOf(QORSymbolProperty* symbol)
    {
        if (m_last && m_lastSymbol == symbol)
            return *m_last;
        std::unique_ptr<LinksInOrder>& links = m_links[symbol];
        if (!links)
            links = std::make_unique<LinksInOrder>();
        m_lastSymbol = symbol;
        m_last = links.get();
        return *links;
    }
    void Forget(const QORSymbolProperty* symbol)
    {
        if (symbol == m_lastSymbol)
            m_last = nullptr;
    }

    QORQuvOMap<QORSymbolProperty*, std::unique_ptr<LinksInOrder>> m_links;
    QORSymbolProperty* m_lastSymbol = nullptr;
    LinksInOrder* m_last = nullptr;  ///< Owned by `m_links`, under `m_lastSymbol`.
};

struct Registers {
    LinkRegister ordinary;
    LinkRegister imports;
    bool isRunning = false;
    bool changedWhileRunning = false;

    HRESULT Note(bool changed, HRESULT result)
    {
        changedWhileRunning |= changed && isRunning;
        return isRunning ? S_FALSE : result;
    }
};

// Never destroyed: links that outlive main still leave it.
Registers& TheRegisters()
{
    static auto* registers = new Registers;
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
    QOR_ASSERT(pLinkImpl->NeedsOldRetrieveAll());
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

HRESULT Services::RemoveForOldRetrieveAll(QORTyxLinkInterface* pLinkImpl)
{
    QOR_ASSERT(pLinkImpl);
    return RemoveForOldRetrieveAll(pLinkImpl, pLinkImpl->GetSymbol());
}

HRESULT Services::RemoveForOldRetrieveAll(QORTyxLinkInterface* link, QORSymbolProperty* symbol)
{
    if (!IsEnabled() || !link)
        return E_INVALIDARG;
    Registers& registers = TheRegisters();
    const bool wasOrdinary = registers.ordinary.Remove(symbol, link);
    const bool wasImport = registers.imports.Remove(symbol, link);
    return registers.Note(wasOrdinary || wasImport, YesOrNo(wasOrdinary || wasImport));
}

HRESULT Services::RemoveForOldRetrieveAll(QORSymbolProperty* symbol)
{
    if (!IsEnabled() || !symbol)
        return E_INVALIDARG;
    TheRegisters().ordinary.Remove(symbol);
    TheRegisters().imports.Remove(symbol);
    return S_OK;
}

void Services::LeaveOldRetrieveAll(QORTyxLinkInterface& link)
{
    // A closing document takes its symbols out first, which empties the register before its links die.
    const Registers& registers = TheRegisters();
    if (!registers.ordinary.IsEmpty() || !registers.imports.IsEmpty())
        RemoveForOldRetrieveAll(&link);
}

HRESULT Services::UpdateSymbolForOldRetrieveAll(QORTyxLinkInterface* link, QORSymbolProperty* oldSymbol)
{
    QOR_RETURN_IF_FAILED(RemoveForOldRetrieveAll(link, oldSymbol));
    if (link->NeedsOldRetrieveAll())
        RegisterForOldRetrieveAll(link);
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
