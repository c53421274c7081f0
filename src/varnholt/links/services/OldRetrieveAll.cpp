// The register of the links that a retrieve-all binds.

#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/links/objects/QORTyxLinkInterface.h"
#include "varnholt/links/objects/QORTyxLinkSource.h"
#include "varnholt/links/services/QORTyxLinkProtectedServices.h"
#include "varnholt/naming/link_table/QORSymbolProperty.h"
#include "varnholt/naming/locating/QORBindParameters.h"
#include "varnholt/platform/object/ScopeExit.h"

using Services = QORTyxLinkProtectedServices;

namespace {

/// Links by symbol; those inside their own document are filed under null.
class LinkRegister {
public:
    bool Insert(QORSymbolProperty* symbol, QORTyxLinkInterface* link) { return m_links[symbol].Insert(link); }
    bool Remove(QORSymbolProperty* symbol) { return m_links.Remove(symbol); }

    bool Remove(QORSymbolProperty* symbol, QORTyxLinkInterface* link)
    {
        QORQuvSet<QORTyxLinkInterface*>* const links = m_links.Locate(symbol);
        const bool removed = links && links->Remove(link);
        if (removed && links->IsEmpty())
            m_links.Remove(symbol);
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
            for (QORTyxLinkInterface* link : m_links.Locate(symbol)->ToVector()) {
                if (Contains(symbol, link) && link->IsVisible() && link->GetSource()->NeedsOldRetrieveAll())
                    link->LoadTargetWithParameters(QORBindParameters::GetInSessionBindParameters());
            }
        }
    }

private:
    bool Contains(QORSymbolProperty* symbol, QORTyxLinkInterface* link)
    {
        const QORQuvSet<QORTyxLinkInterface*>* const links = m_links.Locate(symbol);
        return links && links->Contains(link);
    }

    QORQuvOMap<QORSymbolProperty*, QORQuvSet<QORTyxLinkInterface*>> m_links;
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

    Registers& registers = TheRegisters();
    LinkRegister& links =
        pLinkImpl->GetPointingLinkType() == QORTyxLinkSource::kImportLink ? registers.imports : registers.ordinary;
    return registers.Note(links.Insert(pLinkImpl->GetSymbol(), pLinkImpl), S_OK);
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
