#include "varnholt/naming/functions/QORETyxSessionBehaviorsProvider.h"

#include "varnholt/document/session/QORSession.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/object/Instantiation.h"
#include "varnholt/platform/object/Registration.h"

#include <algorithm>

QOR_DEFINE_EXTENSION(QORETyxSessionBehaviorsProvider, "QORSession", QORExtensionKind::Data);
QOR_ANSWERS(QORETyxSessionBehaviorsProvider, QORITyxSessionBehaviorsProvider);

namespace {

constexpr const char* kFactoryNames[] = {"QORTyxTBFunctionCallFactory", "QORTyxTBProxyFactory", "DelegateFactory",
                                         "MMProxyFactory"};

[[nodiscard]] HRESULT InstantiateOnlyClass(const IID& interfaceId, void** answer)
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
    QOR_ASSERT_TEXT(!implementation, "!oImpl");  // an empty output: the caller's contract
    if (const auto found = std::ranges::find(m_behaviours, interfaceId, &Behaviour::first);
        found != m_behaviours.end()) {
        implementation = QORAddRefed(found->second.Get());
        return implementation ? S_OK : E_NOINTERFACE;
    }

    void* answer = nullptr;
    HRESULT result = E_FAIL;
    if (mode == Mode::ByClass) {
        result = InstantiateOnlyClass(interfaceId, &answer);
    } else if (mode == Mode::BySession) {
        result = GetImpl()->QueryInterface(interfaceId, &answer);
        // The session answers once and for all: a later request is not put to it again.
        if (result == E_NOINTERFACE && !m_ended)
            m_behaviours.emplace_back(interfaceId, nullptr);
    }
    if (FAILED(result))
        return result;

    implementation = static_cast<QORBaseUnknown*>(answer);
    // Once the session is ending nothing more is kept: what is kept would keep the session alive.
    if (!m_ended)
        m_behaviours.emplace_back(interfaceId, implementation);
    return result;
}

template <class Factory>
HRESULT QORETyxSessionBehaviorsProvider::GetFactory(int index, QORHandle<Factory>& factory)
{
    if (index < 0 || index >= std::ssize(m_factories))
        return E_INVALIDARG;

    QORBaseUnknown_var& kept = m_factories[static_cast<std::size_t>(index)];
    if (!kept) {
        QORHandle<Factory> made;
        // A class that is not registered leaves the handle null, checked below.
        static_cast<void>(QORInstantiateComponent(kFactoryNames[index], made));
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
    if (to == QORComponentState::Dead) {
        m_behaviours.clear();
        m_ended = true;
    }
}
