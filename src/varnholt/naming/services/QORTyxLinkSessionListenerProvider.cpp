#include "varnholt/naming/services/QORTyxLinkSessionListenerProvider.h"

#include "varnholt/naming/functions/QORETyxSessionBehaviorsProvider.h"

namespace {

QORQuvArray<QORITyxLinkSessionListener*>& Registered()
{
    static QORQuvArray<QORITyxLinkSessionListener*> listeners;
    return listeners;
}

}  // namespace

HRESULT QORTyxLinkSessionListenerProvider::Add(QORITyxLinkSessionListener* listener)
{
    if (!listener)
        return E_INVALIDARG;
    if (Registered().Contains(listener))
        return E_FAIL;
    Registered().Append(listener);
    return S_OK;
}

HRESULT QORTyxLinkSessionListenerProvider::Set(QORITyxLinkSessionListener* listener)
{
    QOR_ASSERT_TEXT(listener, "ipiLinkSessionListerner");  // the caller's contract
    return Add(listener);
}

HRESULT QORTyxLinkSessionListenerProvider::Remove(QORITyxLinkSessionListener* listener)
{
    if (!listener)
        return E_INVALIDARG;
    return Registered().RemoveValue(listener) == Registered().kAbsent ? E_FAIL : S_OK;
}

HRESULT QORTyxLinkSessionListenerProvider::Get(QORQuvArray<QORITyxLinkSessionListener*>& listeners)
{
    listeners = Registered();

    QORRef<QORBaseUnknown> ofSession;
    HRESULT result = E_NOINTERFACE;
    if (QORETyxSessionBehaviorsProvider* provider = QORETyxSessionBehaviorsProvider::GetSingleton()) {
        result = provider->GetImplementation(QORITyxLinkSessionListener::ClassId(), ofSession.Out(),
                                             QORITyxSessionBehaviorsProvider::Mode::BySession);
    }
    if (result == E_NOINTERFACE && listeners.IsEmpty())
        return E_NOTIMPL;
    QOR_ASSERT_TEXT((SUCCEEDED(result) && ofSession) || !listeners.IsEmpty(),
                    "(SUCCEEDED(RC) && piLinkSessionListener) || singl._linkSessionListenerList.Size()>0");

    // A session that brings no listener still adds its entry, a null one, which the users of the list skip.
    listeners.Append(static_cast<QORITyxLinkSessionListener*>(ofSession.Get()));  // the session keeps it alive
    return S_OK;
}
