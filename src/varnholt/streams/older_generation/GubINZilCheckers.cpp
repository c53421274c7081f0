/*
 * Finds out in two separate ways whether the older-generation data of rep-refs can be used. The
 * loading checker collects a batch together with its current modes, switches it to full edit in
 * one engine, keeps the errors and then sends the rep-refs back one by one, so components are
 * added before its RunCheck and results are read after it. The certification checker leaves the
 * rep-ref's mode alone and opens a document of its own from the rep-ref's stream, under a
 * temporary storage manager. It looks for a refusal among the incidents of that loading and
 * records the verdict on the rep-ref, where GetGubInZilCertificationStatus reads it.
 */
#include "varnholt/streams/older_generation/GubINZilCheckers.h"

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/loading/rules/QORTyxLoadingModeRule.h"
#include "varnholt/loading/rules/QORTyxLoadingModeRuleSet.h"
#include "varnholt/loading/stream_reading/QORITyxStreamQueryEngine.h"
#include "varnholt/loading/switch_engine/QORTyxSwitchSessionService.h"
#include "varnholt/naming/locating/QORBindParameters.h"
#include "varnholt/platform/components/Diagnostics.h"
#include "varnholt/platform/components/QORIZogSwitchEngine.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/errors/Incidents.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/storage/QORILockBytes.h"
#include "varnholt/platform/system/Environment.h"
#include "varnholt/platform/system/Files.h"
#include "varnholt/platform/system/Paths.h"
#include "varnholt/storage/managers/DocumentFileNames.h"
#include "varnholt/storage/managers/QORStorageManager.h"
#include "varnholt/storage/open_save/QORTyxPrivateLoadPersistServices.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"
#include "varnholt/streams/older_generation/GubINZilData.h"
#include "varnholt/undo/services/QORTyxSpecialStepHandler.h"
#include "varnholt/undo/services/QORTyxUndoRedoLifeCycleManager.h"

#include <algorithm>
#include <ranges>

namespace {

using Access = QORTyxComponentStreamsAccess;
using Certifier = QORTyxGubINZilCertificationChecker;
using LoadingChecker = QORTyxGubINZilDataLoadingChecker;
using Verdict = QORTyxGubINZilCertification;

[[nodiscard]] HRESULT CreateEngineFor(const QORUnicodeString& mode, QORRef<QORIZogSwitchEngine>& engine)
{
    QOR_RETURN_IF_FAILED(QORTyxSwitchSessionService().CreateSwitchEngine(engine.Out()));
    QORTyxLoadingModeRuleSet rules;
    QOR_RETURN_IF_FAILED(rules.AddALoadingModeRule(QORTyxDefaultLoadingModeRule(mode)));
    return engine->AddLoadingModeRuleSet(rules);
}

/// By an engine of its own, since an engine keeps its objects and has one default rule.
[[nodiscard]] HRESULT RestoreMode(QORBaseUnknown& repRef, const QORUnicodeString& mode)
{
    // Results are compared with S_OK, so a mere S_FALSE from the engine also counts as a failure
    // here. An empty mode gives no rule to build and fails before an engine is made.
    QORRef<QORIZogSwitchEngine> engine;
    QORListPtrQORZogSwitchOperation failed;
    if (mode.IsEmpty() || FAILED(CreateEngineFor(mode, engine)) || engine->AddObjectToSwitch(&repRef) != S_OK
        || engine->Validate(failed) != S_OK || !failed.IsEmpty() || engine->Execute(failed) != S_OK
        || !failed.IsEmpty())
        return E_FAIL;
    QORUnicodeString reached;
    // The engine's success is not enough: the mode is read again, and a rep-ref that ended up in
    // another one gives E_UNEXPECTED.
    return SUCCEEDED(Access(&repRef).GetCurrentLoadingMode(reached)) && reached == mode ? S_OK : E_UNEXPECTED;
}

QORUnicodeString FindFreeStorageName()
{
    // Takes the lowest number without a storage manager: with 1 and 3 in use the name ends in 2.
    // Nothing reserves the name, so the caller has to create its manager at once.
    for (int number = 1;; ++number) {
        QORUnicodeString name = varnholt::kInMemoryMark + QORUnicodeString::FromNumber(number);
        if (!QORStorageManager::GetStorageManager(name))
            return name;
    }
}

/// Whether a modeler refuses the data. No incident of the loading stays.
bool LoadContainersAndSeeRefusal(QORStorageManager& manager, QORDocument& document)
{
    constexpr std::string_view kRefusal = "ERR_ZERK_VN11";
    const QORIRuzIncidentCollector_var collector = QORRuzIncidentCollectorFactory::GetIncidentCollector();
    const auto incidents = [&] { return collector ? collector->ListIncidents() : std::vector<QORRef<QORError>>(); };
    // The collector may already hold incidents from before this loading. Their number is kept so
    // that the search can skip them: with 3 before and 5 after, the last 2 are looked at. Without
    // a collector both lists are empty and the answer is false.
    const std::size_t earlier = incidents().size();

    QORRuzIncidentGroup group;
    // Runs after the return value has been computed, so the group is emptied only when the
    // incidents have been searched.
    const varnholt::ScopeExit withdraw([&] { group.Empty(); });
    const varnholt::ScopedValue checking(Certifier::s_CheckInProgress, true);
    static_cast<void>(manager.LoadAllContainers(&document));  // the refusal is looked for among the incidents
    const auto all = incidents();
    return std::ranges::any_of(all | std::views::drop(earlier), [&](const QORRef<QORError>& error) {
        return error->GetMsgId() == kRefusal || error->GetNLSMessage().Contains(kRefusal);
    });
}

}  // namespace

HRESULT LoadingChecker::AddComponentToCheck(QORBaseUnknown* object)
{
    QORComponentId component;
    QOR_RETURN_IF_FAILED(QORComponentId::Get(object, component));
    const Access access(component);
    if (access.IsRepRefNull())
        return E_INVALIDARG;
    // The mode is taken now because RunCheck moves the rep-ref away from it and has no other
    // record of where to send it back.
    QORUnicodeString mode;
    QOR_RETURN_IF_FAILED(access.GetCurrentLoadingMode(mode));
    // Passes on S_FALSE as well as errors, so a rep-ref without such data never enters the batch.
    if (const HRESULT older = QORTyxIsGubINZilData(access.GetRepRef()); older != S_OK)
        return older;
    return m_formerModes.Insert(access.GetRepRef(), mode) ? S_OK : E_FAIL;
}

HRESULT LoadingChecker::RunCheck()
{
    QORRef<QORIZogSwitchEngine> engine;
    QOR_RETURN_IF_FAILED(CreateEngineFor(tyx_cst().AuthoringFullEdit_Mode, engine));
    // A rep-ref that the engine does not take ends the check here, before a switch has run, so
    // there is no mode to restore.
    for (const auto& [repRef, mode] : m_formerModes)
        QOR_RETURN_IF_FAILED(engine->AddObjectToSwitch(repRef.Get()));

    // What the validation refuses stays where it is and is no loading failure; a validation that fails for some objects
    // still executes the others. Only a switch that may not run now leaves nothing to execute.
    QORListPtrQORZogSwitchOperation refused;
    QORListPtrQORZogSwitchOperation failed;
    // E_PENDING also returns before Execute, with the batch still in its former modes.
    if (const HRESULT validation = engine->Validate(refused); validation == E_PENDING)
        return validation;
    static_cast<void>(engine->Execute(failed));  // what failed is in the list, which the check reports
    for (const QORZogSwitchOperation* operation : failed) {
        // An operation without component or error cannot be listed, but it still makes the answer
        // S_FALSE, since that depends on the engine's own list. S_FALSE with nothing to iterate
        // over is therefore possible.
        if (operation && operation->GetComponent() && operation->GetAssociatedError())
            m_failures.Set(operation->GetComponent(), operation->GetAssociatedError());
    }

    for (const auto& [repRef, mode] : m_formerModes)
        QOR_RETURN_IF_FAILED(RestoreMode(*repRef, mode));
    return YesOrNo(failed.IsEmpty());
}

QORQuvMapIter<QORRef<QORBaseUnknown>, QORRef<QORError>> LoadingChecker::GetIterator() const
{
    return QORQuvMapIter<QORRef<QORBaseUnknown>, QORRef<QORError>>(m_failures);
}

// Writes two lines for a failure, the identifier and then the message, with fixed texts where one
// of them cannot be had. Without failures the text is empty and is written all the same.
HRESULT LoadingChecker::Dump(const QORUnicodeString& fileName) const
{
    QORUnicodeString text;
    for (const auto& [repRef, error] : m_failures) {
        QORComponentId component;
        text += SUCCEEDED(QORComponentId::Get(repRef.Get(), component))
                    ? QORIxoDumpServices::ConvertExternalIDForDump(component)
                    : "unknownID for component by QORTyxGubINZilDataLoadingChecker";
        text += "\n" + (error ? error->GetNLSMessage() : "unknown error by QORTyxGubINZilDataLoadingChecker") + "\n";
    }
    const char* const folder = quv_env().PESK_GWIN_OUT;
    // The folder is tested first because the environment may not define it; the path is then never
    // joined.
    return folder && SUCCEEDED(varnholt::ReplaceFileContent(varnholt::JoinPath(folder, fileName), text)) ? S_OK
                                                                                                         : E_UNEXPECTED;
}

bool Certifier::s_CheckInProgress = false;

HRESULT Certifier::RunCheck(QORBaseUnknown* object)
{
    if (const HRESULT older = QORTyxIsGubINZilData(object); older != S_OK)
        return older;
    const Access access(object);
    // A recorded verdict is answered without loading again: Accepted gives S_OK, Refused gives
    // S_FALSE.
    if (const Verdict verdict = access.GetGubINZilCertificationStatus(); verdict != Verdict::NoVerdict)
        return YesOrNo(verdict == Verdict::Accepted);
    QORUnicodeString mode;
    QOR_RETURN_IF_FAILED(access.GetCurrentLoadingMode(mode));
    // Data in an edit mode passes without a trial, and no verdict is recorded, so a later call in
    // another mode still does the real check.
    if (mode == tyx_cst().AuthoringFullEdit_Mode || mode == tyx_cst().PartEdit_Mode)
        return S_OK;

    Access::SD* const sd = access.GetSDByKey(QORTyxLoadableDataUniqueKey::AuthoringZYREXGubINZil());
    if (!sd)
        return E_INVALIDARG;
    if (sd->GetDocument())
        return E_UNEXPECTED;
    using Engine = QORITyxStreamQueryEngine;
    QORRef<QORILockBytes2> stream;
    QORRef<QORIDocId> id;
    if (FAILED(Engine::QueryOneStream(sd, Engine::AnyLateType | Engine::AcceptAuthoring, stream))
        || FAILED(sd->GetDocId(id)))
        return E_FAIL;

    const HRESULT result = OpenDocumentSilently(id.Get(), stream.Get());
    // S_OK and S_FALSE are both verdicts and are recorded. An error says nothing about the data,
    // so the status stays NoVerdict and the next call tries again.
    if (SUCCEEDED(result))
        access.SetGubINZilCertificationStatus(result == S_OK ? Verdict::Accepted : Verdict::Refused);
    return result;
}

// Sets up everything the trial needs and undoes it through scope guards, which run in reverse
// order: the document is closed first, then the step is stopped, and the load settings come back
// last. A new step belongs at the place that gives it the right turn in that order.
HRESULT Certifier::OpenDocumentSilently(QORIDocId* id, QORILockBytes2* lockBytes)
{
    if (!id || !lockBytes)
        return E_INVALIDARG;
    const varnholt::ScopedValue partial(QORStorageManager::_LoadMode, QORLoadMode::Partial);
    // Must be read before ProhibitLoad changes it. If loading was prohibited already, the
    // prohibition belongs to an outer caller and is left in place.
    const bool loadWasProhibited = QORBindParameters::GetDefaultParams(QORParameterKind::LoadProhibited) == 1;
    QORBindParameters::ProhibitLoad();
    const varnholt::ScopeExit allowLoad([&] {
        if (!loadWasProhibited)
            QORBindParameters::ResetDefault();
    });

    varnholt::StorageManagerLease manager(FindFreeStorageName(), lockBytes);
    if (!manager)
        return E_FAIL;
    QORTyxSpecialStepHandler step(TYX_R_NONE, TYX_HM_DENYALL, false, TyxSpecialStepType::Open,
                                  "QORTyxGubINZilCertificationChecker:OpenDocumentSilently");
    QOR_RETURN_IF_FAILED(step.StartHandling());
    // On the way out: the check's result is the answer.
    const varnholt::ScopeExit stop([&] { static_cast<void>(step.StopHandling()); });
    QOR_RETURN_IF_FAILED(QORTyxUndoRedoLifeCycleManager::StartDocumentContext(TYX_OPENCONTEXTDOC));

    QORDocument* document = nullptr;
    // Captures the pointer by reference while it is still null, so it also cleans up when the
    // opening fails halfway. The local reference keeps the document alive through the release of
    // the lock, which the check after it relies on.
    const varnholt::ScopeExit close([&] {
        manager.End();
        if (const QORRef<QORDocument> opened = document) {
            // A document that the engine refused has no context to end.
            static_cast<void>(QORTyxUndoRedoLifeCycleManager::EndDocumentContext(*opened, true, TYX_OPENCONTEXTDOC));
            opened->ReleaseForLock(true);
            QOR_CHECK(opened->IsNull());
        }
    });
    bool seen = false;
    QOR_RETURN_IF_FAILED(InternalOpenDocument(*id, *manager, document, seen));
    return YesOrNo(!seen);
}

HRESULT Certifier::InternalOpenDocument(QORIDocId& id, QORStorageManager& manager, QORDocument*& document, bool& seen)
{
    QORSession* const session = QORSession::GetPtrSession();
    if (!session)
        return E_UNEXPECTED;
    QOR_RETURN_IF_FAILED(manager.OpenTransaction(QORStgTransaction::Load));
    QORUnicodeString type;
    if (FAILED(id.GetType(type)) || type.IsEmpty())
        return E_FAIL;
    manager.SetDocumentType(type);
    const QORListPtrQORDocument documents = manager.ProvideDocToLoad();
    if (documents.IsEmpty())
        return E_FAIL;

    // The list counts from 1, and an empty one was turned away above. The caller's pointer is set
    // before the next step that can fail, so its guard gives back the lock taken here.
    document = documents[1];
    document->AddRefForLock();
    const QORUnicodeString path = manager.GetFilePath();
    QOR_RETURN_IF_FAILED(QORTyxPrivateLoadPersistServices::UnstreamDocument(document, &id, nullptr, *session, &path));
    // A refusal is reported through the flag and not as an error; S_OK means that the trial took
    // place.
    seen = LoadContainersAndSeeRefusal(manager, *document);
    return S_OK;
}

// Reads the recorded status and never starts a check. NoVerdict also covers a rep-ref without such
// data and a query that failed.
QORTyxGubINZilCertification GetGubInZilCertificationStatus(QORBaseUnknown* object)
{
    if (!quv_env().admitsFea || QORTyxIsGubINZilData(object) != S_OK)
        return Verdict::NoVerdict;
    return Access(object).GetGubINZilCertificationStatus();
}
