#include "varnholt/streams/access/QORTyxStreamDescriptorsMediator.h"

#include "varnholt/base/reporting/QORTyxErrorContext.h"
#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/base/support/QORPLMSessionToolBox.h"
#include "varnholt/base/support/QORStreamDefinition.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORDocumentPrivateData.h"
#include "varnholt/exchange/import_export/QORTyxImportExportParameters.h"
#include "varnholt/platform/components/QORProxyTransaction.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/loading_modes/QORTyxLoadingMode.h"
#include "varnholt/streams/loading_modes/QORTyxLoadingModeTransitionRequest.h"
#include "varnholt/streams/representations/QORTyxRepRefSerializer.h"

#include <algorithm>
#include <unordered_map>

using Key = QORTyxLoadableDataUniqueKey;
using Mediator = QORTyxStreamDescriptorsMediator;
using SD = QORTyxStreamDescriptorObjectImpl;

namespace {

class QORTyxVRIMIterator : public QORIVrimIterator {
    QOR_CLASS(QORTyxVRIMIterator, QORIVrimIterator);

public:
    explicit QORTyxVRIMIterator(const QORTyxStreamDescriptors& descriptors)
        : m_descriptors(descriptors)
    {
    }

    [[nodiscard]] HRESULT Next(QORIVrimStreamDescriptorStreamAccess_var& stream) override
    {
        const QORRef<SD>* const next = m_descriptors.Next();
        stream = next ? next->Get() : nullptr;
        return stream ? S_OK : E_FAIL;
    }

private:
    QORQuvIter<QORRef<SD>> m_descriptors;
};

/// The claim of a stream to stand for its representation. The first of the highest claim wins.
enum class Claim { None, Unranked, OlderGeneration, OlderGenerationInNewer, Main };

Claim ClaimOf(const Key& key)
{
    const QORUnicodeString& role = key.GetRole();
    if (role == tyx_cst().Archive)
        return Claim::Unranked;
    if (key.GetFormat() != QORTyxStreamDescriptorFormat_Authoring)
        return Claim::None;
    if (role.IsEmpty())
        return Claim::Main;
    if (role == tyx_cst().ZYREXGubINZil)
        return Claim::OlderGenerationInNewer;
    if (role == tyx_cst().ZYREXGub)
        return Claim::OlderGeneration;
    return role == tyx_cst().Collaborative || role == tyx_cst().DerivedFromCollaborative ? Claim::Unranked
                                                                                         : Claim::None;
}

auto FindByKey(const QORTyxStreamDescriptors& descriptors, const Key& key)
{
    return std::ranges::find(descriptors, key, &SD::GetKey);
}

[[nodiscard]] HRESULT EndTransaction(SD& descriptor, QORTyxTransactionType type, bool success)
{
    switch (type) {
    case QORTyxTransactionType::Save:
        return descriptor.Stream(success);
    case QORTyxTransactionType::LocalSave:
        return descriptor.LocalSave(success);
    case QORTyxTransactionType::OtherStreaming:
        return descriptor.CleanStatusAfterTransaction(success);
    case QORTyxTransactionType::Unload:
        return descriptor.Unload(success);
    case QORTyxTransactionType::Cloning:
        return descriptor.ExportForCloning(success);
    }
    QOR_FAIL("0");
}

}  // namespace

QOR_ANSWERS(QORTyxVRIMIterator, QORIVrimIterator);

QORTyxStreamGenerationRequest::QORTyxStreamGenerationRequest(Key streamKey, QORUnicodeString streamExtension,
                                                             std::uint8_t requestFlags,
                                                             QORTyxImportExportParameters* exportParameters,
                                                             QORIComponent* source)
    : key(std::move(streamKey))
    , extension(std::move(streamExtension))
    , flags(requestFlags)
    , parameters(exportParameters)
    , component(source)
{
}

QORTyxStreamGenerationRequest::QORTyxStreamGenerationRequest(const QORTyxStreamGenerationRequest&) = default;
QORTyxStreamGenerationRequest& QORTyxStreamGenerationRequest::operator=(const QORTyxStreamGenerationRequest&) = default;
QORTyxStreamGenerationRequest::~QORTyxStreamGenerationRequest() = default;

QORTyxStreamDescriptorsMediatorData::QORTyxStreamDescriptorsMediatorData()
    : repRefRecord(std::make_unique<QORTyxRepRefSerializer>())
{
}

QORTyxStreamDescriptorsMediatorData::~QORTyxStreamDescriptorsMediatorData() = default;

struct Mediator::GenerationParameters : std::unordered_map<Key, QORRef<QORTyxImportExportParameters>> {};

Mediator::QORTyxStreamDescriptorsMediator(const QORComponentId& owner)
    : QORIxoStreamDescriptorsMediator(owner)
{
}

Mediator::~QORTyxStreamDescriptorsMediator()
{
    if (m_data)
        QORTyxRepRefSerializer::RemovePendingRepRef(*this);
}

QORTyxStreamDescriptorsMediatorData& Mediator::GetData()
{
    if (!m_data)
        m_data = std::make_unique<QORTyxStreamDescriptorsMediatorData>();
    return *m_data;
}

HRESULT Mediator::ElectGlobalMaster()
{
    SD* elected = nullptr;
    Claim highest = Claim::None;
    for (const QORRef<SD>& descriptor : m_descriptors) {
        const Claim claim = ClaimOf(descriptor->GetKey());
        descriptor->SetFlag(SD::GlobalMaster, false);
        descriptor->SetFlag(SD::NotGlobalMaster);
        descriptor->SetFlag(SD::MasterFamily, claim != Claim::None);
        if (claim > highest) {
            highest = claim;
            elected = descriptor.Get();
        }
    }
    if (elected) {
        elected->SetFlag(SD::GlobalMaster);
        elected->SetFlag(SD::NotGlobalMaster, false);
    }
    return S_OK;
}

bool Mediator::IsSDUnderDeletion(const Key& key) const
{
    return m_data && FindByKey(m_data->sdsUnderDeletion, key) != m_data->sdsUnderDeletion.end();
}

HRESULT Mediator::ForgetSDUnderDeletion(const Key& key)
{
    if (!m_data)
        return S_FALSE;
    if (IsSDUnderDeletion(key))
        m_data->sdsUnderDeletion.erase(FindByKey(m_data->sdsUnderDeletion, key));
    return S_OK;
}

void Mediator::SetCurrentMode(QORTyxLoadingMode* mode)
{
    m_currentMode = mode;
}

void Mediator::SetCurrentTransitionRequest(QORTyxLoadingModeTransitionRequest* request)
{
    m_transitionRequest = request;
}

const QORTyxPendingSwitchSDs* Mediator::GetPendingSwitchSDs() const
{
    if (!m_data)
        return nullptr;
    const std::optional<QORTyxPendingSwitchSDs>& pending = m_data->pendingSwitchSDs;
    return pending ? &*pending : nullptr;
}

RepRefDataAccess Mediator::GetStreamsAccess() const
{
    return m_data ? m_data->streamsAccess : RepRefDataAccess::AuthoringAccess;
}

HRESULT Mediator::SwitchStreamsAccess(RepRefDataAccess kind)
{
    QORTyxStreamDescriptorsMediatorData& data = GetData();
    data.previousStreamsAccess = std::exchange(data.streamsAccess, kind);
    return S_OK;
}

HRESULT Mediator::EndStreamsAccessGeneration()
{
    if (!m_data)
        return E_FAIL;
    if (m_data->streamsAccess != RepRefDataAccess::CollaborativeAccessWrite)
        return S_FALSE;
    return SwitchStreamsAccess(m_data->previousStreamsAccess);
}

bool Mediator::HasSameGenerationParameters(const Key& key, const QORTyxImportExportParameters* parameters) const
{
    if (!parameters || !m_generationParameters)
        return false;
    const auto kept = m_generationParameters->find(key);
    return kept != m_generationParameters->end() && *kept->second == *parameters;
}

void Mediator::SetGenerationParameters(const Key& key, QORTyxImportExportParameters* parameters)
{
    if (parameters && !m_generationParameters)
        m_generationParameters = std::make_unique<GenerationParameters>();
    if (parameters)
        m_generationParameters->insert_or_assign(key, parameters);
    else if (m_generationParameters)
        m_generationParameters->erase(key);
}

HRESULT Mediator::GetVrimIterator(QORBaseUnknown_var& iterator)
{
    iterator = QORMakeRef<QORTyxVRIMIterator>(m_descriptors).Get();
    return S_OK;
}

HRESULT Mediator::IsModified(unsigned char& modified)
{
    bool found = false;
    const HRESULT result = FindModification(std::nullopt, found);
    modified = found ? 1 : 0;
    return result;
}

HRESULT Mediator::IsModifiedForPurpose(QORVrimStampPurpose purpose, unsigned char& modified)
{
    bool found = false;
    const HRESULT result = FindModification(purpose, found);
    modified = found ? 1 : 0;
    return result;
}

HRESULT Mediator::FindModification(std::optional<QORVrimStampPurpose> purpose, bool& modified) const
{
    const auto isModified = [&](const SD& descriptor) {
        return purpose ? !descriptor.IsStampInSynchro(*purpose) : !descriptor.IsUnmodified();
    };
    const auto awaitsRegeneration = [&](const QORTyxStreamGenerationRequest& request) {
        const auto descriptor = FindByKey(m_descriptors, request.key);
        return (request.flags & QORTyxStreamGenerationRequest::Regeneration) && descriptor != m_descriptors.end()
               && isModified(**descriptor);
    };
    modified = !m_generationRequests.empty()
               || (m_data && std::ranges::any_of(m_data->synchronizedGenerationRequests, awaitsRegeneration));

    bool answered = modified;
    for (const QORRef<SD>& descriptor : m_descriptors) {
        if (descriptor->HasAuthoringFormat() || descriptor->GetKey().GetRole() == tyx_cst().Archive) {
            answered = true;
            modified = modified || isModified(*descriptor);
        }
    }
    return answered ? S_OK : S_FALSE;
}

HRESULT Mediator::TouchMainAuthoringDocument(bool propagate)
{
    const auto main = std::ranges::find_if(
        m_descriptors, [](const QORRef<SD>& descriptor) { return ClaimOf(descriptor->GetKey()) == Claim::Main; });
    if (main == m_descriptors.end() || !(*main)->GetDocument())
        return E_FAIL;
    QORDocumentPrivateData* const pDPD = (*main)->GetDocument()->GetPrivateData();
    QOR_ASSERT(pDPD);
    // Nothing records this touch, so no undo of an earlier change may take the document back to its file.
    return pDPD->TouchUpdateStamp(propagate, false, true);
}

HRESULT Mediator::GetCurrentLoadingMode(QORUnicodeString& mode)
{
    return QORTyxComponentStreamsAccess(this).GetCurrentLoadingMode(mode);
}

HRESULT Mediator::UnloadToPLMMode()
{
    return QORTyxComponentStreamsAccess(this).SwitchToLoadingMode(
        tyx_cst().PLM_Mode, QORTyxSwitchOption::UnloadModifiedData | QORTyxSwitchOption::SkipStreamInMemory);
}

HRESULT Mediator::RemoveAllSDs()
{
    for (const QORRef<SD>& descriptor : std::exchange(m_descriptors, {}))
        descriptor->SetRemoved();
    m_generationRequests.clear();
    if (m_data) {
        m_data->delayedGenerationRequests.clear();
        m_data->synchronizedGenerationRequests.clear();
    }
    m_currentMode.Reset();
    m_transitionRequest.Reset();
    return S_OK;
}

HRESULT Mediator::ResetSDStampsForDuplicate()
{
    std::ranges::for_each(m_descriptors, &SD::ResetStampsForDuplicate);
    return S_OK;
}

HRESULT Mediator::ResetSDStampsForDuplicateOrCopy()
{
    if (QORIxoTransaction::IsUnder(QorPLMTransactionDuplicate))
        return ResetSDStampsForDuplicate();
    std::ranges::for_each(m_descriptors, &SD::ResetStampsForCopy);
    return S_OK;
}

HRESULT Mediator::SerializeRepRef(QORBinary& record)
{
    QOR_ASSERT_TEXT(!m_data || !m_data->repRefRecord->IsDeserialized(), "serializedView.IsDeserialized() == FALSE");
    QORTyxComponentStreamsAccess access(this);
    QORStreamDefinition stream;
    const HRESULT result = QORTyxRepRefSerializer::Serialize(access, stream);
    if (SUCCEEDED(result))
        record.Append(stream.GetMemoryBytes());
    return result;
}

HRESULT Mediator::UnserializeRepRef(const QORBinary& record, QORUnicodeString& mode)
{
    QORStreamDefinition stream(record.data(), record.size());
    const HRESULT result = GetData().repRefRecord->Deserialize(stream, mode);
    if (SUCCEEDED(result))
        QORTyxRepRefSerializer::AddPendingRepRef(*this);
    return result;
}

HRESULT Mediator::ApplyRepRef(bool apply)
{
    QORTyxComponentStreamsAccess access(this);
    return apply ? GetData().repRefRecord->Apply(access) : S_OK;
}

HRESULT Mediator::OnTransactionCompleted(QORTyxTransactionType type, bool success)
{
    HRESULT result = S_OK;
    for (const QORRef<SD>& descriptor : QORTyxStreamDescriptors(m_descriptors)) {
        if (const HRESULT ending = EndTransaction(*descriptor, type, success); FAILED(ending) && SUCCEEDED(result))
            result = ending;
    }

    const bool saved = success && type == QORTyxTransactionType::Save;
    if (saved)
        m_generationRequests.clear();
    if (!success)
        m_lastSynchronizedStamp = 0;
    ProcessDeletionMarks(type, success, m_descriptors);
    if (m_data) {
        if (saved)
            m_data->delayedGenerationRequests.clear();
        ProcessDeletionMarks(type, success, m_data->sdsUnderDeletion);
        m_data->gubInZilSaveAllowed = false;
    }
    return result;
}

void Mediator::ProcessDeletionMarks(QORTyxTransactionType type, bool success,
                                    QORTyxStreamDescriptors& descriptors) const
{
    QOR_ASSERT_TEXT(GetOwner(), "!!CID");
    for (std::size_t i = descriptors.size(); i-- > 0;) {
        SD& descriptor = *descriptors[i];
        if (!descriptor.HasFlag(SD::PreparedForDeletion))
            continue;
        if (success && type == QORTyxTransactionType::Save && !descriptor.GetDocument()) {
            descriptor.SetFlag(SD::Removed);
            descriptors.erase(descriptors.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        descriptor.SetFlag(SD::PreparedForDeletion, false);
        if (success) {
            QORTyxErrorContext(GetOwner())
                .DumpSDError(E_FAIL, descriptor.GetKey(), {}, "SD_DELETE", "ERR_TYX_SD_004", QORErrorType::Critical);
        }
    }
}

HRESULT Mediator::OnStreamCompleted(bool success)
{
    return OnTransactionCompleted(QORTyxTransactionType::Save, success);
}

HRESULT Mediator::OnLocalSaveCompleted(bool success)
{
    return OnTransactionCompleted(QORTyxTransactionType::LocalSave, success);
}

HRESULT Mediator::OnUnloadCompleted(bool success)
{
    return OnTransactionCompleted(QORTyxTransactionType::Unload, success);
}

HRESULT Mediator::OnCloningCompleted(bool success)
{
    return OnTransactionCompleted(QORTyxTransactionType::Cloning, success);
}

HRESULT Mediator::OnStreamingCompleted(bool success)
{
    return OnTransactionCompleted(QORTyxTransactionType::OtherStreaming, success);
}

QORQuvIter<QORRef<SD>> QORTyxGetSDsUnderDeletion(const QORComponentId& component)
{
    const Mediator* const mediator = QORTyxComponentStreamsAccess(component).FindMediator();
    if (!mediator || !mediator->FindData())
        return {};
    return mediator->FindData()->sdsUnderDeletion;
}

bool QORTyxPrepareStreamDeletion(QORBaseUnknown* streamDescriptor)
{
    SD* const descriptor = QORSysDynamicCast<SD>(streamDescriptor);
    QOR_ASSERT_TEXT(descriptor, "SD");
    descriptor->SetFlag(SD::PreparedForDeletion);
    return !descriptor->HasFlag(SD::NeverDeleted)
           && QORPLMSessionToolBox::CheckComponentUsage(descriptor->GetComponentId()) == S_OK;
}

HRESULT QORTyxTransactionIsCompleted(const QORComponentId& component, QORTyxTransactionType type, bool success)
{
    return QORTyxComponentStreamsAccess(component).GetMediator()->OnTransactionCompleted(type, success);
}
