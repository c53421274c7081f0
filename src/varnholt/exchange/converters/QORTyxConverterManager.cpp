/*
 * Runs conversions between session documents and external formats, and between two external
 * formats. A request first finds its converter in the process-wide dictionary; a per-call helper
 * then invokes it, falls back to an older interface where there is one, and turns thrown errors
 * into HRESULTs. Reading does more: it creates a document under the undo engine, gives it its
 * identifier, lets the converter fill it, initializes it, and may finally attach it to the
 * component. A document that fails on the way is unloaded, and the caller's pointer stays null.
 */
#include "varnholt/exchange/converters/QORTyxConverterManager.h"

#include "varnholt/base/diagnostics/QORTyxXmlTraces.h"
#include "varnholt/document/containers/QORTyxWDoc.h"
#include "varnholt/document/containers/QORWTyxContainer.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/notifications/DocumentNotifications.h"
#include "varnholt/document/notifications/QORIDocModificationEvents.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORIUnload.h"
#include "varnholt/document/object/QORInit.h"
#include "varnholt/document/session/QORSessionEventsExt.h"
#include "varnholt/document/session/QORTyxNameFolder.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/exchange/converters/QORITyxConverter.h"
#include "varnholt/exchange/converters/QORTyxConverterDictionary.h"
#include "varnholt/exchange/import_export/ExchangeErrors.h"
#include "varnholt/loading/stream_reading/QORTyxBackgroundIOs.h"
#include "varnholt/platform/collections/QORQuvKeyValueBlock.h"
#include "varnholt/platform/events/QORCallbackManager.h"
#include "varnholt/platform/vault/QORHovURLConnection.h"
#include "varnholt/storage/managers/StorageReports.h"
#include "varnholt/storage/open_save/QORTyxPrivateLoadPersistServices.h"
#include "varnholt/storage/open_save/QORTyxStreamDescriptorOpenMediator.h"
#include "varnholt/storage/properties/QORTyxPropertyServices.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/descriptors/QORITyxStreamDescriptor.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"
#include "varnholt/undo/services/QORTyxUndoRedoLifeCycleManager.h"

using namespace varnholt;

namespace {

using Converters = QORTyxConverterDictionary;
using Undo = QORTyxUndoRedoLifeCycleManager;

/// One call of a converter.
class Conversion {
public:
    // Keeps references to both arguments, so they must live as long as this object. The converter
    // may change the caller's parameter block.
    Conversion(QORQuvKeyValueBlock& parameters, const QORIRuzIncidentCollector_var& collector)
        : m_parameters(parameters)
        , m_collector(collector)
    {
    }

    // Must succeed before any other method is called, since those use the converter and the
    // request that are kept here.
    [[nodiscard]] HRESULT FindConverter(const Converters::Conversion& request, QORTyxConverterKind kind,
                                        Converters::Direction direction)
    {
        m_request = request;
        const QORUnicodeString vendor = m_parameters.Get("VENDOR_ID").GetString();
        return Converters::Get().FindConverter(request, kind, vendor, direction, m_converter);
    }

    // Tries the newer interface on lock bytes, then the older one on the connection. The fallback
    // is taken when the newer interface is absent, when the target gives no lock bytes, or when
    // the newer one answers E_NOTIMPL.
    [[nodiscard]] HRESULT WriteDocument(QORDocument& document, QORHovURLConnection& target)
    {
        const HRESULT result = Guarded([&] {
            QORRef<QORILockBytes2> content;
            // A failure leaves no lock bytes, which is answered below.
            static_cast<void>(target.GetILockBytes2(content));
            if (const QORITyxConverter3_var newer = m_converter; newer && content) {
                const HRESULT answer = newer->StreamDocumentToExternalFormat(document, *content, m_request.persistency,
                                                                             m_parameters, m_collector);
                // Any other answer is final, even a failure: the older interface is not tried
                // after a conversion that has really run.
                if (answer != E_NOTIMPL)
                    return answer;
            }
            const QORITyxConverter2_var older = m_converter;
            return older ? older->StreamDocumentToExternalFormat(document, target, m_request.persistency, m_parameters,
                                                                 m_collector)
                         : E_NOINTERFACE;
        });
        // A thrown error is already in the collector and says more than this general message
        // would.
        if (FAILED(result) && !m_hasThrown)
            AddConverterError(m_collector, "ConverterFailsAtStream", {ClassName()});
        return result;
    }

    // Follows the same order of interfaces as writing, but the newer one gets the address instead
    // of lock bytes. Every failure becomes E_FAIL, and the general error is added even after a
    // thrown one, so the collector may then hold two entries.
    [[nodiscard]] HRESULT ReadDocument(QORDocument& document, QORHovURLConnection& source)
    {
        const HRESULT result = Guarded([&] {
            QORHovUrl url;
            // A failure leaves the address unset, which is answered below.
            static_cast<void>(source.GetUrl(url));
            if (const QORITyxConverter3_var newer = m_converter; newer && url.IsSet()) {
                const HRESULT answer = newer->UnstreamDocumentFromExternalFormat(document, url, m_request.persistency,
                                                                                 m_parameters, m_collector);
                if (answer != E_NOTIMPL)
                    return answer;
            }
            const QORITyxConverter2_var older = m_converter;
            return older ? older->UnstreamDocumentFromExternalFormat(document, source, m_request.persistency,
                                                                     m_parameters, m_collector)
                         : E_NOINTERFACE;
        });
        if (SUCCEEDED(result))
            return result;
        AddConverterError(m_collector, "ConverterFailsAtUnstream", {ClassName()});
        return E_FAIL;
    }

    // Has no older interface to fall back on, so a converter without QORITyxConverter3 ends as
    // E_NOINTERFACE. Returned failures go to the exchange log with an explanation, thrown ones to
    // the collector.
    [[nodiscard]] HRESULT ConvertStream(const QORHovUrl& source, QORILockBytes2& target)
    {
        const QORITyxConverter3_var converter = m_converter;
        const HRESULT result = Guarded([&] {
            return converter ? converter->StreamExternalFormatToExternalFormat(
                       source, m_request.sourceFormat, target, m_request.persistency, m_parameters, m_collector)
                             : E_NOINTERFACE;
        });
        if (FAILED(result) && !m_hasThrown)
            LogExchangeError({}, "ERR_TYX_1201", QORErrorType::Error, {"converter " + ClassName() + Explain(result)});
        return result;
    }

    void TraceFailure(const char* operation) const
    {
        if (QORTyxXmlTraces::IsActive()) {
            QORTyxXmlTraces::GetTyxXmlTracer("QORTyxConverterManager", trace::kError, InfoMessage())
                << operation << " failure " << ClassName() << EndXmlMessage;
        }
    }

private:
    // Runs the call and turns a QORError into E_FAIL. Exceptions of other types pass through to
    // the caller.
    template <class Call>
    [[nodiscard]] HRESULT Guarded(Call call)
    {
        try {
            return call();
        } catch (const QORError& error) {
            // Set even when there is no collector, so a thrown error then stays without any
            // message from the write and stream paths.
            m_hasThrown = true;
            if (m_collector)
                m_collector->AddError(error.CloneSelf());
            return E_FAIL;
        }
    }

    // Dereferences the converter without a check, so it needs a successful FindConverter.
    QORUnicodeString ClassName() const { return m_converter->GetImpl()->IsA(); }

    // Gives the end of a sentence that starts with the class name, hence the leading blank. For a
    // class X that fails from A to B the log reads "converter X returns an error when converting a
    // A to a B".
    QORUnicodeString Explain(HRESULT failure) const
    {
        if (failure == E_NOINTERFACE) {
            return " does not implements QORITyxConverter3 which is mandatory for conversion of NonZYREX to NonZYREX "
                   "streams";
        }
        if (failure == E_NOTIMPL)
            return " does not implements QORITyxConverter3::StreamExternalFormatToExternalFormat";
        return " returns an error when converting a " + m_request.sourceFormat + " to a " + m_request.persistency;
    }

    QORQuvKeyValueBlock& m_parameters;
    const QORIRuzIncidentCollector_var& m_collector;
    Converters::Conversion m_request;
    QORBaseUnknown_var m_converter;
    // Never goes back to false, so one object serves one conversion.
    bool m_hasThrown = false;
};

/// A new document while it is filled: locked, and inside an open bracket and a context of the undo engine. Unless it is
/// kept, it leaves the session again.
class NewDocument {
public:
    // The bracket and the undo context are opened before the document exists, so its creation
    // already falls inside both.
    NewDocument(const QORUnicodeString& type, const QORUnicodeString& name)
    {
        static_cast<void>(QORStartOpen());                                  // always S_OK
        static_cast<void>(Undo::StartDocumentContext(TYX_OPENCONTEXTDOC));  // always S_OK
        m_document = QORDocument::CreateDocument(type.ConvertToChar(), name);
        m_document->AddRefForLock();
    }

    // A copy would close the bracket and release the lock a second time.
    NewDocument(const NewDocument&) = delete;

    // Closes the bracket first and in every case, because the constructor opened it before it knew
    // whether a document would come. The lock, the undo context and the unloading follow only for
    // a real document.
    ~NewDocument()
    {
        static_cast<void>(QOREndOpen());  // always S_OK
        if (m_document->IsNull())
            return;
        m_document->ReleaseForLock(false);
        // A document that the engine refused has no context to end.
        static_cast<void>(Undo::EndDocumentContext(*m_document, m_kept, TYX_OPENCONTEXTDOC));
        // Comes after the lock is released and the context has ended with m_kept, which tells the
        // undo engine whether the document stays.
        if (const QORIUnload_var unload = m_document; unload && !m_kept)
            static_cast<void>(unload->Unload());  // clean-up on the way out
    }

    QORDocument& Get() const { return *m_document; }

    // Only marks the document as kept. The lock and the undo context last until the destructor,
    // and the returned plain pointer then relies on the document staying in session.
    QORDocument* Keep()
    {
        m_kept = true;
        return m_document.Get();
    }

private:
    QORRef<QORDocument> m_document;
    bool m_kept = false;
};

// Announces one container twice with the same notification: first as a session event, then through
// the document's own callbacks if it offers modification events.
void SendCallBacks(QORBaseUnknown* container, QORDocument& document)
{
    QORLoadContainerNotification notification;
    notification.FeedContainer(container);
    notification.FeedDocument(&document);
    SendLifeEvent(QORSessionEventsExt::EvtLoadContainerNotification(), &notification);
    if (const QORHandle<QORIDocModificationEvents> events = &document)
        events->GetCallbackManager()->DispatchCallbacks(events->EvtLoadContainerNotification(), &notification,
                                                        &document);
}

// Initializes the document before its containers. Each container is announced right after its own
// initialization, even if it has no QORInit; a QORError stops the loop and leaves the remaining
// containers untouched.
[[nodiscard]] HRESULT InitAllApplicativeContainers(QORDocument& document)
{
    try {
        if (const QORInit_var init = &document)
            init->Init(false);
        for (const QORWTyxContainer& container : QORWTyxContainer::GetApplicativeContainers(&document)) {
            if (const QORInit_var init = container.GetImpl())
                init->Init(false);
            SendCallBacks(container.GetImpl(), document);
        }
        return S_OK;
    } catch (const QORError&) {
        return E_FAIL;
    }
}

// Runs three steps in order and stops at the first failure. The source connection is plugged in
// last, on a document that is already initialized.
[[nodiscard]] HRESULT Initialize(QORDocument& document, const QORHovURLConnection& source)
{
    QOR_RETURN_IF_FAILED(InitAllApplicativeContainers(document));
    QORDocument* initialized = &document;
    QOR_RETURN_IF_FAILED(QORTyxPrivateLoadPersistServices::InitializeDocument(initialized));
    return QORTyxWDoc(document).PlugURLConnection(source);
}

// Gives the document its identifier and attaches it to that identifier before the converter runs,
// so the converter fills a document that already has its identity. A read failure has been
// reported by ReadDocument; the error added here covers initialization alone.
[[nodiscard]] HRESULT Fill(QORDocument& document, QORIDocId& id, Conversion& conversion, QORHovURLConnection& source,
                           const QORIRuzIncidentCollector_var& collector)
{
    if (FAILED(document.SetDocId(&id))
        || FAILED(QORTyxStreamDescriptorOpenMediator::AttachOpenedDocument(&id, &document)))
        return E_FAIL;
    document.SetSaveFlag(true);
    QOR_RETURN_IF_FAILED(conversion.ReadDocument(document, source));
    if (SUCCEEDED(Initialize(document, source)))
        return S_OK;
    AddConverterError(collector, "ErrorInDocInit");
    return E_FAIL;
}

// Makes the document the authoring stream of the component through a new stream descriptor.
// Failures are all answered with E_FAIL, and the caller then unloads the document.
[[nodiscard]] HRESULT CreateRepRefWithDocument(const QORComponentId& component, QORDocument& document,
                                               const QORUnicodeString& lateType)
{
    using SD = QORTyxStreamDescriptorObjectImpl;
    const QORTyxComponentStreamsAccess access(component);
    // A null component is refused here, as the request to become its authoring stream makes no
    // sense without one.
    if (!component || !access.FindOrCreateMediator())
        return E_FAIL;
    QORRef<SD> descriptor;
    // A refusal is reported, and leaves no descriptor, which is answered below.
    static_cast<void>(
        access.PrivAddStreamDescriptor({{QORTyxLoadableDataUniqueKey::Authoring(), lateType}, {}}, descriptor));
    if (!descriptor)
        return E_FAIL;

    // Reverses the flag that Fill set to true before the read.
    document.SetSaveFlag(false);
    QORUnicodeString version;
    static_cast<void>(QORTyxPropertyServices::ComputesLastSaveVersionPropertyValue(version));  // always S_OK
    // Without summary information the version is left out, and the attachment goes on.
    if (const QORIProperty_var summary = QORTyxPropertyServices::RetrieveQORSummaryInformation(&document, false))
        summary->define_property("LastSaveVersion", CORBAAny(version));

    const HRESULT result = descriptor->AttachDocument(&document, SD::AttachMode::New);
    // Done whatever AttachDocument answered; its result is looked at afterwards.
    descriptor->MarkSDAsModifiedSinceLastStreamOperation(true);
    return FAILED(result) ? E_FAIL : S_OK;
}

}  // namespace

// Any has both kind bits, so such a manager finds only converters registered with both Streams and
// Declared.
QORTyxConverterManager::QORTyxConverterManager(QORTyxSessionContext* context)
    : QORTyxConverterManager(QORTyxConverterKind::Any, context)
{
}

QORTyxConverterManager::QORTyxConverterManager(QORTyxConverterKind kind, QORTyxSessionContext* context)
    : QORTyxSessionService(context)
    , m_kind(kind)
{
    // Done here so that the built-in converters are registered before this manager can look one
    // up.
    FillBuiltInConverters();
}

HRESULT QORTyxConverterManager::StreamDocumentToExternalFormat(
    QORDocument& document, QORHovURLConnection& target, const QORUnicodeString& format, const QORUnicodeString& role,
    const QORUnicodeString& lateType, const QORUnicodeString& persistency, QORQuvKeyValueBlock& parameters,
    const QORIRuzIncidentCollector_var& collector)
{
    // Checked before the lookup, so a document locked against saving never reaches a converter.
    if (document.GetLockSaveState()) {
        AddConverterError(collector, "DocumentCannotBeSaved");
        return E_FAIL;
    }
    Conversion conversion(parameters, collector);
    QOR_RETURN_IF_FAILED(
        conversion.FindConverter({format, role, lateType, persistency}, m_kind, Converters::Direction::Writing));
    const HRESULT result = conversion.WriteDocument(document, target);
    if (FAILED(result))
        conversion.TraceFailure("StreamDocumentToExternalFormat");
    return result;
}

// Looks up the converter before it touches either connection. Lookup and connection failures are
// logged here, whereas those of the conversion itself are reported by ConvertStream.
HRESULT QORTyxConverterManager::StreamExternalFormatToExtenalFormat(QORHovURLConnection& source,
                                                                    const QORUnicodeString& sourceFormat,
                                                                    QORHovURLConnection& target,
                                                                    const QORUnicodeString& targetFormat,
                                                                    QORQuvKeyValueBlock& parameters,
                                                                    const QORIRuzIncidentCollector_var& collector)
{
    Conversion conversion(parameters, collector);
    // The three document fields stay empty, so the key for A to B is "(,,)_A>B". The direction is
    // Writing, so a converter with a definition needs the Write capability.
    if (const HRESULT result = conversion.FindConverter({.persistency = targetFormat, .sourceFormat = sourceFormat},
                                                        m_kind, Converters::Direction::Writing);
        FAILED(result)) {
        LogExchangeError({}, "ERR_TYX_1200", QORErrorType::Error, {sourceFormat, targetFormat});
        return result;
    }

    QORHovUrl url;
    QORRef<QORILockBytes2> content;
    // A failure leaves the address unset or no lock bytes, which is answered below.
    static_cast<void>(source.GetUrl(url));
    static_cast<void>(target.GetILockBytes2(content));
    // Both ends are checked before returning, so a call with two bad connections logs two errors
    // and then answers E_INVALIDARG.
    if (!url.IsSet())
        LogExchangeError({}, "ERR_TYX_1202", QORErrorType::Error);
    if (!content)
        LogExchangeError({}, "ERR_TYX_1203", QORErrorType::Error);
    return url.IsSet() && content ? conversion.ConvertStream(url, *content) : E_INVALIDARG;
}

HRESULT QORTyxConverterManager::UnstreamDocumentFromExternalFormat(
    QORIDocId& id, const QORComponentId& component, QORHovURLConnection& source, const QORUnicodeString& format,
    const QORUnicodeString& role, const QORUnicodeString& persistency, QORQuvKeyValueBlock& parameters,
    QORDocument*& document, const QORIRuzIncidentCollector_var& collector)
{
    QORTyxBackgroundIOs::SkipStream(component, source);
    // Cleared early, so the failure paths below return without a document.
    document = nullptr;
    QORUnicodeString lateType;
    Conversion conversion(parameters, collector);
    // The document type comes from the identifier, not from the caller. A failed or empty type
    // ends the call before the dictionary is asked.
    if (FAILED(id.GetType(lateType)) || lateType.IsEmpty()
        || FAILED(
            conversion.FindConverter({format, role, lateType, persistency}, m_kind, Converters::Direction::Reading)))
        return E_FAIL;

    QORUnicodeString name;
    QORUnicodeString type;
    if (FAILED(QORTyxBuildNewDocumentName(lateType, name, &type))) {
        AddConverterError(collector, "NoDocumentCreated");
        return E_FAIL;
    }
    ResetTransferState();
    // The guard lives just as long as this if statement. On success Keep hands the document over;
    // on failure the guard unloads it. Either way the bracket and the undo context are closed
    // before the component is dealt with below.
    if (NewDocument made(type, name); SUCCEEDED(Fill(made.Get(), id, conversion, source, collector)))
        document = made.Keep();
    if (!document) {
        conversion.TraceFailure("UnstreamDocumentFromExternalFormat");
        return E_FAIL;
    }

    // A document asked to become the component's authoring stream and that cannot is not kept either.
    if (parameters.Locate("GenerateRepRefFromDocument")
        && FAILED(CreateRepRefWithDocument(component, *document, lateType))) {
        // The guard is gone by now, so the document is unloaded here. The exchange clears the
        // caller's pointer first, which keeps it from pointing at an unloaded document.
        if (const QORIUnload_var unload = std::exchange(document, nullptr))
            static_cast<void>(unload->Unload());  // clean-up on the way out
        conversion.TraceFailure("UnstreamDocumentFromExternalFormat");
        return E_FAIL;
    }
    return S_OK;
}

// Takes format and role from the descriptor and leaves the rest to the other overload. That call
// is virtual, so a subclass that overrides the other overload changes this one too.
HRESULT QORTyxConverterManager::UnstreamDocumentFromExternalFormat(
    QORIDocId& id, const QORComponentId& component, QORHovURLConnection& source, QORITyxStreamDescriptor& descriptor,
    const QORUnicodeString& persistency, QORQuvKeyValueBlock& parameters, QORDocument*& document,
    const QORIRuzIncidentCollector_var& collector)
{
    // The descriptor must have definition qualifiers, since the pointer is dereferenced at once.
    const QORTyxStreamDescriptorDefinitionQualifiers& qualifiers = *descriptor.GetDefinitionQualifiers();
    return UnstreamDocumentFromExternalFormat(id, component, source, qualifiers.GetFormat().GetName(),
                                              qualifiers.GetRole(), persistency, parameters, document, collector);
}
