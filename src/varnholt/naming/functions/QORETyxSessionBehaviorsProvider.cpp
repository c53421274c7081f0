#include "varnholt/naming/functions/QORETyxSessionBehaviorsProvider.h"

#include "varnholt/document/session/QORSession.h"
#include "varnholt/platform/object/Instantiation.h"
#include "varnholt/platform/object/Registration.h"

#include <algorithm>

QOR_DEFINE_EXTENSION(QORETyxSessionBehaviorsProvider, "QORSession", QORExtensionKind::Data);
QOR_ANSWERS(QORETyxSessionBehaviorsProvider, QORITyxSessionBehaviorsProvider);

namespace {

constexpr const char* kFactoryNames[] = {"QORTyxTBFunctionCallFactory", "QORTyxTBProxyFactory", "DelegateFactory",
                                         "MMProxyFactory"};

HRESULT InstantiateOnlyClass(const IID& interfaceId, void** answer)
{
    const std::vector<std::string> classes = QORMetaClass::ListOfSupportingClasses(interfaceId);
    if (classes.size() != 1)
        return classes.empty() ? E_NOINTERFACE : E_FAIL;
    const HRESULT result = QORInstantiateComponent(classes.front(), interfaceId, answer);
    return FAILED(result) ? E_UNEXPECTED : result;
}

}  // namespace

QORETyxSessionBehaviorsProvider* QORETyxSessionBehaviorsProvider::GetSingleton()
{
    // The session keeps its extension alive.
    return QORHandle<QORETyxSessionBehaviorsProvider>(QORSession::GetPtrSession()).Get();
}

HRESULT QORETyxSessionBehaviorsProvider::GetImplementation(const IID& interfaceId, QORBaseUnknown*& implementation,
                                                           Mode mode)
{
    if (mode == Mode::BySession)
        return GetImpl()->QueryInterface(interfaceId, reinterpret_cast<void**>(&implementation));
    if (mode != Mode::ByClass)
        return E_FAIL;

    auto found = std::ranges::find(m_behaviours, interfaceId, &Behaviour::first);
    if (found == m_behaviours.end()) {
        void* made = nullptr;
        QOR_RETURN_IF_FAILED(InstantiateOnlyClass(interfaceId, &made));
        found = m_behaviours.emplace(m_behaviours.end(), interfaceId,
                                     QORRef<QORBaseUnknown>::Adopt(static_cast<QORBaseUnknown*>(made)));
    }
    implementation = QORAddRefed(found->second.Get());
    return S_OK;
}

template <class Factory>
HRESULT QORETyxSessionBehaviorsProvider::GetFactory(int index, QORHandle<Factory>& factory)
{
    if (index < 0 || index >= std::ssize(m_factories))
        return E_INVALIDARG;

    QORBaseUnknown_var& kept = m_factories[static_cast<std::size_t>(index)];
    if (!kept) {
        QORHandle<Factory> made;
        QORInstantiateComponent(kFactoryNames[index], made);
        kept = made ? made : QORQueryLateType(kFactoryNames[index], Factory::ClassId());
        if (!kept)
            return E_NOINTERFACE;
    }
    factory = kept;
    return factory ? S_OK : E_FAIL;
}

HRESULT QORETyxSessionBehaviorsProvider::GetFunctionCallFactory(int index, QORITyxFunctionCallFactory_var& factory)
{
    return GetFactory(index, factory);
}

HRESULT QORETyxSessionBehaviorsProvider::GetProxyFactory(int index, QORITyxProxyFactory_var& factory)
{
    return GetFactory(index, factory);
}

void QORETyxSessionBehaviorsProvider::ChangeComponentState(QORComponentState, QORComponentState to, const void*)
{
    if (to == QORComponentState::Dead)
        m_behaviours.clear();
}
