/*
 * Refreshes the visualisation streams of a rep-ref in a batch process, in one of two ways:
 * callbacks export or update named streams from the authoring document, or a checker judges the
 * visualisation documents. A Refresh object carries one call. It notes the loading mode, switches
 * to the mode whose document it needs, registers regeneration requests or deletes SDs, and saves
 * if there was such work. Once that work has begun, the switch back to the former mode follows on
 * failure too. The main SD has to be unmodified, which is tested before the work and again just
 * before the save.
 */
#include "varnholt/streams/representations/QORTyxResultStreamManager.h"

#include "varnholt/base/reporting/QORTyxErrorContext.h"
#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXStreamDescriptorServices.h"
#include "varnholt/exchange/import_export/QORTyxImportExportParameters.h"
#include "varnholt/loading/stream_reading/QORITyxStreamQueryEngine.h"
#include "varnholt/platform/components/ComponentInterfaces.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/platform/components/QORPLMEngines.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/errors/Incidents.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/storage/QORILockBytes.h"
#include "varnholt/platform/system/Switches.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"
#include "varnholt/streams/loading_modes/QORTyxSLDictionary.h"
#include "varnholt/streams/representations/QORTyxRepRefSecondaryFormats.h"
#include "varnholt/streams/saving/QORTyxStreamRefreshListener.h"

namespace {

using Formats = QORTyxRepRefSecondaryFormats;
using Key = QORTyxLoadableDataUniqueKey;
using SD = QORTyxStreamDescriptorObjectImpl;

constexpr const char* kUpdateOperation = "SD_UPD_VISU";
constexpr const char* kExportOperation = "SD_EXPORT";
constexpr const char* kBadTypeMessage = "ERR_TYX_SD_012";

// Either sign is enough: the name of the application or the batch flag of the environment.
bool IsBatchProcess()
{
    return varnholt::ViewOf(QORGetAppName()) == "QORBatchStarter" || quv_env().batch;
}

bool IsPartOrShape(const QORUnicodeString& type)
{
    return type == tyx_cst().QORPart || type == tyx_cst().QORShape;
}

bool IsForeign(const QORUnicodeString& type)
{
    return QORTyxNonZYREXStreamDescriptorServices::IsANonZYREXSDType(type);
}

/// Null when there is no SD, or no stream to read.
QORRef<QORILockBytes2> OpenPresentStream(SD* sd)
{
    using Engine = QORITyxStreamQueryEngine;
    // A failed query counts as an absent stream, which the callers answer with a regeneration and
    // not with an error.
    QORRef<QORILockBytes2> stream;
    if (!sd
        || FAILED(
            Engine::QueryOneStream(sd, Engine::AnyLateType | Engine::NoSynchroCheck | Engine::AcceptModified, stream)))
        return nullptr;
    return stream;
}

}  // namespace

/// One call of RefreshVisuStreams.
class QORTyxResultStreamManager::Refresh {
public:
    explicit Refresh(QORBaseUnknown& component)
        : m_component(component)
        , m_access(&component)
    {
    }

    // Both lists are checked in full before the loading mode changes, so one bad key refuses the
    // call before a callback has run or an SD has been deleted.
    [[nodiscard]] HRESULT Run(const Exporters& exporters, const Updaters& updaters)
    {
        QOR_RETURN_IF_FAILED(Start());
        if (!Formats::CanRegenerateVisu(*m_main))
            return Fail(Formats::kNoVisuForLateType, m_main->GetDefinitionQualifiers(), "ERR_TYX_SD_006");
        for (const auto& [stream, exporter] : exporters)
            QOR_RETURN_IF_FAILED(CheckExportedKey(stream));
        for (const auto& [stream, updater] : updaters)
            QOR_RETURN_IF_FAILED(CheckUpdatedKey(stream));

        QORDocument* authoring = nullptr;
        QOR_RETURN_IF_FAILED(SwitchToStreamAccess(tyx_cst().AuthoringFullEdit_Mode, authoring));
        QOR_RETURN_IF_FAILED(RequireUnmodified());
        return SwitchBackAfter(ExportAndUpdate(exporters, updaters, *authoring));
    }

    // A collector is made only when the caller brings none, and the caller then receives it
    // through the reference. An unsuitable type is returned here without a log entry, unlike in
    // the other Run. The type tested here is that of the main SD; CheckAndSave repeats the test on
    // the opened document.
    [[nodiscard]] HRESULT Run(int formats, const Checker& checker, QORIRuzIncidentCollector_var& collector)
    {
        QOR_RETURN_IF_FAILED(Start());
        if (!collector)
            collector = QORRuzIncidentCollectorFactory::GetIncidentCollector();
        QOR_RETURN_IF_FAILED(RequireUnmodified());
        if (!IsPartOrShape(m_main->GetLateType()))
            return Formats::kNoVisuForLateType;
        return SwitchBackAfter(CheckAndSave(formats, checker, collector));
    }

private:
    // Has to succeed before anything else is called: m_main is null until then, and IsGubINZil and
    // RequireUnmodified use it without a test.
    [[nodiscard]] HRESULT Start()
    {
        if (!IsBatchProcess())
            return kNotABatch;
        if (m_access.IsRepRefNull())
            return E_INVALIDARG;
        m_main = m_access.GetMainAuthoringSD(false);
        if (!m_main)
            return E_INVALIDARG;
        // Read before the first switch, since SwitchBackAfter returns to this mode.
        static_cast<void>(m_access.GetCurrentLoadingMode(m_formerMode));  // no mode reads as none
        return S_OK;
    }

    bool IsGubINZil() const { return m_main->GetRole() == tyx_cst().ZYREXGubINZil; }

    // Logs a critical error under the key and late type of the stream and hands on the answer of
    // LogSDError, so that a caller can log and leave in one return.
    [[nodiscard]] HRESULT Fail(HRESULT code, const Qualifiers& stream, const char* message,
                               const QORUnicodeString& detail = {}, const char* operation = kUpdateOperation) const
    {
        return QORTyxErrorContext(m_access.GetComponentId())
            .LogSDError(code, stream.GetKey(), stream.GetLateType(), operation, message, QORErrorType::Critical,
                        detail);
    }

    [[nodiscard]] HRESULT RequireUnmodified() const
    {
        return m_main->IsUnmodified() ? S_OK : Fail(E_UNEXPECTED, m_main->GetDefinitionQualifiers(), "ERR_TYX_SD_009");
    }

    // AuthoringVisu2 counts only while the main SD does not have the role ZYREXGubINZil. The role
    // of the key itself is left to the two checks that call this.
    bool HasRefreshedFormat(const Key& key) const
    {
        return key.GetFormat() == QORTyxStreamDescriptorFormat_AuthoringVisu
               || (key.GetFormat() == QORTyxStreamDescriptorFormat_AuthoringVisu2 && !IsGubINZil());
    }

    static bool IsNamed(const Key& key, const QORUnicodeString& role)
    {
        return key.GetRole() == role && !key.GetPersistencyName().IsEmpty();
    }

    // Accepts the plain visualisation, whose role is empty, and an ALTERNATIVE one with a
    // persistency name. The late type may be empty only if the SD exists, because ResolveType then
    // takes the type from that SD.
    [[nodiscard]] HRESULT CheckExportedKey(const Qualifiers& stream) const
    {
        const Key& key = stream.GetKey();
        if (!HasRefreshedFormat(key) || !(key.GetRole().IsEmpty() || IsNamed(key, tyx_cst().ALTERNATIVE)))
            return Fail(E_INVALIDARG, stream, "ERR_TYX_SD_011");
        if (stream.GetLateType().IsEmpty() && !m_access.GetSDByKey(key))
            return Fail(E_UNEXPECTED, stream, "ERR_TYX_SD_001");
        return S_OK;
    }

    // Differs from the check for exporters in the role: an empty one is refused and EXTENDED is
    // accepted. A missing SD is no error here, as Update passes over it.
    [[nodiscard]] HRESULT CheckUpdatedKey(const Qualifiers& stream) const
    {
        const Key& key = stream.GetKey();
        if (!HasRefreshedFormat(key) || !(IsNamed(key, tyx_cst().ALTERNATIVE) || IsNamed(key, tyx_cst().EXTENDED)))
            return Fail(E_INVALIDARG, stream, "ERR_TYX_SD_011");
        return S_OK;
    }

    // Replaces the type by its generic form. An existing SD must reduce to the same form, so two
    // different extensions agree as long as their generic forms are equal.
    [[nodiscard]] HRESULT ResolveForeignType(const Qualifiers& stream, const SD* sd, QORUnicodeString& type) const
    {
        using Types = QORTyxNonZYREXStreamDescriptorPrivateServices;
        // The parameter is both source and target, so the given text is kept for the call and for
        // the messages.
        const QORUnicodeString given = type;
        if (const HRESULT result = Types::GetGenericExtension(given, type); FAILED(result))
            return Fail(result, stream, kBadTypeMessage,
                        "generic NON ZYREX type not retrieved from visu Input type " + given);
        QORUnicodeString stored;
        if (sd && (FAILED(Types::GetGenericExtension(sd->GetPersistencyType(), stored)) || stored != type))
            return Fail(E_UNEXPECTED, stream, kBadTypeMessage,
                        sd->GetPersistencyType() + " (Input type:" + given + ")");
        return S_OK;
    }

    // The requested type goes first, and the SD supplies one only when that is empty. A foreign SD
    // gives its persistency type, because that is what ResolveForeignType compares. A type that is
    // not foreign has to be declared in the dictionary and equal the late type of an existing SD,
    // so a refresh cannot change that type.
    [[nodiscard]] HRESULT ResolveType(const Qualifiers& stream, const SD* sd, QORUnicodeString& type) const
    {
        type = stream.GetLateType();
        if (type.IsEmpty() && sd)
            type = IsForeign(sd->GetLateType()) ? sd->GetPersistencyType() : sd->GetLateType();
        if (IsForeign(type))
            return ResolveForeignType(stream, sd, type);
        if (!QORTyxSLDictionary::Get().IsDeclaredLateType(type))
            return Fail(E_UNEXPECTED, stream, kBadTypeMessage, "ZYREX type not retrieved from visu Input type " + type);
        if (sd && sd->GetLateType() != type)
            return Fail(E_UNEXPECTED, stream, kBadTypeMessage, sd->GetLateType() + " (Input type: " + type + ")");
        return S_OK;
    }

    // The extension is taken by value because RequestRegeneration receives it as a modifiable
    // reference; the type held by the caller stays as it was.
    [[nodiscard]] HRESULT Regenerate(const Key& key, QORUnicodeString extension,
                                     QORTyxImportExportParameters* parameters = nullptr)
    {
        QOR_RETURN_IF_FAILED(Formats::RequestRegeneration(m_access, key, extension, parameters, &m_component));
        m_hasWork = true;
        return S_OK;
    }

    [[nodiscard]] HRESULT Export(const Qualifiers& stream, const Exporter& exporter, QORDocument& authoring)
    {
        SD* const sd = m_access.GetSDByKey(stream.GetKey());
        QORUnicodeString type;
        QOR_RETURN_IF_FAILED(ResolveType(stream, sd, type));
        const QORRef<QORILockBytes2> present = OpenPresentStream(sd);
        // Without a present stream there is nothing to show the exporter, so it is not asked and
        // the stream is requested at once.
        if (!present)
            return Regenerate(stream.GetKey(), type);

        auto parameters = QORMakeRef<QORTyxImportExportParameters>();
        // A named parameter is never refused.
        static_cast<void>(parameters->RegisterAnyParameter("RefreshGubNativeVMZ", IsGubINZil()));
        const HRESULT answer = exporter(stream, &authoring, present.Get(), parameters);
        if (FAILED(answer))
            return Fail(answer, stream, "ERR_TYX_SD_004", {}, kExportOperation);
        // Only S_OK asks for a regeneration; another success code, such as S_FALSE, leaves the
        // stream as it is. The request gets the same parameters object that the exporter was
        // given.
        return answer == S_OK ? Regenerate(stream.GetKey(), type, parameters.Get()) : S_OK;
    }

    // Works on an existing SD only. The type must come with the request and be foreign; it is not
    // borrowed from the SD as in ResolveType.
    [[nodiscard]] HRESULT Update(const Qualifiers& stream, const Updater& updater, QORDocument& authoring)
    {
        const SD* const sd = m_access.GetSDByKey(stream.GetKey());
        if (!sd)
            return S_OK;
        QORUnicodeString type = stream.GetLateType();
        if (!IsForeign(type))
            return Fail(E_UNEXPECTED, stream, kBadTypeMessage, "ZYREX type not authorized " + type);
        QOR_RETURN_IF_FAILED(ResolveForeignType(stream, sd, type));

        const HRESULT answer = updater(stream, &authoring);
        if (FAILED(answer))
            return Fail(answer, stream, "ERR_TYX_SD_004", {}, kExportOperation);
        if (answer != S_OK)
            return S_OK;
        // S_OK from an updater leads to the deletion of the SD, not to a regeneration request. The
        // deletion counts as work, otherwise this call would end without saving it.
        QOR_RETURN_IF_FAILED(m_access.DeleteSD(stream.GetKey()));
        m_hasWork = true;
        return S_OK;
    }

    // Exporters run before updaters, and the first failure returns before Save, so earlier
    // requests and deletions are not saved by this call.
    [[nodiscard]] HRESULT ExportAndUpdate(const Exporters& exporters, const Updaters& updaters, QORDocument& authoring)
    {
        for (const auto& [stream, exporter] : exporters)
            QOR_RETURN_IF_FAILED(Export(stream, exporter, authoring));
        for (const auto& [stream, updater] : updaters)
            QOR_RETURN_IF_FAILED(Update(stream, updater, authoring));
        return m_hasWork ? Save(QORRuzIncidentCollectorFactory::GetIncidentCollector(), true) : S_OK;
    }

    // A visualisation is kept only if its stream can be opened and the checker succeeds on its
    // document. An absent stream and a failing checker both lead to a regeneration, whereas a
    // failed switch of mode ends the call.
    [[nodiscard]] HRESULT Check(ResultStream::Format format, const Checker& checker,
                                QORIRuzIncidentCollector_var& collector)
    {
        const bool second = format == ResultStream::AuthoringVisu2;
        const Key& key = second ? Key::AuthoringVisu2() : Key::AuthoringVisu();
        if (OpenPresentStream(m_access.GetSDByKey(key))) {
            QORDocument* document = nullptr;
            QOR_RETURN_IF_FAILED(
                SwitchToStreamAccess(second ? tyx_cst().AuthoringVisu2_Mode : tyx_cst().AuthoringVisu_Mode, document));
            if (SUCCEEDED(checker(format, document, collector)))
                return S_OK;
        }
        return Regenerate(key, second ? tyx_cst().uvr : tyx_cst().vmz);
    }

    [[nodiscard]] HRESULT CheckAndSave(int formats, const Checker& checker, QORIRuzIncidentCollector_var& collector)
    {
        for (const ResultStream::Format format : {ResultStream::AuthoringVisu, ResultStream::AuthoringVisu2}) {
            // The formats are bits of a mask: with both set, AuthoringVisu is checked before
            // AuthoringVisu2, and with neither set the call ends in S_OK without a save.
            if (formats & format)
                QOR_RETURN_IF_FAILED(Check(format, checker, collector));
        }
        if (!m_hasWork)
            return S_OK;

        // Check may have left the component in a visualisation mode, so the authoring document has
        // to be brought back before the save.
        QORDocument* authoring = nullptr;
        QOR_RETURN_IF_FAILED(SwitchToStreamAccess(tyx_cst().AuthoringFullEdit_Mode, authoring));
        if (!IsPartOrShape(authoring->GetType()))
            return Formats::kNoVisuForLateType;
        // Declared outside the condition so that the guard is held until Save has returned; inside
        // it, the guard would be released before the save began.
        QORBaseUnknown_var saveGuard;
        if (const QORIPLMSaveGubZilVisu_var older = authoring; older && IsGubINZil()) {
            QOR_RETURN_IF_FAILED(older->PrepareVisualization());
            QOR_RETURN_IF_FAILED(older->GetSaveGuard(saveGuard.Out()));
        }
        return Save(collector, IsGubINZil());
    }

    // Saves this one component, with the collector handed to the process listener.
    [[nodiscard]] HRESULT Save(const QORIRuzIncidentCollector_var& collector, bool allowOlderGeneration)
    {
        QORPLMSessionManagementBuilder builder;
        builder.SetProcessListener(QORMakeRef<QORTyxStreamRefreshListener>(collector).Get());
        const QORRef<QORIPLMSaveEngine> engine = builder.GetSaveEngine();
        if (!engine)
            return E_FAIL;
        QOR_ASSERT_TEXT(QORIPLMComponent_var(m_access.GetRepRef()), "!!ComponentHandle");
        QOR_RETURN_IF_FAILED(builder.GetSaveScope().Add(m_access.GetComponentId()));
        // Callbacks and mode switches have run since the former test, so the state of the main SD
        // is tested again.
        QOR_RETURN_IF_FAILED(RequireUnmodified());

        m_access.SetGubInZilSaveAllowed(allowOlderGeneration);
        // Withdraws the permission however the engine call ends, so that it does not outlast this
        // save.
        const varnholt::ScopeExit forbid([&] { m_access.SetGubInZilSaveAllowed(false); });
        return engine->Save(builder.GetSaveScope());
    }

    [[nodiscard]] HRESULT SwitchTo(const QORUnicodeString& mode) const
    {
        if (m_access.IsRepRefNull())
            return E_INVALIDARG;
        // Nothing is switched when the mode is already the current one. If the current mode cannot
        // be read, the switch is made.
        if (QORUnicodeString current; SUCCEEDED(m_access.GetCurrentLoadingMode(current)) && current == mode)
            return S_OK;
        // Switch exits are left out only if the setting is defined and the target is the full-edit
        // mode; any other switch runs with them.
        const bool noExits =
            varnholt::IsDefined<"TYX_NO_VMZ_DOWNLOAD_AT_SWITCH">() && mode == tyx_cst().AuthoringFullEdit_Mode;
        return m_access.SwitchToLoadingMode(mode, noExits ? QORTyxSwitchOption::NoSwitchExits : 0);
    }

    /// Gives the document that the mode is about.
    [[nodiscard]] HRESULT SwitchToStreamAccess(const QORUnicodeString& mode, QORDocument*& document) const
    {
        QOR_RETURN_IF_FAILED(SwitchTo(mode));
        // A mode other than the two visualisation modes stands for the authoring stream.
        const Key& key = mode == tyx_cst().AuthoringVisu_Mode    ? Key::AuthoringVisu()
                         : mode == tyx_cst().AuthoringVisu2_Mode ? Key::AuthoringVisu2()
                                                                 : Key::Authoring();
        const SD* sd = m_access.GetSDByFormatAndRole(key.GetFormat(), {});
        // The authoring SD may carry the role ZYREXGubINZil instead of an empty one, so it alone
        // gets a second lookup.
        if (!sd && key == Key::Authoring())
            sd = m_access.GetSDByFormatAndRole(key.GetFormat(), tyx_cst().ZYREXGubINZil);
        // The switch may succeed and the call still give E_FAIL, when the SD is missing or has no
        // document.
        document = sd ? sd->GetDocument() : nullptr;
        return document ? S_OK : E_FAIL;
    }

    // The argument is evaluated first, so the work is over when the mode is switched back. A
    // failure of the work outranks one of the switch: E_FAIL and S_OK give E_FAIL, while S_OK and
    // E_INVALIDARG give E_INVALIDARG.
    [[nodiscard]] HRESULT SwitchBackAfter(HRESULT result) const
    {
        const HRESULT switched = SwitchTo(m_formerMode);
        return FAILED(result) ? result : switched;
    }

    // Held by reference, so the component has to outlive this object.
    QORBaseUnknown& m_component;
    QORTyxComponentStreamsAccess m_access;
    QORRef<SD> m_main;
    QORUnicodeString m_formerMode;
    // Raised by a regeneration request or a deletion; as long as it is false, no save is made.
    bool m_hasWork = false;
};

QORTyxResultStreamManager::QORTyxResultStreamManager(QORBaseUnknown* component)
    : _pComponent(component)
{
    // The refresh methods dereference the pointer without another test.
    QOR_ASSERT(_pComponent);
}

HRESULT QORTyxResultStreamManager::RefreshVisuStreams(const Exporters& exporters, const Updaters& updaters)
{
    // Answered before a Refresh exists, so two empty lists give S_FALSE even outside a batch
    // process, where a filled one gives kNotABatch.
    if (exporters.IsEmpty() && updaters.IsEmpty())
        return S_FALSE;
    return Refresh(*_pComponent).Run(exporters, updaters);
}

HRESULT QORTyxResultStreamManager::RefreshVisuStreams(int formats, const Checker& checker,
                                                      QORIRuzIncidentCollector_var& collector)
{
    // A new object for each call keeps the former mode and the work flag of one refresh out of the
    // next.
    return Refresh(*_pComponent).Run(formats, checker, collector);
}
