/*
 * Computes what a switch of loading mode has to unload and load, and carries it out. Compute fills
 * the flags, the three lists and the result from the source mode; the list getters hand out copies
 * after a development check, and UnloadSDs and LoadSDs work on such copies. The state is set from
 * outside, and CheckComputation reads it to decide whether a new computation can still be
 * compared.
 */
#include "varnholt/streams/loading_modes/QORTyxLoadingModeTransitionRequest.h"

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/lifecycle/transactions/QORLifeCycleTransaction.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"

using Request = QORTyxLoadingModeTransitionRequest;

namespace {

// Every document becomes a root of one transaction, and nothing is committed unless the validation
// authorizes all of them. An early return leaves without Commit.
[[nodiscard]] HRESULT UnloadTogether(const QORTyxSDList& descriptors)
{
    // Refused before anything is added when a transaction is already found, as this one is
    // validated and committed on its own.
    if (QORLifeCycleTransaction::Find())
        return E_FAIL;

    const varnholt::ScopedLifeCycleTransaction transaction(QORLifeCycleOperation::UNLOAD);
    for (const auto& descriptor : descriptors) {
        QORDocument* const doc = descriptor->GetDocument();
        QOR_ASSERT(doc && !doc->IsNull());
        QOR_RETURN_IF_FAILED(transaction->AddRootEntity(doc));
    }
    QOR_RETURN_IF_FAILED(transaction->Compute(QORLifeCycleComputationMode::VALIDATE));
    return transaction->AreAllAuthorized() ? transaction->Commit() : E_FAIL;
}

}  // namespace

Request::QORTyxLoadingModeTransitionRequest(QORTyxLoadingMode* mode)
    : m_source(mode)
    , m_target(mode)
{
}

Request::~QORTyxLoadingModeTransitionRequest() = default;

HRESULT Request::Create(QORRef<Request>& request, const QORTyxComponentStreamsAccess& access, QORTyxLoadingMode& source,
                        QORTyxLoadingMode& target, bool keepModifiedData, bool noSwitchExits, bool forceLinkableLoad)
{
    request = QORMakeRef<Request>();
    const HRESULT result = request->Init(access, source, target, keepModifiedData, noSwitchExits, forceLinkableLoad);
    // A refused request is dropped together with its stored result, so the caller learns the
    // reason from the return value alone.
    if (FAILED(result))
        request.Reset();
    return result;
}

HRESULT Request::Init(const QORTyxComponentStreamsAccess& access, QORTyxLoadingMode& source, QORTyxLoadingMode& target,
                      bool keepModifiedData, bool noSwitchExits, bool forceLinkableLoad)
{
    m_repRef = access;
    m_source = &source;
    m_target = &target;
    // Both start equal, and Compute reads the strict flag only when modified data may be unloaded.
    // With `keepModifiedData` false, the first computation passes UnloadModifiedData without
    // StrictSynchro, and one after Recompute adds it; with true, neither option is passed, before
    // Recompute or after.
    m_keepModifiedData = m_strictSynchro = keepModifiedData;
    m_noSwitchExits = noSwitchExits;
    m_forceLinkableLoad = forceLinkableLoad;
    return Compute();
}

HRESULT Request::Compute()
{
    using namespace QORTyxTransitionOption;
    unsigned options = (m_noSwitchExits ? NoSwitchExits : 0) | (m_forceLinkableLoad ? ForceLinkableLoad : 0);
    if (!m_keepModifiedData)
        options |= UnloadModifiedData | (m_strictSynchro ? StrictSynchro : 0);

    m_toLoad.clear();
    m_additional.clear();
    m_toUnload.clear();
    const HRESULT result = m_source->ComputeTransition(m_target->GetName(), m_repRef, options, m_flags, m_toLoad,
                                                       m_additional, m_toUnload);
    // Other success codes count as refusals too: S_FALSE becomes E_TYX_TransitionRefused.
    return m_result = result == S_OK ? S_OK : E_TYX_TransitionRefused;
}

HRESULT Request::Recompute()
{
    m_strictSynchro = true;
    return Compute();
}

void Request::CheckComputation(Check part)
{
    if (!QORTyxAreDevelopmentChecksActive())
        return;
    QOR_ASSERT_TEXT(m_result != E_PENDING, "m_RC != E_PENDING");

    // The unloading changes what a computation finds: it takes away the modified data that excused a stale stream.
    if (m_state != State::Computed && (m_flags & QORTyxTransitionFlag::UnloadsModifiedAuthoring) && !m_strictSynchro)
        return;

    // A copy is computed so that the stored lists and flags stay as they are. The assertions below
    // also demand a successful computation, so a request that is refused again fails them
    // whichever part is asked for.
    Request again(*this);
    const HRESULT computed = again.Compute();
    QOR_ASSERT_TEXT(computed == S_OK, "S_OK == hr");
    QOR_ASSERT_TEXT(part != Check::Flags || again.m_flags == m_flags, "mode != 1 || Flags == _Flags");
    QOR_ASSERT_TEXT(part != Check::SDsToLoad || again.m_toLoad == m_toLoad,
                    "mode != 2 || AreSDsListsEqual(_SDsToLoad, SDsToLoad)");
    QOR_ASSERT_TEXT(part != Check::SDsToUnload || again.m_toUnload == m_toUnload,
                    "mode != 3 || AreSDsListsEqual(_SDsToUnload, SDsToUnload)");
    QOR_ASSERT_TEXT(again.m_result == m_result, "hr == RC");
}

unsigned Request::GetFlags()
{
    CheckComputation(Check::Flags);
    return m_flags;
}

HRESULT Request::GetSDsToLoad(QORTyxSDList& descriptors)
{
    CheckComputation(Check::SDsToLoad);
    descriptors = m_toLoad;
    return S_OK;
}

HRESULT Request::GetAdditionalSDsForLoad(QORTyxSDList& descriptors)
{
    CheckComputation(Check::SDsToLoad);
    descriptors = m_additional;
    return S_OK;
}

HRESULT Request::LoadSDs(unsigned char& anythingLoaded)
{
    anythingLoaded = 0;
    QOR_ASSERT_TEXT(m_repRef.IsUsable(), "_RepRef.IsUsable()");
    QORTyxSDList descriptors;
    static_cast<void>(GetSDsToLoad(descriptors));  // always S_OK
    for (const QORRef<SD>& descriptor : descriptors) {
        QOR_RETURN_IF_FAILED(LoadDocumentForStreamDescriptor(*descriptor));
        anythingLoaded = 1;
    }
    return S_OK;
}

HRESULT Request::UnloadSDs()
{
    CheckComputation(Check::SDsToUnload);
    return UnloadDocuments(QORTyxSDList(m_toUnload));
}

HRESULT Request::UnloadDocuments(const QORTyxSDList& descriptors)
{
    if (descriptors.empty())
        return S_FALSE;
    // The descriptors let go of their documents only after the transaction has succeeded; on a
    // failure they stay attached.
    QOR_RETURN_IF_FAILED(UnloadTogether(descriptors));
    for (const QORRef<SD>& descriptor : descriptors)
        static_cast<void>(descriptor->DetachDocument(false));  // never fails
    return S_OK;
}
