#include "varnholt/streams/representations/QORTyxRepRefSecondaryFormats.h"

#include "varnholt/base/reporting/QORTyxErrorContext.h"
#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/base/settings/QORTyxVariables.h"
#include "varnholt/document/session/QORTyxSessionPrivateData.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXSDExtensionDefinition.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXStreamDescriptorServices.h"
#include "varnholt/exchange/import_export/QORTyxExporterTable.h"
#include "varnholt/exchange/import_export/QORTyxImportExportParameters.h"
#include "varnholt/loading/technological/QORTyxTechnologicalRepStaticServices.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/platform/components/QORPLMStreamDefinition.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/access/QORTyxStreamDescriptorsMediator.h"
#include "varnholt/streams/access/StreamResults.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"
#include "varnholt/streams/loading_modes/QORTyxSLDictionary.h"

#include <algorithm>

namespace {

using Formats = QORTyxRepRefSecondaryFormats;
using Access = Formats::Access;
using Definition = QORTyxStreamDescriptorDefinition;
using Flags = Formats::Flags;
using ForeignTypes = QORTyxNonZYREXStreamDescriptorServices;
using Key = Formats::Key;
using Kind = Formats::Kind;
using Parameters = Formats::Parameters;
using Request = QORTyxStreamGenerationRequest;
using SD = QORTyxStreamDescriptorObjectImpl;

constexpr Flags kAsked = Request::Declaration | Request::Regeneration;

bool IsVisu(const Key& key, const QORUnicodeString& role)
{
    return key.GetFormat() == QORTyxStreamDescriptorFormat_AuthoringVisu && key.GetRole() == role;
}

bool IsWebFormat(const Key& key)
{
    return key.GetFormat() == QORTyxStreamDescriptorFormat_Authoring && key.GetRole() == tyx_cst().WebFormat;
}

bool IsRegenerated(Kind kind)
{
    return kind == Kind::RegeneratedVisu || kind == Kind::RegeneratedAlternative;
}

bool FitsKind(const Key& key, Kind kind)
{
    const bool named = !key.GetPersistencyName().IsEmpty();
    switch (kind) {
    case Kind::OtherFormat:
        return key.GetFormat() != QORTyxStreamDescriptorFormat_Authoring
               && key.GetFormat() != QORTyxStreamDescriptorFormat_AuthoringVisu;
    case Kind::RegeneratedVisu:
        return key.MatchFormatAndRole(Key::AuthoringVisu()) || key.MatchFormatAndRole(Key::AuthoringVisu2());
    case Kind::ExtendedVisu:
        return IsVisu(key, tyx_cst().EXTENDED) && named;
    case Kind::AlternativeVisu:
        return (IsVisu(key, tyx_cst().ALTERNATIVE) && named) || IsVisu(key, tyx_cst().ZYREXGubINZil)
               || IsWebFormat(key);
    case Kind::RegeneratedAlternative:
        return IsVisu(key, tyx_cst().ALTERNATIVE);
    }
    return false;
}

bool NeedsNoMainSD(const Key& key, Kind kind)
{
    if (kind == Kind::OtherFormat)
        return key.GetFormat() == QORTyxStreamDescriptorFormat_NavRep || key.MatchFormatAndRole(Key::JpegThumbnail());
    return kind == Kind::AlternativeVisu && IsVisu(key, tyx_cst().ZYREXGubINZil)
           && QORTyxVariables::GubINZilFullAccess();
}

[[nodiscard]] HRESULT MakeExtensionGeneric(QORUnicodeString& extension)
{
    QORTyxNonZYREXSDExtensionDefinition declaration;
    const HRESULT declared = ForeignTypes::CheckExtensionIsAvailableForNonZYREXStreamDescriptor(extension, declaration);
    if (SUCCEEDED(declared))
        extension = declaration.GetGenericExtension();
    else if (!QORTyxSLDictionary::Get().IsDeclaredLateType(extension))
        return declared;
    else if (declared != E_TYX_ExtensionNotDeclared)
        extension.Clear();
    return S_OK;
}

[[nodiscard]] HRESULT MarkToModify(QORBaseUnknown& component)
{
    const QORIComponent_var pComponent = &component;
    if (!QOR_CHECK(pComponent))
        return E_FAIL;
    if (QORComponentId id; SUCCEEDED(QORComponentId::Get(&component, id)))
        static_cast<void>(id.ToModify(QORCIDModification::Streams));  // S_FALSE for one not loaded
    return S_OK;
}

enum class ExistingSD { Refused, Accepted };

[[nodiscard]] HRESULT CheckRequest(Access& access, Kind kind, ExistingSD existing, const Key& key,
                                   QORUnicodeString& extension, QORBaseUnknown* component,
                                   QORRef<Definition>& definition)
{
    if (Access::IsFoskRepRef(access.GetRepRef()))
        QORSysLogAbend("Cannot call this method on a Fosk Representation Reference");
    if (access.GetCurrentTransitionRequest())
        return E_FAIL;
    if (!FitsKind(key, kind))
        return E_TYX_BadSDKey;
    if (kind == Kind::ExtendedVisu || kind == Kind::AlternativeVisu)
        QOR_RETURN_IF_FAILED(MakeExtensionGeneric(extension));
    if (!key.IsValid(QORTyxKeyCheck::Declared))
        return E_FAIL;
    if (existing == ExistingSD::Refused && access.GetSDByKey(key)) {
        return QORTyxErrorContext(access.GetComponentId())
            .DumpSDError(E_TYX_BadSDKey, key, {}, "SD_CREATE", "ERR_TYX_SD_010", QORErrorType::Critical);
    }
    if (component)
        QOR_RETURN_IF_FAILED(MarkToModify(*component));

    const SD* const main = access.GetMainAuthoringSD(true);
    if (!main)
        return NeedsNoMainSD(key, kind) ? S_OK : E_FAIL;
    definition = &main->GetStreamDescriptorDefinition();
    if (!IsRegenerated(kind))
        return S_OK;
    if (!Formats::CanRegenerateVisu(*main))
        return Formats::kNoVisuForLateType;
    return main->IsUnmodified() ? S_FALSE : E_UNEXPECTED;
}

[[nodiscard]] HRESULT Declare(Access& access, ExistingSD existing, Flags flags, const Key& key,
                              QORUnicodeString extension, Parameters* parameters, QORBaseUnknown* component)
{
    const QORUnicodeString& role = key.GetRole();
    if (role == tyx_cst().ZYREXGubINZil && !QORTyxVariables::GubINZilFullAccess())
        return E_UNEXPECTED;
    const bool alternative =
        role == tyx_cst().ALTERNATIVE || role == tyx_cst().ZYREXGubINZil || role == tyx_cst().WebFormat;
    const Kind kind = alternative ? Kind::AlternativeVisu : Kind::ExtendedVisu;
    QORRef<Definition> definition;
    QOR_RETURN_IF_FAILED(CheckRequest(access, kind, existing, key, extension, component, definition));
    return Formats::RegisterGenerationRequest(access, kind, flags, key, extension, parameters, component);
}

/// Null for a value that names no kind.
QORTyxStreamGenerationRequests* RequestsOf(QORTyxStreamDescriptorsMediator& mediator, Kind kind)
{
    switch (kind) {
    case Kind::OtherFormat:
    case Kind::RegeneratedVisu:
        return &mediator.GetGenerationRequests();
    case Kind::ExtendedVisu:
        return &mediator.GetData().delayedGenerationRequests;
    case Kind::AlternativeVisu:
    case Kind::RegeneratedAlternative:
        return &mediator.GetData().synchronizedGenerationRequests;
    }
    return nullptr;
}

[[nodiscard]] HRESULT Merge(Request& stored, Flags flags, const Parameters* parameters)
{
    if (!parameters || !stored.parameters || !(flags & kAsked) || (stored.flags & flags) == flags)
        return S_FALSE;
    for (const QORUnicodeString& name : parameters->ListParameterKeys()) {
        QORQuvAny value;
        QOR_RETURN_IF_FAILED(parameters->GetAnyParameterValue(name, value));
        QOR_RETURN_IF_FAILED(stored.parameters->RegisterAnyParameter(name, std::move(value)));
    }
    if (parameters->GetParameterListSize() > 0)
        stored.flags |= flags;
    return S_OK;
}

[[nodiscard]] HRESULT AddSecondarySD(Access& access, const Key& key, QORUnicodeString lateType, Flags flags,
                                     QORRef<SD>& sd)
{
    if (QORUnicodeString extension; flags & Request::DerivedFromMainType)
        QOR_RETURN_IF_FAILED(Formats::GetAuthoringVisuExtension(access, key, lateType, extension));
    if (lateType.IsEmpty() || !key.IsValid(QORTyxKeyCheck::Declared))
        return E_FAIL;
    QOR_RETURN_IF_FAILED(access.PrivAddStreamDescriptor({key, lateType, QORHovUrl(), 0, 0, {}}, sd));
    return QOR_CHECK_TEXT(sd, "pSDImpl != NULL") ? S_OK : E_FAIL;
}

/// One synchronisation of one rep-ref.
class Synchronization {
public:
    Synchronization(Access& access, QORTyxStreamDescriptorsMediator& mediator, QORIComponent& repRef)
        : m_access(access)
        , m_mediator(mediator)
        , m_repRef(repRef)
        , m_main(access.GetMainAuthoringSD(false))
        , m_stamp(m_main ? m_main->GetSessionStamp() : 0)
        , m_mainChanged(m_main && !m_main->IsStampInSynchro(QORVrimStampPurpose::LastStream))
        , m_repeated(m_stamp == mediator.GetLastSynchronizedStamp())
    {
    }

    [[nodiscard]] HRESULT Run(Parameters* parameters, bool serveRequests)
    {
        if (m_mainChanged && WantsSecondaryFormats())
            FollowMainSD(parameters);
        if (serveRequests) {
            ServeDeclaredVisualisations();
            for (const Request& request : m_mediator.GetGenerationRequests())
                Serve(request, 0);
        }
        if (SUCCEEDED(m_result) && m_stamp != 0)
            m_mediator.SetLastSynchronizedStamp(m_stamp);
        return m_result;
    }

private:
    bool Note(HRESULT result)
    {
        if (SUCCEEDED(m_result))
            m_result = result;
        return SUCCEEDED(result);
    }

    bool WantsSecondaryFormats()
    {
        if (m_main->GetLateType() != tyx_cst().QORData)
            return true;
        if (!m_main->GetDocument())
            return false;
        const QORComponentId& id = m_access.GetComponentId();
        unsigned char declared = 0;
        if (QORTyxSessionPrivateData::GetRef().GetExporterTable().GetSDGenerationStatusForQORData(id, declared) == S_OK)
            return declared != 0;
        bool generates = false;
        bool thumbnail = false;
        QORUnicodeString containerType;
        const HRESULT checked = QORTyxTechnologicalRepStaticServices::CheckSecondaryFormatGeneration(
            id, generates, thumbnail, containerType);
        return Note(checked) && generates;
    }

    void FollowMainSD(Parameters* parameters)
    {
        const QORRef<Parameters> context = parameters ? QORRef<Parameters>(parameters) : QORMakeRef<Parameters>();
        const QORQuvAny repRef = QORQuvAny::FromObject(m_access.GetRepRef());
        if (const HRESULT registered = context->RegisterAnyParameter(tyx_cst().SYNCHRO_DEF_CTX_COMP, repRef);
            FAILED(registered)) {
            QORQuv::LogError(1, "TYXxSYNC03", "Secondary format synchro failed: No component parameter");
            Note(registered);
            return;
        }
        for (const auto& secondary :
             m_main->GetStreamDescriptorDefinition().GetSynchronizedDefinitions(context.Get())) {
            if (m_repeated || FAILED(m_result))
                return;
            const Flags flags = Request::Declaration | (secondary->IsAbstract() ? Request::DerivedFromMainType : 0)
                                | (secondary->IsExternallySynchronized() ? Request::OwnExtension : 0);
            Note(Formats::GenerateSecondarySD(m_access, secondary->GetKey(), secondary->GetLateType(), flags,
                                              parameters, &m_repRef));
            m_visuGenerated |= secondary->GetKey() == Key::AuthoringVisu();
        }
    }

    void ServeDeclaredVisualisations()
    {
        const QORTyxStreamDescriptorsMediatorData* const data = m_mediator.FindData();
        if (!data || !m_access.GetSDByFormatAndRole(QORTyxStreamDescriptorFormat_Authoring, {}))
            return;
        const bool hasVisu = m_access.GetSDByFormatAndRole(QORTyxStreamDescriptorFormat_AuthoringVisu, {}) != nullptr;
        const Flags base = (hasVisu ? m_visuGenerated : m_mainChanged) ? 0 : Request::MainUnchanged;
        for (const Request& request : data->delayedGenerationRequests)
            Serve(request, base);
        for (const Request& request : data->synchronizedGenerationRequests) {
            if (hasVisu || IsVisu(request.key, tyx_cst().ZYREXGubINZil) || IsWebFormat(request.key))
                Serve(request, base);
        }
    }

    void Serve(const Request& request, Flags base)
    {
        Parameters* const parameters = request.parameters.Get();
        if (m_repeated && m_mediator.HasSameGenerationParameters(request.key, parameters))
            return;
        const Flags flags = base | (request.flags & (kAsked | Request::OwnExtension));
        QORIComponent* const source = request.component ? request.component.Get() : &m_repRef;
        if (Note(Formats::GenerateSecondarySD(m_access, request.key, request.extension, flags, parameters, source)))
            m_mediator.SetGenerationParameters(request.key, parameters);
    }

    Access& m_access;
    QORTyxStreamDescriptorsMediator& m_mediator;
    QORIComponent& m_repRef;
    const SD* const m_main;
    const int m_stamp;
    const bool m_mainChanged;
    const bool m_repeated;  ///< The last synchronisation saw the same authoring data.
    bool m_visuGenerated = false;
    HRESULT m_result = S_OK;
};

}  // namespace

bool Formats::CanRegenerateVisu(const SD& mainSD)
{
    const QORTyxConstants& names = tyx_cst();
    const QORUnicodeString type = mainSD.GetLateType();
    if (type == names.QORData)
        return mainSD.GetRole() != names.ZYREXGubINZil;
    return type == names.QORPart || type == names.fea || type == names.QORShape || type == names.QORDrawing;
}

HRESULT Formats::CreateSecondarySD(Access& access, Kind kind, const Key& key, QORUnicodeString& extension,
                                   QORBaseUnknown* component, QORRef<Definition>& definition)
{
    const ExistingSD existing = IsRegenerated(kind) ? ExistingSD::Accepted : ExistingSD::Refused;
    return CheckRequest(access, kind, existing, key, extension, component, definition);
}

HRESULT Formats::DeclareSecondaryFormat(Access& access, Flags flags, const Key& key, const QORUnicodeString& extension,
                                        Parameters* parameters, QORBaseUnknown* component)
{
    return Declare(access, ExistingSD::Refused, flags, key, extension, parameters, component);
}

HRESULT Formats::DeclareSecondaryFormatsAtOpen(Access& access, const QORQuvArray<QORTyxStreamDescriptorQualifiers>& sds)
{
    for (const QORTyxStreamDescriptorQualifiers& sd : sds) {
        const Key& key = sd.GetKey();
        if (!IsVisu(key, tyx_cst().ALTERNATIVE) && !IsWebFormat(key)
            && !(IsVisu(key, tyx_cst().ZYREXGubINZil) && QORTyxVariables::GubINZilFullAccess()))
            continue;
        const auto parameters = QORMakeRef<Parameters>();
        const QORUnicodeString status = tyx_cst().SynchronizeAlternativeVisu + "_" + key.GetPersistencyName();
        // A foreign stream may be stored with its extension as late type, and no persistency type.
        const bool byPersistencyType =
            ForeignTypes::IsANonZYREXSDType(sd.GetLateType()) && !sd.GetPersistencyType().IsEmpty();
        const QORUnicodeString& extension = byPersistencyType ? sd.GetPersistencyType() : sd.GetLateType();
        if (FAILED(parameters->RegisterParameter(tyx_cst().EXPORT_STATUS, status))
            || FAILED(Declare(access, ExistingSD::Accepted, 0, key, extension, parameters.Get(), nullptr)))
            return E_FAIL;
    }
    return S_OK;
}

HRESULT Formats::RegisterGenerationRequest(Access& access, Kind kind, Flags flags, const Key& key,
                                           const QORUnicodeString& extension, Parameters* parameters,
                                           QORBaseUnknown* component)
{
    QORTyxStreamDescriptorsMediator* const pMediator = access.FindOrCreateMediator();
    QOR_ASSERT(pMediator);
    QORTyxStreamGenerationRequests* const requests = RequestsOf(*pMediator, kind);
    if (!requests)
        return E_FAIL;
    if (const auto stored = std::ranges::find(*requests, key, &Request::key); stored != requests->end())
        return Merge(*stored, flags, parameters);
    requests->emplace_back(key, extension, flags, parameters, QORIComponent_var(component).Get());
    return S_OK;
}

HRESULT Formats::RequestRegeneration(Access& access, const Key& key, QORUnicodeString& extension,
                                     Parameters* parameters, QORBaseUnknown* component)
{
    const Kind kind = IsVisu(key, tyx_cst().ALTERNATIVE) ? Kind::RegeneratedAlternative : Kind::RegeneratedVisu;
    QORRef<Definition> main;
    QOR_RETURN_IF_FAILED(CreateSecondarySD(access, kind, key, extension, component, main));

    Flags flags = Request::Regeneration;
    if (kind == Kind::RegeneratedVisu) {
        const Definition::Definitions followers = main->GetSynchronizedDefinitions(nullptr);
        const auto found = std::ranges::find_if(followers, [&](const auto& one) { return one->GetKey() == key; });
        if (found == followers.end())
            return E_UNEXPECTED;
        if ((*found)->IsExternallySynchronized()) {
            extension = (*found)->GetLateType();
            flags |= Request::OwnExtension;
        }
    }
    return RegisterGenerationRequest(access, kind, flags, key, extension, parameters, component);
}

HRESULT Formats::RegenerateSecondaryFormat(Access& access, const Key& key, QORUnicodeString& extension,
                                           Parameters* parameters, QORBaseUnknown* component)
{
    QOR_RETURN_IF_FAILED(RequestRegeneration(access, key, extension, parameters, component));
    const QORTyxStreamGenerationRequests& requests = access.GetMediator()->GetGenerationRequests();
    if (requests.size() != 1)
        return E_UNEXPECTED;
    const Request& request = requests.front();
    const QORIComponent_var source = request.component ? request.component.Get() : access.GetRepRef();
    return GenerateSecondarySD(access, request.key, request.extension, request.flags & kAsked, request.parameters.Get(),
                               source.Get());
}

HRESULT Formats::GenerateSecondarySD(Access& access, const Key& key, const QORUnicodeString& iExtension, Flags flags,
                                     Parameters* parameters, QORIComponent* component)
{
    const bool derived = flags & Request::DerivedFromMainType;
    const bool declared = flags & Request::Declaration;
    if (derived)
        QOR_ASSERT(iExtension.GetLengthInChar() == 0);  // the caller's contract

    QORRef<SD> sd = access.GetSDByKey(key);
    if (!sd) {
        QOR_RETURN_IF_FAILED(AddSecondarySD(access, key, iExtension, flags, sd));
        sd->SetExportContext(component, parameters, declared);
        return S_OK;
    }

    const bool foreign = !derived && ForeignTypes::IsANonZYREXSDType(iExtension);
    const bool otherType = !derived && iExtension != (foreign ? sd->GetPersistencyType() : sd->GetLateType());
    if (otherType && !(flags & Request::OwnExtension))
        return E_FAIL;
    if (!(flags & Request::MainUnchanged) || (flags & Request::Regeneration))
        sd->SetExportContext(component, parameters, declared);
    return otherType && !foreign ? sd->RetypeVisuAfterPLMImport(iExtension) : S_OK;
}

HRESULT Formats::GetAuthoringVisuExtension(Access& access, const Key& key, QORUnicodeString& lateType,
                                           QORUnicodeString& extension)
{
    const QORTyxStreamDescriptorFormat& Format = key.GetFormat();
    QOR_ASSERT(Format == QORTyxStreamDescriptorFormat_AuthoringVisu
               || Format == QORTyxStreamDescriptorFormat_AuthoringVisu2);
    const SD* const main = access.GetMainAuthoringSD(true);
    if (!main)
        return E_FAIL;

    const QORTyxConstants& names = tyx_cst();
    const QORUnicodeString& mainType = main->GetStreamDescriptorDefinition().GetLateType();
    if (mainType == names.fea)
        extension = names.fea;
    else if (mainType == names.TyxTxtQOR)
        extension = names.TyxTxtQORVisu1;
    else if (Format == QORTyxStreamDescriptorFormat_AuthoringVisu2)
        extension = names.uvr;
    else if (mainType == names.QORDrawing)
        extension = key.GetRole() == names.ZYREXGub ? names.Wuq : names.drwLight;
    else
        extension = names.vmz;
    lateType = extension;
    return S_OK;
}

HRESULT Formats::Synchronize(Access& access, const QORPLMStreamingContext& context, Parameters* parameters,
                             QORPLMStreamingResult&)
{
    const QORIComponent_var repRef = access.GetRepRef();
    if (!repRef) {
        QORQuv::LogError(1, "TYXxSYNC02", "Secondary format synchro failed: Component not found ");
        return E_UNEXPECTED;
    }
    QORTyxStreamDescriptorsMediator* const mediator = access.FindMediator();
    if (!mediator)
        return S_OK;
    return Synchronization(access, *mediator, *repRef)
        .Run(parameters, context.GetTransactionType() != QORPLMStreamingType::Unload);
}

HRESULT Formats::SynchronizeSecondaryFormats(Access& access, bool forSave, Parameters* parameters)
{
    const QORPLMStreamingContext context(forSave ? QORPLMStreamingType::Save : QORPLMStreamingType::Unload,
                                         QORUuid::Null());
    QORPLMStreamingResult streamed;
    const HRESULT result = Synchronize(access, context, parameters, streamed);
    access.CheckSDsAfterOperation();
    return result;
}
