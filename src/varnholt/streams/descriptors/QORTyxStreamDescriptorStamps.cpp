#include "varnholt/base/diagnostics/QORTyxXmlTraces.h"
#include "varnholt/base/reporting/QORTyxErrorContext.h"
#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/base/settings/QORTyxVariables.h"
#include "varnholt/platform/components/QORProxyTransaction.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/system/Switches.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/access/QORTyxStreamDescriptorsMediator.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"
#include "varnholt/streams/saving/QORTyxStreamDescriptorSessionService.h"
#include "varnholt/undo/services/QORTyxTransactionsStatsMakerAccess.h"

using Access = QORTyxComponentStreamsAccess;
using Key = QORTyxLoadableDataUniqueKey;
using SD = QORTyxStreamDescriptorObjectImpl;

namespace {

bool Is(const SD& descriptor, const Key& key)
{
    return descriptor.GetKey().MatchFormatAndRole(key);
}

/// The stream of the first of these formats and roles that the component has.
template <class... Keys>
const SD* FirstOf(const Access& access, const Keys&... keys)
{
    const SD* found = nullptr;
    ((found = access.GetSDByFormatAndRole(keys.GetFormat(), keys.GetRole())) || ...);
    return found;
}

const SD* FindFollowedStream(const SD& descriptor, const Access& access)
{
    if (Is(descriptor, Key::AuthoringDerivedFromCollaborative()))
        return FirstOf(access, Key::AuthoringCollaborative(), Key::Authoring());
    if (Is(descriptor, Key::AuthoringVisuDerivedFromCollaborative())
        || Is(descriptor, Key::AuthoringVisu2DerivedFromCollaborative()))
        return FirstOf(access, Key::AuthoringDerivedFromCollaborative(), Key::AuthoringCollaborative(),
                       Key::Authoring());
    if (descriptor.GetKey().GetRole() == tyx_cst().DerivedFromCollaborative)
        return nullptr;
    if (descriptor.GetKey().HasCollaborativeRole()
        || (Is(descriptor, Key::Authoring()) && descriptor.GetLateType() == tyx_cst().QORNonZYREXDocument))
        return FirstOf(access, Key::Authoring());
    return access.GetMainAuthoringSD();
}

int StampOf(const QORTyxSDModificationStatus& stamps, QORTyxSynchroSource source, int otherwise)
{
    switch (source) {
    case QORTyxSynchroSource::Session:
        return stamps.session;
    case QORTyxSynchroSource::LastStream:
        return stamps.lastStream;
    case QORTyxSynchroSource::Stamp3:
        return stamps.stamp3;
    case QORTyxSynchroSource::LastMemoryStream:
        return stamps.lastMemoryStream;
    case QORTyxSynchroSource::LastLocalSave:
        return stamps.lastLocalSave;
    case QORTyxSynchroSource::LastSave:
        return stamps.lastSave;
    }
    return otherwise;
}

/// The visualisation of another CAD system's document follows that document, or the older-generation data made from it.
[[nodiscard]] HRESULT FindOlvixAuthoringStamp(const SD& descriptor, const Access& access, int& stamp)
{
    const SD* followed = access.GetGlobalMasterSD();
    if (!followed)
        return E_FAIL;
    if (Is(descriptor, Key::AuthoringVisu()) && descriptor.GetSynchroStamp() != followed->GetSessionStamp())
        followed = access.GetSDByKey(Key::AuthoringZYREXGubINZil());
    if (!followed)
        return S_FALSE;
    stamp = followed->GetSessionStamp();
    return S_OK;
}

void TraceSynchroState(const SD& descriptor, const char* kind, int authoringStamp)
{
    if (!QORTyxXmlTraces::IsActive() || !QORTyxXmlTraces::IsAliasRequested("SD_SYNCHRO_STAMPS")
        || !QORTyxXmlTraces::IsAliasRequested("SD_SYNCHRO_STATE"))
        return;
    QORTyxXmlTraces::GetTyxXmlTracer("SynchroStamp", varnholt::trace::kInfo, SDMessage(descriptor.GetImpl()))
        << kind << "AuthoringWsStamp " << authoringStamp << " _CurSynchroStamp " << descriptor.GetSynchroStamp()
        << EndXmlMessage;
}

void RefuseChangeUnderUnsavedCollaborativeStreams(const Access& access)
{
    for (const SD* follower : {access.GetCollaborativeSD(), access.GetDerivedFromCollaborativeSD()}) {
        if (!follower || follower->IsUnmodified())
            continue;
        constexpr const char* kKey = "ERR_TYX_0902";
        constexpr const char* kCatalog = "QOROMSaveLoadError.QORNls";
        const QORRef<QORError> error =
            QORTyxErrorContext(access.GetComponentId()).LogTyxError(kKey, kCatalog, QORErrorType::Error);
        (error ? error : QORMakeRef<QORError>(kKey, kCatalog))->Throw(__FILE__, __LINE__);
    }
}

const char* RunningTransactionName()
{
    if (QORProxyTransaction::IsUnder(QorPLMTransactionCloning))
        return "QorPLMTransactionCloning";
    if (QORProxyTransaction::IsUnder(QorPLMTransactionDuplicate))
        return "QorPLMTransactionDuplicate";
    if (QORProxyTransaction::IsUnder(QorPLMTransactionLocalSave | QorPLMTransactionSave))
        return "QorPLMTransactionLocalSave or QorPLMTransactionSave";
    return nullptr;
}

[[nodiscard]] HRESULT Answer(bool yes)
{
    return yes ? S_OK : S_FALSE;
}

}  // namespace

bool SD::IsUnmodified() const
{
    return m_stamps.lastSave == m_stamps.session && m_stamps.lastLocalSave == m_stamps.session;
}

bool SD::IsStampInSynchro(QORVrimStampPurpose purpose) const
{
    switch (purpose) {
    case QORVrimStampPurpose::LastStream:
        return m_stamps.lastStream == m_stamps.session;
    case QORVrimStampPurpose::LastSave:
        return m_stamps.lastSave == m_stamps.session;
    case QORVrimStampPurpose::LastLocalSave:
        return m_stamps.lastLocalSave == m_stamps.session;
    }
    QOR_FAIL("0");
}

void SD::ResetStampsForDuplicate()
{
    if (m_stamps.lastMemoryStream == m_stamps.lastSave || m_stamps.lastMemoryStream == m_stamps.lastLocalSave)
        m_stamps.lastMemoryStream = 0;
    m_stamps.lastSave = m_stamps.lastLocalSave = m_stamps.stamp3 = 0;
}

void SD::ResetStampsForCopy()
{
    m_stamps = {.session = m_stamps.session};
    if (IsOwnSynchroReference())
        m_synchroStamp = 0;
}

void SD::MarkSDAsModifiedSinceLastStreamOperation(bool propagate)
{
    const Access access(m_component);
    if (access.IsInCollaborativeReadAccess())
        QORSysLogAbend("No stream can be modified in Collaborative Access");
    if (Is(*this, Key::Authoring()))
        RefuseChangeUnderUnsavedCollaborativeStreams(access);

    // Another process may have made the stored stamp in this very second: the same one would hide the change.
    m_previousSessionStamp = m_stamps.session;
    do
        m_stamps.session = static_cast<int>(QORTyxStreamDescriptorSessionService::StaticComputeWs());
    while (m_stamps.session == m_stamps.lastSave);
    m_streamSize = QORTyxStreamDescriptorObjectQualifiers::kUnknownSize;

    if (QORTyxXmlTraces::IsActive())
        TraceModification(propagate);
    if (propagate)
        static_cast<void>(access.GetMediator()->DispatchNotification(this));  // answers only S_OK or S_FALSE
    if (QORTyxTransactionsStatsMakerAccess::AreStatsActivated())
        QORTyxTransactionsStatsMakerAccess::NoticeDocModification(m_document.Get());
}

void SD::TraceModification(bool propagate) const
{
    enum Level { MainStream = 1, EveryStream = 2 };

    const auto trace = [&] {
        return QORTyxXmlTraces::GetTyxXmlTracer("SD_Modification", varnholt::trace::kError, SDMessage(GetImpl()), 0,
                                                varnholt::trace::kDeprecatedTag);
    };
    if (const char* transaction = propagate ? RunningTransactionName() : nullptr) {
        trace() << "MarkSDAsModifiedSinceLastStreamOperation during " << transaction << EndXmlMessage;
        return;
    }
    const int level = varnholt::IntVariable<"TYX_XML_TRACE_SDMOD">();
    const bool isFirstChange = m_stamps.lastStream == m_previousSessionStamp;
    if (isFirstChange && (level == EveryStream || (level == MainStream && Is(*this, Key::Authoring()))))
        trace() << "MarkSDAsModifiedSinceLastStreamOperation with iPropagateToVRIM=" << propagate << EndXmlMessage;
}

HRESULT SD::RetrieveNextSynchroStamp(int& stamp) const
{
    return RetrieveNextSynchroStamp(Access(m_component), stamp);
}

HRESULT SD::RetrieveNextSynchroStamp(const Access& access, int& stamp) const
{
    const SD* const followed = FindFollowedStream(*this, access);
    if (followed)
        stamp = followed->GetSessionStamp();
    return Answer(followed);
}

bool SD::IsOwnSynchroReference() const
{
    return IsGlobalMaster() || GetKey().GetRole() == tyx_cst().ZYREXGub;
}

HRESULT SD::SynchronizeAfterTransaction()
{
    int authoringStamp = IsOwnSynchroReference() ? m_stamps.lastStream : 0;
    const HRESULT result = IsOwnSynchroReference() ? S_OK : RetrieveNextSynchroStamp(authoringStamp);
    m_synchroStamp = authoringStamp;

    if (QORTyxXmlTraces::IsActive() && QORTyxXmlTraces::IsAliasRequested("SD_SYNCHRO_STAMPS")) {
        QORTyxXmlTraces::GetTyxXmlTracer("SynchroStamp", result, SDMessage(this), 0, varnholt::trace::kDeprecatedTag)
            << "SDObjectImpl: SynchronizeAfterTransaction AuthoringWsStamp=" << authoringStamp
            << " _CurSynchroStamp=" << m_synchroStamp << EndXmlMessage;
    }
    return result;
}

HRESULT SD::IsSynchronized(QORTyxSynchroData& data, QORTyxSynchroSource source) const
{
    const bool isArchive = GetKey().GetRole() == tyx_cst().Archive;
    if (IsOwnSynchroReference()) {
        if (!isArchive) {
            TraceSynchroState(*this, "SDObjectImpl: IsSynchronized Authoring ", m_stamps.lastStream);
            QOR_CHECK_TEXT(m_synchroStamp == m_stamps.lastStream,
                           "_CurSynchroStamp == _ModificationStatus._wsLastStream");
        }
        return S_OK;
    }
    if (IsExtended() || MatchFormatAndRole(QORTyxStreamDescriptorFormat_AuthoringVisu, tyx_cst().EXTENDED))
        return S_OK;
    if (QORTyxVariables::CollaborativeAccess() && GetKey().HasCollaborativeRole())
        return IsCollaborativeStreamSynchronized(data.access);

    if (data.access.IsOlvixRepRef()) {
        if (const HRESULT result = FindOlvixAuthoringStamp(*this, data.access, data.authoringStamp); result != S_OK)
            return result;
        data.RetrieveNextSynchroStampRC = S_OK;
    } else if (data.RetrieveNextSynchroStampRC == E_PENDING) {
        const SD* const main = data.access.GetMainAuthoringSD(true);
        if (main)
            data.authoringStamp = StampOf(main->m_stamps, source, data.authoringStamp);
        data.RetrieveNextSynchroStampRC = Answer(main);
    }

    TraceSynchroState(*this, "SDObjectImpl: IsSynchronized Secondary-Extended ", data.authoringStamp);
    if (data.RetrieveNextSynchroStampRC == S_OK)
        return Answer(m_synchroStamp == data.authoringStamp);
    QOR_ASSERT(data.RetrieveNextSynchroStampRC == S_FALSE);
    return Answer(GetFormat() == QORTyxStreamDescriptorFormat_IndexRep
                  || (isArchive && QORTyxVariables::StreamsOnEntities()));
}

/// These streams make a chain, of which each link must have been made from the stored state of the one before: the
/// native stream, the collaborative one, the document derived from it, and its visualisations.
HRESULT SD::IsCollaborativeStreamSynchronized(const Access& access) const
{
    const SD* const native = FirstOf(access, Key::Authoring());
    if (Is(*this, Key::AuthoringCollaborative()) || Is(*this, Key::AuthoringInvalidCollaborative()))
        return native ? Answer(m_synchroStamp == native->m_watermarkStamp) : E_FAIL;

    const bool isVisualization = Is(*this, Key::AuthoringVisuDerivedFromCollaborative())
                                 || Is(*this, Key::AuthoringVisu2DerivedFromCollaborative());
    if (!isVisualization && !Is(*this, Key::AuthoringDerivedFromCollaborative()))
        return S_FALSE;

    const SD* const collaborative = access.GetCollaborativeSD() ? access.GetCollaborativeSD() : native;
    const SD* const followed = isVisualization ? access.GetDerivedFromCollaborativeSD() : collaborative;
    if (!collaborative || !followed)
        return E_FAIL;

    const auto follows = [](const SD* stream, const SD* origin) {
        return !origin || origin == stream || stream->m_storedSynchroStamp == origin->m_watermarkStamp;
    };
    return Answer(m_synchroStamp == followed->m_watermarkStamp && follows(followed, collaborative)
                  && follows(collaborative, native));
}
