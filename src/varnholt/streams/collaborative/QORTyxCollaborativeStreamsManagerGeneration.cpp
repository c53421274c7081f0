/*
 * Gives a rep-ref a stream in an exchange format, by exporting the rep-ref or by taking in a given
 * file, and then converts that file back into a document held in a derived stream. Both paths meet
 * in `_AddSDForNonZYREXDocument`, which replaces the former stream and fills a usage context with
 * the file's address; `Derive` later opens the file through that context. The shared state is the
 * access object `m_access`, whose descriptors, access kind and loading mode change along the way.
 * Hence the order: check, switch the access kind in "PLM_Mode", add the file's stream, derive, and
 * finish with `_OnGenerationTerminated`.
 */
#include "varnholt/streams/collaborative/QORTyxCollaborativeStreamsManager.h"

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/base/settings/QORTyxVariables.h"
#include "varnholt/document/files/FileNames.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/identity/QORPLMDocEnvToolBox.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/exchange/converters/QORTyxXConverterManager.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXSDExtensionDefinition.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXStreamDescriptorServices.h"
#include "varnholt/exchange/import_export/QORTyxImportExportManager.h"
#include "varnholt/platform/cache/QORRuzBepUrlUsageCtx.h"
#include "varnholt/platform/collections/CORBAAny.h"
#include "varnholt/platform/collections/QORQuvKeyValueBlock.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/platform/system/Environment.h"
#include "varnholt/platform/system/Files.h"
#include "varnholt/platform/system/Paths.h"
#include "varnholt/platform/vault/QORHovUrlAndStreamManager.h"
#include "varnholt/relations/tables/QORTyxComponentLinkTable.h"
#include "varnholt/storage/properties/QORIProperty.h"
#include "varnholt/storage/properties/QORTyxPropertyServices.h"
#include "varnholt/streams/access/QORTyxStreamDescriptorsMediator.h"
#include "varnholt/streams/collaborative/CollaborativeErrors.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"
#include "varnholt/streams/representations/StreamDocuments.h"

#include <algorithm>

namespace {

using Access = QORTyxComponentStreamsAccess;
using Key = QORTyxLoadableDataUniqueKey;
using Manager = QORTyxCollaborativeStreamsManager;
using SD = QORTyxStreamDescriptorObjectImpl;
using varnholt::CollaborativeError;

// With the default empty role this finds the main authoring stream. The result is null when there
// is no such stream, and callers test for it.
SD* FindAuthoringSD(const Access& access, const QORUnicodeString& role = {})
{
    return access.GetSDByFormatAndRole(QORTyxStreamDescriptorFormat_Authoring, role);
}

// An absent option, or one that is not an integer, counts as 0 and so as not forced; any other
// integer forces the update.
bool IsUpdateForced(const QORQuvKeyValueBlock& options)
{
    return options.Get(tyx_cst().TYX_ForceCollaborativeUpdate).GetInteger().value_or(0) != 0;
}

// The text is handed back unchecked. Each caller compares it with the late types that it supports
// before it converts anything.
QORUnicodeString GetDerivedLateType(const QORQuvKeyValueBlock& options, const QORUnicodeString& usual)
{
    return options.Get("derivedFromCollaborativeLatetypeGeneration").GetText().value_or(usual);
}

[[nodiscard]] HRESULT Abend(std::string_view text)
{
    QORSysLogAbend(text);
    return E_INVALIDARG;
}

// The UUID keeps the names of two generations apart, and the extension stays last: "abc" gives
// `<temp directory>/<uuid>.abc`. No file is created here.
QORHovUrl MakeTemporaryUrl(const QORUnicodeString& extension)
{
    QORHovUrl url;
    // The path is not empty, so it always has an address.
    static_cast<void>(QORHovUrlUtils::FromNativeFilePathToUrl(
        varnholt::JoinPath(QORGetTempDirectory(), QORUuid().ToString() + "." + extension), url));
    return url;
}

QORRef<QORRuzBepUrlUsageCtx> _CreateUrlUsageContext(const QORHovUrl& url)
{
    return QORMakeRef<QORRuzBepUrlUsageLoadingCtx>(url, 0, QORUnicodeString(), nullptr);
}

// The late type is also the extension of the temporary file. The stamp is copied from the source,
// so a new derived stream starts with the same stamp as the stream it was made from.
QORTyxStreamDescriptorQualifiers _GenerateTmpPathAndQualifiersForNewSD(const Key& key, const QORUnicodeString& lateType,
                                                                       const SD& source)
{
    return {key, lateType, MakeTemporaryUrl(lateType), 0, source.GetWatermarkStamp(), lateType};
}

void ExportFromRepRef(const Access& access, SD& sd)
{
    sd.SetExportContext(QORIComponent_var(access.GetRepRef()).Get(), nullptr, true);
}

/// E_INVALIDARG for an empty file.
[[nodiscard]] HRESULT ConnectToContent(const QORHovUrl& url, std::unique_ptr<QORHovURLConnection>& connection)
{
    QOR_RETURN_IF_FAILED(QORHovUrlAndStreamManager::OpenConnection(url, connection));
    QORRef<QORILockBytes2> content;
    QOR_RETURN_IF_FAILED(connection->GetILockBytes2(content));
    varnholt::LockBytesOpening opening;
    QOR_RETURN_IF_FAILED(opening.Open(*content, STGM_READ));
    std::uint64_t size = 0;
    QOR_RETURN_IF_FAILED(QORILockBytes2Services::GetSize(*content, size));
    // Closed before the size is judged, so that a failure to close is reported for an empty file
    // too. The connection itself stays with the caller, who goes on to read from it.
    QOR_RETURN_IF_FAILED(opening.Close());
    return size > 0 ? S_OK : E_INVALIDARG;
}

[[nodiscard]] HRESULT CheckExchangeFormat(const QORUnicodeString& extension)
{
    QORTyxNonZYREXSDExtensionDefinition declaration;
    const HRESULT result = QORTyxNonZYREXStreamDescriptorServices::CheckExtensionIsAvailableForNonZYREXStreamDescriptor(
        extension, declaration);
    // Any success is reduced to S_OK, and the declaration that was found is dropped, since the
    // answer alone matters here.
    return FAILED(result) ? CollaborativeError(result, "ERR_TYX_0914", {extension}) : S_OK;
}

/// A stream on a foreign file takes the late type of its extension's family when it is added, so a stream that was
/// asked for as a foreign document is one of that kind, and not of that very type.
bool IsForeignDocumentType(const QORUnicodeString& lateType)
{
    return QORTyxNonZYREXStreamDescriptorServices::IsANonZYREXSDType(lateType);
}

bool IsSameDocumentType(const QORUnicodeString& stored, const QORUnicodeString& asked)
{
    // A stored type from a foreign family matches a request for `QORNonZYREXDocument` although the
    // two strings differ. A stored `QORPart` does not match it unless the service counts that type
    // as foreign too.
    return stored == asked || (IsForeignDocumentType(stored) && IsForeignDocumentType(asked));
}

// The order decides which stream gives way: a valid collaborative stream first, then a main stream
// that is itself a foreign file, and last an export that was kept as invalid. A main stream of
// another type is passed over, so the rep-ref's own authoring content is not replaced by its
// export. Null means that there is nothing to replace.
SD* FindSDToReplace(const Access& access)
{
    if (SD* const valid = FindAuthoringSD(access, tyx_cst().Collaborative))
        return valid;
    if (SD* const main = FindAuthoringSD(access);
        main && QORTyxNonZYREXStreamDescriptorServices::IsANonZYREXSDType(main->GetLateType()))
        return main;
    return FindAuthoringSD(access, tyx_cst().InvalidCollaborative);
}

/// A stream that only changes its name keeps those that were derived from it.
[[nodiscard]] HRESULT DeleteReplacedSD(const Access& access, const Key& former, const Key& next)
{
    // Two keys that agree in format and role can differ in the persistency name alone. In that
    // case the cascade is held back while the former stream is deleted, because the derived stream
    // still belongs to the same role.
    const bool renamed = former.MatchFormatAndRole(next);
    const varnholt::ScopedValue keepDerived(access.GetMediator()->GetData().deletionCascadeSuppressed, renamed);
    QOR_RETURN_IF_FAILED(access.DeleteSD(former, true));
    // After a change of role the derived stream should have gone with the deletion. Going from
    // `Collaborative` to `InvalidCollaborative` while one is still there gives E_UNEXPECTED, as it
    // would hang on a stream that is not valid. Going to `Collaborative` is let through.
    const bool orphaned =
        !renamed && access.GetDerivedFromCollaborativeSD() && next.GetRole() != tyx_cst().Collaborative;
    return orphaned ? E_UNEXPECTED : S_OK;
}

[[nodiscard]] HRESULT AddFileSD(const Access& access, const QORHovUrl& url, const Key& key,
                                const QORUnicodeString& lateType, QORRef<SD>& sd)
{
    // A stream with a role accompanies the main one and takes over its stamp. The main stream
    // itself has an empty role and starts at 0, as does a stream with a role when there is no main
    // stream.
    const SD* const followed = key.GetRole().IsEmpty() ? nullptr : FindAuthoringSD(access);
    return access.PrivAddStreamDescriptor({key, lateType, url, 0, followed ? followed->GetWatermarkStamp() : 0,
                                           GetFileExtensionName(key.GetPersistencyName())},
                                          sd);
}

/// A failure leaves no document.
[[nodiscard]] HRESULT ConvertToDocument(const QORComponentId& component, QORHovURLConnection& source,
                                        const QORUnicodeString& sourceType, const Key& key,
                                        const QORUnicodeString& lateType, QORQuvKeyValueBlock options,
                                        QORDocument*& document)
{
    QORIDocId_var id;
    QOR_RETURN_IF_FAILED(
        QORPLMDocEnvToolBox::GetDocIdFromComponentId(component, key.GetFormat(), key.GetRole(), lateType, id.Out()));
    // The options were taken by value because the collector gets a pointer to them; the caller's
    // block is const and stays as it was.
    const QORIRuzIncidentCollector_var collector = QORRuzIncidentCollectorFactory::GetANewCollector(&options);
    QOR_RETURN_IF_FAILED(QORTyxXConverterManager().UnstreamDocumentFromExternalFormat(
        *id, component, source, key.GetFormat().GetName(), key.GetRole(), sourceType, options, document, collector));
    // A conversion can succeed and still have logged a severe incident. The document is then
    // removed and the caller's pointer set to null in one step, so the last line answers E_FAIL
    // and nobody holds a removed document. Lesser incidents keep the document.
    if (document
        && std::ranges::any_of(collector->ListIncidents(), [](const auto& error) { return error->IsSevere(); }))
        std::exchange(document, nullptr)->remove();
    return document ? S_OK : E_FAIL;
}

}  // namespace

/// A stream to make from the file of another.
struct Manager::Derivation {
    // The source and the key are references, and callers pass a temporary key. A `Derivation` may
    // therefore live no longer than the call to `Derive` that it is built for.
    const SD& source;
    const Key& key;
    QORUnicodeString lateType;
    // The message key for a refused descriptor. A failed conversion or attachment is told with
    // "ERR_TYX_0911" instead, whichever stream is derived.
    const char* additionError;
};

HRESULT Manager::GenerateCollaborativeStreamsForZYREXRepRef(const QORUnicodeString& name,
                                                            QORTyxImportExportParameters* parameters,
                                                            const QORQuvKeyValueBlock& options)
{
    // These checks come before any change, so their refusals return directly. Once
    // `_GenerateCollaborativeStream` has been called, the way out leads through
    // `_OnGenerationTerminated`, on failure too.
    QOR_RETURN_IF_FAILED(RequirePlmMode());
    if (!_IsRepZil())
        return CollaborativeError(E_INVALIDARG, "ERR_TYX_0912");
    QOR_RETURN_IF_FAILED(RequireCleanSession());
    if (_CollaborativeStreamsAreSynchro() && !IsUpdateForced(options))
        return S_FALSE;

    UsageContext context;
    HRESULT result = _GenerateCollaborativeStream(name, parameters, context);
    // Compared with S_OK and not tested with SUCCEEDED: `kExportedInvalid` (0x40A80) and
    // `kExportedWithWarning` (0x40A81) are successes as well, but nothing may be derived after
    // them. They skip this step and reach the caller unchanged.
    if (result == S_OK)
        result = _AddStreamsDerivedFromCollaborativeStream(context, options);
    const HRESULT ended = _OnGenerationTerminated();
    return result != S_OK ? result : ended;
}

HRESULT Manager::GenerateCollaborativeStreamsForExternalFile(const QORHovUrl& url, const QORUnicodeString& name,
                                                             const QORQuvKeyValueBlock& options)
{
    return _GenerateCollaborativeStreamFromImport(url, name, tyx_cst().QORNonZYREXDocument, options);
}

HRESULT Manager::GenerateCollaborativeStreamsForOlvixExternalFile(const QORHovUrl& url, const QORUnicodeString& name,
                                                                  const QORQuvKeyValueBlock& options)
{
    const std::optional<QORUnicodeString> lateType = options.Get("OlvixLatetype").GetText();
    // A missing type and one that is not an Olvix type are both refused here, before the rep-ref
    // is touched.
    if (!lateType || !Access::IsOlvixLateType(*lateType))
        return E_INVALIDARG;
    return _GenerateCollaborativeStreamFromImport(url, name, *lateType, options);
}

// False without a main authoring stream, and also when that stream is a `vmz` or a `uvr`. The
// export path then stops with "ERR_TYX_0912".
bool Manager::_IsRepZil()
{
    const SD* const main = FindAuthoringSD(m_access);
    return main && main->GetLateType() != tyx_cst().vmz && main->GetLateType() != tyx_cst().uvr;
}

HRESULT Manager::_GenerateCollaborativeStream(const QORUnicodeString& name, QORTyxImportExportParameters* parameters,
                                              UsageContext& context)
{
    if (const HRESULT allowed = RequireStartOfGeneration(); FAILED(allowed)) {
        TraceFailure("Collaborative streams generation failed, invalid context");
        return allowed;
    }
    if (m_access.IsRepRefNull())
        return E_INVALIDARG;

    // The extension of the name chooses the export format and also ends the temporary file's name,
    // so a name without the right extension changes what is exported.
    const QORUnicodeString extension = GetFileExtensionName(name);
    const QORHovUrl url = MakeTemporaryUrl(extension);
    HRESULT exported = QORTyxImportExportManager::ExportFromComponentToFormatAndToUrl(
        *m_access.GetRepRef(), extension, tyx_cst().Authoring, url, parameters, tyx_cst().Collaborative);
    // Told here; the export's own result is the answer.
    if (exported == kExportedWithWarning)
        static_cast<void>(CollaborativeError(exported, "WAR_TYX_0908", {name}, QORErrorType::Warning));
    else if (exported == kExportedInvalid)
        static_cast<void>(CollaborativeError(exported, "ERR_TYX_0909", {name}));
    else if (SUCCEEDED(exported) && exported != S_OK)
        exported = E_UNEXPECTED;

    // The exporter may have loaded the rep-ref, and the access kind only changes in "PLM_Mode".
    const HRESULT returned = ReturnToPlmMode();
    // After a failed export no stream is added and the former ones stay. Both special successes do
    // get one: a warning keeps the `Collaborative` role, while an invalid export is filed under
    // `InvalidCollaborative`, where it does not pass for a valid stream.
    if (SUCCEEDED(exported)) {
        const Key key(QORTyxStreamDescriptorFormat_Authoring,
                      exported == kExportedInvalid ? tyx_cst().InvalidCollaborative : tyx_cst().Collaborative, name);
        QOR_RETURN_IF_FAILED(_AddSDForNonZYREXDocument(url, key, tyx_cst().QORNonZYREXDocument, context));
    }
    // A failed return to "PLM_Mode" outranks the export's result, so the caller does not go on to
    // derive in the wrong mode.
    return FAILED(returned) ? returned : exported;
}

HRESULT Manager::_GenerateCollaborativeStreamFromImport(const QORHovUrl& url, const QORUnicodeString& name,
                                                        const QORUnicodeString& lateType,
                                                        const QORQuvKeyValueBlock& options)
{
    if (!QORTyxVariables::CollaborativeAccess())
        return E_FAIL;
    UsageContext context;
    HRESULT result = S_OK;
    // With an address, the file becomes the main stream, hence the empty role in its key. Without
    // one, the existing main stream is derived again, which needs a forced update and authoring
    // access. The refusals in that branch come before any change and so skip the closing step.
    if (url.IsSet()) {
        result =
            _AddSDForNonZYREXDocument(url, Key(QORTyxStreamDescriptorFormat_Authoring, {}, name), lateType, context);
    } else {
        SD* const main = FindAuthoringSD(m_access);
        if (!main || !IsUpdateForced(options))
            return E_INVALIDARG;
        QOR_RETURN_IF_FAILED(RequireAuthoringAccess());
        result = ReopenMainStream(*main, context);
    }

    if (SUCCEEDED(result)) {
        // The choice follows what the rep-ref holds now that its main stream is in place, not the
        // late type that was asked for. This also serves the branch without an address, where the
        // stream was there already.
        result = m_access.IsOlvixRepRef() ? _AddVisuStreamDerivedFromOlvix(context, options)
                                          : _AddStreamsDerivedFromCollaborativeStream(context, options);
    }
    const HRESULT ended = _OnGenerationTerminated();
    return result != S_OK ? result : ended;
}

// Fills the context from the address of the stream's own connection, so that `Derive` reads the
// content already stored. The context stays unset on failure, including when the stream gives no
// connection.
HRESULT Manager::ReopenMainStream(SD& mainSD, UsageContext& context)
{
    QOR_RETURN_IF_FAILED(SwitchRepRefStreamsAccess(RepRefDataAccess::CollaborativeAccessWrite));
    const std::unique_ptr<QORHovURLConnection> connection = mainSD.GetURLConnection();
    QORHovUrl url;
    QOR_RETURN_IF_FAILED(connection ? connection->GetUrl(url) : E_FAIL);
    context = _CreateUrlUsageContext(url);
    return S_OK;
}

HRESULT Manager::PrepareImport()
{
    if (!QOR_CHECK(QORSession::GetPtrSession()))
        return E_FAIL;
    // A rep-ref that is already usable must meet the usual conditions for a start. Otherwise it
    // gets a mediator first and is put in "PLM_Mode", from which the access kind can then be
    // switched.
    if (m_access.IsUsable())
        return RequireStartOfGeneration();
    QOR_RETURN_IF_FAILED(m_access.CreateMediator());
    return m_access.SetCurrentLoadingMode(tyx_cst().PLM_Mode);
}

HRESULT Manager::_AddSDForNonZYREXDocument(const QORHovUrl& url, const Key& key, const QORUnicodeString& lateType,
                                           UsageContext& context)
{
    // An empty role means an import, which may begin on a rep-ref without mediator. An export has
    // passed its own start check by now, so for a key with a role the mediator alone is required.
    QOR_RETURN_IF_FAILED(key.GetRole().IsEmpty() ? PrepareImport() : RequireMediator());
    std::unique_ptr<QORHovURLConnection> connection;
    // The file is opened and its format checked before the access kind is switched or a stream
    // deleted, so an empty or unknown file leaves the former streams in place.
    if (const HRESULT connected = ConnectToContent(url, connection); FAILED(connected))
        return CollaborativeError(connected, "ERR_TYX_0913");
    if (!Access::IsOlvixLateType(lateType))
        QOR_RETURN_IF_FAILED(CheckExchangeFormat(GetFileExtensionName(key.GetPersistencyName())));
    QOR_RETURN_IF_FAILED(SwitchRepRefStreamsAccess(RepRefDataAccess::CollaborativeAccessWrite));

    QORRef<SD> sd = FindSDToReplace(m_access);
    if (sd && !IsSameDocumentType(sd->GetLateType(), lateType))
        return CollaborativeError(E_FAIL, "ERR_TYX_0921");
    // With an equal key the descriptor is kept and merely gets the new file as its document. With
    // a different key, even if just the name differs, the old descriptor goes, and the reset
    // pointer makes the next step add a new one.
    if (sd && sd->GetKey() != key) {
        if (const HRESULT deleted = DeleteReplacedSD(m_access, sd->GetKey(), key); FAILED(deleted))
            return CollaborativeError(deleted, "ERR_TYX_0915");
        sd.Reset();
    }

    HRESULT result = sd ? S_OK : AddFileSD(m_access, url, key, lateType, sd);
    if (SUCCEEDED(result))
        result = varnholt::OpenFileAsDocumentOf(*sd, *connection);
    if (FAILED(result)) {
        // This removes a descriptor that was kept as well as one just added, so no stream remains
        // without its document.
        if (sd)
            static_cast<void>(m_access.DeleteSD(key, true));  // on the way out of a failure, whose result is the answer
        return CollaborativeError(result, "ERR_TYX_0916");
    }
    ExportFromRepRef(m_access, *sd);
    // Set last, so a filled context means that the stream was added and its file opened.
    context = _CreateUrlUsageContext(url);
    return S_OK;
}

HRESULT Manager::_AddStreamsDerivedFromCollaborativeStream(const UsageContext& context,
                                                           const QORQuvKeyValueBlock& options)
{
    QOR_RETURN_IF_FAILED(RequireRunningGeneration("Invalid Context to generate derivedFromCollaborative streams"));
    // After an export the source is the collaborative stream. After an import there may be none,
    // and the main stream serves instead, provided that it is a foreign document.
    const SD* source = m_access.GetCollaborativeSD();
    if (!source) {
        source = FindAuthoringSD(m_access);
        if (source && !QOR_CHECK(IsForeignDocumentType(source->GetLateType())))
            return E_FAIL;
    }
    if (!source)
        return E_FAIL;
    const QORUnicodeString lateType = GetDerivedLateType(options, tyx_cst().QORPart);
    if (lateType != tyx_cst().QORPart)
        return Abend("latetype generation not supported for derivedFromCollaborative stream");
    QOR_RETURN_IF_FAILED(
        Derive({*source, Key::AuthoringDerivedFromCollaborative(), lateType, "ERR_TYX_0910"}, context, options));

    // A success of `Derive` means that the descriptor exists, so it is dereferenced without a
    // test. The loading mode set next lasts until `_OnGenerationTerminated` returns to "PLM_Mode".
    SD& derived = *m_access.GetDerivedFromCollaborativeSD();
    const HRESULT hr = m_access.SetCurrentLoadingMode(tyx_cst().CollaborativeEdit_Mode);
    if (!QOR_CHECK(SUCCEEDED(hr)))
        return hr;
    // Marks the document itself as derived. A document without summary information goes unmarked,
    // and the generation still succeeds.
    if (const auto summary = QORTyxPropertyServices::RetrieveQORSummaryInformation(derived.GetDocument(), false))
        summary->define_property(tyx_cst().DerivedFromCollaborative, CORBAAny(std::int32_t{1}));
    ExportFromRepRef(m_access, derived);
    return S_OK;
}

HRESULT Manager::_AddVisuStreamDerivedFromOlvix(const UsageContext& context, const QORQuvKeyValueBlock& options)
{
    QOR_RETURN_IF_FAILED(RequireRunningGeneration("Invalid Context to generate visu stream from Olvix"));
    const SD* const master = m_access.GetGlobalMasterSD();
    // The master must carry the plain authoring key, since it is the file that the visualisation
    // is made from.
    if (!master || !master->GetKey().MatchFormatAndRole(Key::Authoring()) || !m_access.IsOlvixRepRef())
        return Abend("Bad configuration to generate visu from Olvix");
    const QORUnicodeString lateType = GetDerivedLateType(options, tyx_cst().vmz);
    // Without the option the type is `vmz`. `uvr` is accepted as well, and `fea` only where the
    // environment admits it.
    if (lateType != tyx_cst().vmz && lateType != tyx_cst().uvr && !(lateType == tyx_cst().fea && quv_env().admitsFea))
        return Abend("latetype generation not supported for Olvix");

    QOR_RETURN_IF_FAILED(Derive({*master, Key::AuthoringVisu(), lateType, "ERR_TYX_0919"}, context, options));
    ExportFromRepRef(m_access, *m_access.GetSDByKey(Key::AuthoringVisu()));
    return S_OK;
}

HRESULT Manager::Derive(const Derivation& derivation, const UsageContext& context, const QORQuvKeyValueBlock& options)
{
    const auto& [source, key, lateType, additionError] = derivation;
    QORHovUrl url;
    int stamp = 0;
    // An unset context ends here with E_FAIL, before any stream or document is touched.
    QOR_RETURN_IF_FAILED(context ? context->GetUrlToBeOpened(url, stamp) : E_FAIL);
    std::unique_ptr<QORHovURLConnection> connection;
    QOR_RETURN_IF_FAILED(QORHovUrlAndStreamManager::OpenConnection(url, connection));

    const QORMessageParameters texts{key.GetFormat().GetName(), key.GetRole(), key.GetPersistencyName()};
    QORRef<SD> sd = m_access.GetSDByKey(key);
    QORDocument* document = nullptr;
    // The conversion runs before a descriptor is added, so a failed one leaves no new descriptor
    // behind. It works on a stream that exists already in the same way, and the new document is
    // attached to that one.
    HRESULT result = ConvertToDocument(m_access.GetComponentId(), *connection, source.GetPersistencyType(), key,
                                       lateType, options, document);
    if (SUCCEEDED(result)) {
        if (!sd) {
            // A refusal is reported, and leaves no descriptor, which is answered below.
            static_cast<void>(
                m_access.PrivAddStreamDescriptor(_GenerateTmpPathAndQualifiersForNewSD(key, lateType, source), sd));
        }
        if (!sd) {
            document->remove();
            return CollaborativeError(E_FAIL, additionError, texts);
        }
        sd->SetSaveAsIs(true);
        // Until the attachment succeeds the document belongs to this method, which must remove it
        // on each failure. Afterwards it belongs to the stream and must be left alone.
        result = sd->AttachDocument(document, SD::AttachMode::New);
        if (SUCCEEDED(result))
            return S_OK;
        document->remove();
    }
    // A stream that was there before is deleted too, so that content derived from an earlier file
    // does not outlive a failed update.
    if (sd)
        static_cast<void>(m_access.DeleteSD(key, true));  // on the way out of a failure, whose result is the answer
    return CollaborativeError(result, "ERR_TYX_0911", texts);
}

HRESULT Manager::ReturnToPlmMode()
{
    // Nothing is switched when the mode is right already. Otherwise the switch is told to unload
    // modified data, so changes made to loaded data during the generation must not be counted on
    // afterwards.
    if (QORUnicodeString mode; m_access.GetCurrentLoadingMode(mode) == S_OK && mode == tyx_cst().PLM_Mode)
        return S_OK;
    return m_access.SwitchToLoadingMode(tyx_cst().PLM_Mode, QORTyxSwitchOption::UnloadModifiedData
                                                                | QORTyxSwitchOption::AcceptMigrationMode);
}

HRESULT Manager::_OnGenerationTerminated()
{
    // The result is kept and not returned at once, because the mediator must be told of the end of
    // the generation even when the mode could not be restored.
    const HRESULT returned = ReturnToPlmMode();
    QORTyxStreamDescriptorsMediator* const mediator = m_access.FindMediator();
    const HRESULT ended = mediator ? mediator->EndStreamsAccessGeneration() : E_FAIL;

    const QORComponentId& component = m_access.GetComponentId();
    // A changed relational view ends in an exception, which takes the place of the result that the
    // calling generation had in hand. The check runs after the mode and the mediator have been
    // dealt with, so the throw does not skip them.
    if (component && QORTyxComponentOpenSaveHelper::IsRelationalViewDirty(component)) {
        constexpr const char* kKey = "ERR_TYX_0900";
        constexpr const char* kCatalog = "QORDVSaveLoadError.QORNls";
        // Logging may give no error object. One is then built from the same key and catalogue, so
        // there is something to throw in either case.
        const QORRef<QORError> logged = QORTyxErrorContext(component).LogTyxError(kKey, kCatalog, QORErrorType::Error);
        (logged ? logged : QORMakeRef<QORError>(kKey, kCatalog))->Throw(__FILE__, __LINE__);
    }
    // Both failures are merged into E_FAIL. The callers pass it on only if the generation itself
    // gave S_OK; otherwise the earlier result is the more telling one.
    return FAILED(returned) || FAILED(ended) ? E_FAIL : S_OK;
}
