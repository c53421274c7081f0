#include "varnholt/streams/collaborative/QORTyxCollaborativeStreamsManager.h"

#include "varnholt/base/diagnostics/QORTyxXmlTraces.h"
#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/base/settings/QORTyxVariables.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXStreamDescriptorServices.h"
#include "varnholt/loading/stream_reading/QORITyxStreamQueryEngine.h"
#include "varnholt/platform/components/QORProxySpace.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/platform/system/Files.h"
#include "varnholt/platform/system/Paths.h"
#include "varnholt/platform/vault/QORHovUrlAndStreamManager.h"
#include "varnholt/streams/access/QORTyxStreamDescriptorsMediator.h"
#include "varnholt/streams/access/StreamResults.h"
#include "varnholt/streams/collaborative/CollaborativeErrors.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"
#include "varnholt/streams/loading_modes/QORTyxLoadingMode.h"
#include "varnholt/streams/loading_modes/QORTyxSLDictionary.h"

#include <algorithm>

namespace {

using Key = QORTyxLoadableDataUniqueKey;
using Manager = QORTyxCollaborativeStreamsManager;
using SD = QORTyxStreamDescriptorObjectImpl;
using Status = CollaborativeStreamsStatus;
using varnholt::CollaborativeError;
using enum RepRefDataAccess;

Status ComputeStatus(const QORQuvArray<CollaborativeStreamInfo>& infos, bool ofOtherCadSystem)
{
    const auto find = [&](const Key& key) -> const CollaborativeStreamInfo* {
        const auto found =
            std::ranges::find_if(infos, [&](const auto& one) { return one.key.MatchFormatAndRole(key); });
        return found == infos.end() ? nullptr : &*found;
    };
    const auto* const valid = find(Key::AuthoringCollaborative());
    const auto* const stream = valid ? valid : find(Key::AuthoringInvalidCollaborative());
    const auto* const authoring = find(Key::AuthoringDerivedFromCollaborative());
    const auto* const visualisation = find(Key::AuthoringVisuDerivedFromCollaborative());

    if (visualisation && visualisation->synchronized != 0) {
        if (authoring && authoring->synchronized != 0)
            return Status::DerivedStreamsUsable;
        if (!authoring && !stream) {
            if (!ofOtherCadSystem)
                QORSysLogAbend("TYX Fatal Error : incoherent collaborative model");
            return Status::DerivedStreamsUsable;
        }
    }
    if (stream && stream->synchronized != 0)
        return valid ? Status::ValidStream : Status::InvalidStream;
    return Status::Unusable;
}

void ListModesOfCurrentAccess(const QORTyxComponentStreamsAccess& access, const QORTyxLoadingMode& plmMode,
                              Manager::Tuples& tuples)
{
    for (const auto& mode : QORTyxSLDictionary::Get().GetLoadingModes()) {
        if (mode->GetName() == tyx_cst().FullLoadingOfAll_Mode)
            continue;
        unsigned flags = 0;
        QORTyxSDList toLoad;
        QORTyxSDList additional;
        QORTyxSDList toUnload;
        if (mode != &plmMode
            && FAILED(plmMode.ComputeTransition(mode->GetName(), access, QORTyxTransitionOption::IgnoreLoadedState,
                                                flags, toLoad, additional, toUnload)))
            continue;
        QORQuvArray<Key> keys;
        for (const auto& sd : toLoad)
            keys.Append(sd->GetKey());
        tuples.Append(QORMakeRef<QORTyxAccessModeSdTuple>(access.GetMediator()->GetStreamsAccess(), mode->GetName(),
                                                          std::move(keys)));
    }
}

[[nodiscard]] HRESULT CopyStreamToFile(SD& sd, const QORUnicodeString& path)
{
    constexpr int kLongestPlainPath = 258;
    QORUnicodeString plainPath = path;
    plainPath.ReplaceAll("\\\\?\\", "");

    QORRef<QORILockBytes2> stream;
    QOR_RETURN_IF_FAILED(
        QORITyxStreamQueryEngine::QueryOneStream(&sd, QORITyxStreamQueryEngine::AcceptAuthoring, stream));
    QORRef<QORILockBytes2> file;
    QOR_RETURN_IF_FAILED(
        QORCreateFileILockBytes2(plainPath.GetLengthInChar() > kLongestPlainPath ? path : plainPath, file));
    return QORHovUrlAndStreamManager::CopyILB2ToILB2(stream.Get(), file.Get());
}

}  // namespace

QORTyxAccessModeSdTuple::QORTyxAccessModeSdTuple(RepRefDataAccess access, QORUnicodeString mode, QORQuvArray<Key> keys)
    : m_access(access)
    , m_mode(std::move(mode))
    , m_keys(std::move(keys))
{
}

QORTyxAccessModeSdTuple::QORTyxAccessModeSdTuple(RepRefDataAccess access, QORUnicodeString mode, const Key& key)
    : QORTyxAccessModeSdTuple(access, std::move(mode), QORQuvArray<Key>{key})
{
}

bool QORTyxAccessModeSdTuple::operator==(const QORTyxAccessModeSdTuple& other) const
{
    return m_access == other.m_access && m_mode == other.m_mode && std::ranges::is_permutation(m_keys, other.m_keys);
}

HRESULT Manager::GetRepRefStreamsAccess(RepRefDataAccess& oAccessInfos)
{
    if (!m_access.IsUsable())
        return CollaborativeError(E_INVALIDARG, "ERR_TYX_0906");
    oAccessInfos = m_access.GetMediator()->GetStreamsAccess();
    if (!QORTyxVariables::CollaborativeAccess())
        QOR_ASSERT(oAccessInfos != CollaborativeAccess && oAccessInfos != CollaborativeAccessWrite);
    return S_OK;
}

HRESULT Manager::SwitchRepRefStreamsAccess(RepRefDataAccess access)
{
    const HRESULT result = CheckAccessSwitch(access);
    if (result == E_FAIL)
        TraceFailure("SwitchRepRefStreamsAccess Failed, targetMode :", static_cast<int>(access));
    return FAILED(result) ? result : m_access.GetMediator()->SwitchStreamsAccess(access);
}

HRESULT Manager::CheckAccessSwitch(RepRefDataAccess access)
{
    QOR_RETURN_IF_FAILED(RequirePlmMode());
    QOR_RETURN_IF_FAILED(RequireCleanSession());
    if (access < AuthoringAccess || access > CollaborativeAccessWrite)
        return E_FAIL;
    if (access == CollaborativeAccess && !AreCollaborativeStreamsUsable())
        return CollaborativeError(E_FAIL, "ERR_TYX_0905");
    return S_OK;
}

Key Manager::GetMainAuthoringCanonicalType()
{
    const Key& key = GetMainAuthoringSDKey();
    return Key(key.GetFormat(), key.GetRole());
}

HRESULT Manager::GetAccessAndMainAuthoringCanonicalType(RepRefDataAccess& access, Key& key)
{
    key = GetMainAuthoringCanonicalType();
    return GetRepRefStreamsAccess(access);
}

HRESULT Manager::GetCollaborativeStreamInfos(QORQuvArray<CollaborativeStreamInfo>& infos, Status& status)
{
    infos.RemoveAll();
    status = Status::Unusable;
    QOR_RETURN_IF_FAILED(RequireMediator());
    QORTyxSynchroData synchro{m_access};
    for (const SD* sd : m_access.GetCollaborativeSDs())
        infos.Append({static_cast<unsigned char>(sd->IsSynchronized(synchro) == S_OK ? 1 : 0), sd->GetKey()});
    status = ComputeStatus(infos, m_access.IsOlvixRepRef());
    return S_OK;
}

HRESULT Manager::GetCollaborativeStreamInfos(QORQuvArray<CollaborativeStreamInfo>& infos)
{
    Status status;
    return GetCollaborativeStreamInfos(infos, status);
}

bool Manager::AreCollaborativeStreamsUsable()
{
    QORQuvArray<CollaborativeStreamInfo> infos;
    Status status;
    return SUCCEEDED(GetCollaborativeStreamInfos(infos, status))
           && (status == Status::DerivedStreamsUsable || status == Status::ValidStream);
}

bool Manager::_CollaborativeStreamsAreSynchro()
{
    QORQuvArray<CollaborativeStreamInfo> infos;
    return SUCCEEDED(GetCollaborativeStreamInfos(infos)) && !infos.IsEmpty()
           && std::ranges::all_of(infos, [](const CollaborativeStreamInfo& info) { return info.synchronized != 0; });
}

HRESULT Manager::GetLoadableKeys(QORQuvArray<Key>& keys)
{
    if (!keys.IsEmpty())
        return E_INVALIDARG;
    RepRefDataAccess access = Any;
    if (FAILED(GetRepRefStreamsAccess(access)) || access == Any)
        return E_FAIL;
    for (const auto& sd : m_access.GetSDs()) {
        if (sd->GetKey().HasCollaborativeRole() == (access != AuthoringAccess))
            keys.Append(sd->GetKey());
    }
    return YesOrNo(!keys.IsEmpty());
}

HRESULT Manager::ListAvailableModesTuples(Tuples& tuples, RepRefDataAccess access)
{
    if (!tuples.IsEmpty() || access < Any || access > CollaborativeAccess)
        return E_INVALIDARG;
    if (access == CollaborativeAccess && !QORTyxVariables::CollaborativeAccess())
        return E_FAIL;
    std::vector<RepRefDataAccess> kinds;
    if (access != CollaborativeAccess)
        kinds.push_back(AuthoringAccess);
    if (access != AuthoringAccess && AreCollaborativeStreamsUsable())
        kinds.push_back(CollaborativeAccess);

    const QORTyxLoadingMode* const plmMode = QORTyxLoadingMode::Find(tyx_cst().PLM_Mode);
    if (!plmMode)
        return E_FAIL;
    if (!m_access.IsUsable())
        return E_UNEXPECTED;
    for (const RepRefDataAccess kind : kinds) {
        const varnholt::ScopedValue pretended(m_access.GetMediator()->GetData().streamsAccess, kind);
        ListModesOfCurrentAccess(m_access, *plmMode, tuples);
    }
    return YesOrNo(!tuples.IsEmpty());
}

HRESULT Manager::ListAvailableModesTuplesFromCurrentAccess(Tuples& tuples)
{
    RepRefDataAccess access = Any;
    QOR_RETURN_IF_FAILED(GetRepRefStreamsAccess(access));
    return access == Any ? E_UNEXPECTED : ListAvailableModesTuples(tuples, access);
}

HRESULT Manager::SendCollaborativeStreamToFile(const QORUnicodeString& folder, const QORUnicodeString& fileName)
{
    if (!m_access.IsUsable())
        return CollaborativeError(E_INVALIDARG, "ERR_TYX_0906");
    HRESULT result = E_FAIL;
    if (QORFileAccess(folder, QORFileAccessMode::Exists) == 0) {
        SD* sd = m_access.GetSDByFormatAndRole(QORTyxStreamDescriptorFormat_Authoring, tyx_cst().Collaborative);
        if (!sd)
            sd = m_access.GetSDByFormatAndRole(QORTyxStreamDescriptorFormat_Authoring, {});
        if (!sd || !QORTyxNonZYREXStreamDescriptorServices::IsANonZYREXSDType(sd->GetLateType()))
            return CollaborativeError(E_FAIL, "ERR_TYX_0917");

        const QORUnicodeString& name = fileName.IsEmpty() ? sd->GetPersistencyName() : fileName;
        const bool leavesFolder = fileName.IsEmpty() && std::ranges::any_of(name.View(), varnholt::IsPathSeparator);
        result = leavesFolder ? E_INVALIDARG : CopyStreamToFile(*sd, varnholt::JoinPath(folder, name));
    }
    if (FAILED(result))
        TraceFailure("Failed to send collaborative stream to file with HR :", result);
    return result;
}

bool Manager::_IsRepInPlmMode()
{
    QORUnicodeString mode;
    return m_access.GetCurrentLoadingMode(mode) != E_TYX_ModeNotInitialized
           && (mode.IsEmpty() || mode == tyx_cst().PLM_Mode);
}

bool Manager::_IsSessionDirty()
{
    for (QORProxySpace space = QORProxySpace::NextSpace(); space; space = QORProxySpace::NextSpace(space)) {
        if (space.GetCategory() == QORPLMSpaceCategory::Session && space.GetName() == "ZYREX3D")
            return QORComponentIdSearch::Search({space, QORComponentIdFilter::kUnsaved}) == S_OK;
    }
    return false;
}

HRESULT Manager::RequireMediator()
{
    if (!QORTyxVariables::CollaborativeAccess())
        return E_FAIL;
    return m_access.IsUsable() ? S_OK : CollaborativeError(E_INVALIDARG, "ERR_TYX_0906");
}

HRESULT Manager::RequirePlmMode()
{
    QOR_RETURN_IF_FAILED(RequireMediator());
    return _IsRepInPlmMode() ? S_OK : CollaborativeError(E_FAIL, "ERR_TYX_0903");
}

HRESULT Manager::RequireCleanSession()
{
    return _IsSessionDirty() ? CollaborativeError(E_FAIL, "ERR_TYX_0904") : S_OK;
}

HRESULT Manager::RequireAuthoringAccess()
{
    const bool authoring = m_access.GetMediator()->GetStreamsAccess() == AuthoringAccess;
    return authoring ? S_OK : CollaborativeError(E_INVALIDARG, "ERR_TYX_0907");
}

HRESULT Manager::RequireStartOfGeneration()
{
    QOR_RETURN_IF_FAILED(RequirePlmMode());
    QOR_RETURN_IF_FAILED(RequireCleanSession());
    return RequireAuthoringAccess();
}

HRESULT Manager::RequireRunningGeneration(const char* traceText)
{
    QOR_RETURN_IF_FAILED(RequirePlmMode());
    if (m_access.GetMediator()->GetStreamsAccess() == CollaborativeAccessWrite)
        return S_OK;
    TraceFailure(traceText);
    return E_INVALIDARG;
}

void Manager::TraceFailure(std::string_view text, std::optional<int> number)
{
    if (!QORTyxXmlTraces::IsActive())
        return;
    QORTyxXmlTraces::GetTyxXmlTracer("CollaborativeStreams", varnholt::trace::kError,
                                     ComponentMessage(m_access.GetRepRef()), 0, varnholt::trace::kDeprecatedTag)
        << text << (number ? std::to_string(*number) : std::string()) << EndXmlMessage;
}
