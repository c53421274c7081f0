// The link table as the three streams of the newer generation (Tova2), and the choice between the generations.

#include "varnholt/base/reporting/QORTyxErrorContext.h"
#include "varnholt/base/reporting/QORTyxLinkError.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/links/objects/QORTyxLinkFactory.h"
#include "varnholt/naming/services/QORITyxComponentObject.h"
#include "varnholt/naming/table_streams/StoredSymbols.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/relations/complementary_data/QORTyxComplementaryData.h"
#include "varnholt/relations/formats/QORTyxRelationalStream.h"
#include "varnholt/relations/recovery/QORTyxComponentRecovery.h"
#include "varnholt/relations/tables/QORTyxComponentLinkTable.h"
#include "varnholt/relations/tables/QORTyxComponentRelationTable.h"
#include "varnholt/storage/virtual/QORLnkConstants.h"
#include "varnholt/storage/virtual/QORTyxVirtualStorage.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/descriptors/QORTyxLoadableDataUniqueKey.h"

using namespace varnholt;

namespace {

using Error = QORTyxLinkError;

constexpr const char* kPathObjectsStream = "\003QORTPODocumentProperty";

// A document that is no component object, or has no component, gives a null id. A component that
// is there must be identifiable, which the assertion holds.
QORComponentId ComponentOf(QORDocument* document)
{
    const QORITyxComponentObject_var object = document;
    QORIComponent_var component;
    if (!object || FAILED(object->GetComponent(component)) || !component)
        return {};
    QORComponentId id;
    const HRESULT identified = QORComponentId::Get(component.Get(), id);
    QOR_ASSERT_TEXT(SUCCEEDED(identified) && id, "SUCCEEDED(RC) && !!CID");
    return id;
}

[[nodiscard]] HRESULT WriteRelations(const QORComponentId& component, QORTyxVirtualStorage& storage, bool withRelations)
{
    // A component without a link table has no relations to check or write, which counts as
    // success.
    QORTyxComponentLinkTable* links = QORTyxComponentLinkTable::GetLinkTable(component, false);
    if (!links)
        return S_OK;
    // The check runs even when the relations are not to be written, because a relation without a
    // link must stop the save in either case.
    if (const QORTyxComponentRelationTable* relations = links->GetRelationTable()) {
        if (const HRESULT result = relations->CheckLinksAndRelationsConsistency(); FAILED(result)) {
            Error::QORTyxBrokenContratMustFix(Error::Internal, "Some relations are not associated to at least one link",
                                              "SUCCEEDED(RC)", Error::Both(component, *relations));
            return result;
        }
    }
    if (!withRelations)
        return S_OK;
    QORTyxRelationalExportFormat_QORStream format(&storage, STGM_READWRITE, QORLnkConstants().relationsStream);
    return links->ExportRelations(format);
}

[[nodiscard]] HRESULT WriteComplementaryData(QORDocumentProperty& table, const QORComponentId& component,
                                             QORTyxVirtualStorage& storage)
{
    QORTyxComplementaryData data;
    // The data is built before the stream is opened, so a failure to gather it leaves the stored
    // stream untouched.
    QOR_RETURN_IF_FAILED(data.BuildFromDocumentProperty(table, component));
    VirtualStream stream;
    if (FAILED(stream.Open(storage, QORLnkConstants().complementaryDataStream, STGM_READWRITE)))
        return E_FAIL;
    QOR_RETURN_IF_FAILED(data.Stream(stream));
    // The result of closing is part of the result of the save: a stream that cannot be closed
    // properly fails it.
    return stream.Close();
}

// Writes the newer generation in a fixed order: relations, link handles, complementary data. The
// streams of the older form are removed last, once everything else has succeeded, so a failure on
// the way returns with them still in place.
[[nodiscard]] HRESULT WriteStreams(QORDocumentProperty& table, const QORComponentId& component,
                                   QORTyxVirtualStorage& storage, bool withRelations)
{
    QOR_RETURN_IF_FAILED(WriteRelations(component, storage, withRelations));
    for (QORSymbolProperty* symbol : table.GetSymbols())
        symbol->UnsetRelationId();
    // The factory is asked for without being created: a table that has none has no handles to
    // write.
    if (QORTyxLinkFactory* factory = table.GetLinkFactory(false))
        QOR_RETURN_IF_FAILED(factory->StreamLinkHandles(storage));
    else  // a save in the older generation leaves that stream, which would now be read against other indexes
        // Fails only when absent, or when the save's writes fail too.
        static_cast<void>(storage.Remove(QORLnkConstants().linkHandlesStream));
    QOR_RETURN_IF_FAILED(WriteComplementaryData(table, component, storage));

    // Fails only when absent, or when the save's writes fail too.
    static_cast<void>(storage.Remove(kDocumentPropertyStream));
    // Fails only when absent, or when the save's writes fail too.
    static_cast<void>(storage.Remove(kPathObjectsStream));
    return S_OK;
}

/// A component that is no representation always has both streams.
bool NeedsLinkHandles(const QORComponentId& component)
{
    // Only S_OK means that the component is a representation. Any other result, a failure
    // included, makes the streams mandatory, while a null component never does.
    return component && component.IsMatchingCoreBehavior(QORPLMCoreBehavior::RepReference) != S_OK;
}

// Decides whether a missing complementary data stream is an error or just the sign of a storage
// without this generation. For a representation it is no error when one of the two authoring
// streams exists; otherwise it is one as soon as the component has a first relation.
bool NeedsComplementaryData(const QORComponentId& component)
{
    if (NeedsLinkHandles(component))
        return true;
    if (const QORTyxComponentStreamsAccess streams(component);
        streams.GetSDByKey(QORTyxLoadableDataUniqueKey::AuthoringZYREXGub())
        || streams.GetSDByKey(QORTyxLoadableDataUniqueKey::AuthoringZYREXGubINZil()))
        return false;
    const QORTyxComponentRelationTable* relations = QORTyxComponentRelationTable::GetRelationTable(component, false);
    return relations && relations->GetFirstRelation();
}

[[nodiscard]] HRESULT ReadComplementaryData(QORDocumentProperty& table, const QORComponentId& component,
                                            QORTyxVirtualStorage& storage)
{
    VirtualStream stream;
    // The choice made here steers the whole load: kNoLinkTable lets Unmarshalling go on to the
    // older generation, whereas the result of the failed opening ends the load.
    if (const HRESULT result = stream.Open(storage, QORLnkConstants().complementaryDataStream, STGM_READ);
        FAILED(result))
        return NeedsComplementaryData(component) ? result : kNoLinkTable;
    QORTyxComplementaryData data;
    QOR_RETURN_IF_FAILED(data.Unstream(stream));
    return data.Inject(table, component);
}

[[nodiscard]] HRESULT ReadLinkHandles(QORDocumentProperty& table, const QORComponentId& component,
                                      QORTyxVirtualStorage& storage, bool injection)
{
    // The factory is made below, and only after the stream has been opened. A table without stored
    // handles therefore stays without a factory, and a second read into the same table is a broken
    // contract.
    QOR_ASSERT_TEXT(!table.GetLinkFactory(false), "!_LinkFactory");
    VirtualStream stream;
    // S_FALSE is a success: a representation may have complementary data and no link handles, and
    // its table still counts as read.
    if (const HRESULT result = stream.Open(storage, QORLnkConstants().linkHandlesStream, STGM_READ); FAILED(result))
        return NeedsLinkHandles(component) ? result : S_FALSE;

    QORTyxLinkFactory* factory = table.GetLinkFactory(true);
    QOR_ASSERT_TEXT(factory, "LinkFactory");
    // For an injection the handles are read without the component's link table.
    // UnmarshallingAndInjection passes that table to InjectLinks later, when the links enter the
    // target.
    QORTyxComponentLinkTable* links = injection ? nullptr : QORTyxComponentLinkTable::GetLinkTable(component, true);
    return factory->UnstreamLinkHandles(*stream.GetStream(), injection, links);
}

void ApplyLocators(QORDocumentProperty& table)
{
    if (table.GetDocIdTable().IsEmpty())
        return;
    QORRef<QORIDocId> pointing;
    static_cast<void>(table.GetPointingDocId(pointing.Out()));  // no pointing document: the locators look from nowhere
    table.GetDocIdTable().ApplyLocators(pointing.Get());
}

/// Hands a table that was read to the caller, and leaves nothing of one that was not.
[[nodiscard]] HRESULT HandOver(QORRef<QORDocumentProperty> table, HRESULT result, QORDocumentProperty*& property)
{
    // kNoLinkTable has its top bit set and is thus a failure too, so a storage without any link
    // table also ends here and its empty table is removed.
    if (FAILED(result)) {
        QORDocument* document = table->GetDocument();
        table->remove();
        if (document)
            document->GetDocumentProperty(false);  // which drops a removed table, so that it can be given another
    }
    // On success the caller receives the reference that Detach gives up and must release it. On
    // failure the pointer is set to null, whatever it held before.
    property = SUCCEEDED(result) ? table.Detach() : nullptr;
    return result;
}

}  // namespace

HRESULT QORDocumentProperty::Marshalling(const QORComponentId& component, QORStorage& storage,
                                         const MarshallingParameters* parameters)
{
    // Without parameters the newer generation is written. The older one needs the QORStorage
    // itself, so it branches off before a virtual storage is created.
    if (!parameters || parameters->format != MarshallingParameters::Tova1)
        return Marshalling(component, *QORTyxVirtualStorage::CreateOnQORStorage(storage), parameters);
    ResetMarshallingParameters();
    return Marshalling_Tova1(storage);
}

HRESULT QORDocumentProperty::Marshalling(const QORComponentId& component, QORTyxVirtualStorage& storage,
                                         const MarshallingParameters* parameters)
{
    // A virtual storage can only take the newer generation; a request for Tova1 has to come
    // through the overload for QORStorage.
    QOR_ASSERT_TEXT(!parameters || parameters->format == MarshallingParameters::Tova2,
                    "format == MarshallingParameters::Tova2");
    ResetMarshallingParameters();
    return Marshalling_Tova2(component, storage, true);
}

HRESULT QORDocumentProperty::Marshalling_Tova2(const QORComponentId& component, QORTyxVirtualStorage& storage,
                                               bool withRelations)
{
    // A null component is replaced by that of the document, which may be null as well.
    const HRESULT result = WriteStreams(*this, component ? component : ComponentOf(m_document), storage, withRelations);
    if (FAILED(result))
        Error::QORTyxBrokenContratMustFix(Error::Internal, "Links' table Tova2 marshalling failed !!!",
                                          "SUCCEEDED(RC)");
    return result;
}

HRESULT QORDocumentProperty::Unmarshalling(const QORComponentId& component, QORDocument& document, QORStorage& storage,
                                           QORDocumentProperty*& property)
{
    const auto table = QORMakeRef<QORDocumentProperty>(document, false);
    return HandOver(table, table->Unmarshalling(component, storage, false), property);
}

HRESULT QORDocumentProperty::Unmarshalling(const QORComponentId& component, const _SEQUENCE_octet& name,
                                           QORStorage& storage, QORDocumentProperty*& property)
{
    // Refused before anything is read, since HandOver would overwrite the pointer and the
    // reference behind it would be lost.
    if (property)
        return E_INVALIDARG;
    const auto table = QORMakeRef<QORDocumentProperty>(name);
    return HandOver(table, table->Unmarshalling(component, storage, false), property);
}

HRESULT QORDocumentProperty::Unmarshalling(const QORComponentId& component, QORStorage& storage, bool injection)
{
    // The newer generation is tried first, and only kNoLinkTable leads to the older one. A newer
    // table that exists but cannot be read is a failure and is not retried.
    HRESULT result = Unmarshalling_Tova2(component, *QORTyxVirtualStorage::CreateOnQORStorage(storage), injection);
    const char* failure = "Links' table Tova2 unmarshalling failure !!!";
    if (result == kNoLinkTable) {
        result = Unmarshalling_Tova1(storage);
        failure = "Links' table Tova1 unmarshalling failure !!!";
    }

    // Locators are applied only to a table that was read. When neither generation is found,
    // kNoLinkTable goes back to the caller without a report, as a document may have no links at
    // all.
    if (SUCCEEDED(result)) {
        NoteStoredLinks();
        ApplyLocators(*this);
    } else if (result != kNoLinkTable)
        Error::QORTyxBrokenContratLow(Error::Internal, failure, "SUCCEEDED(RC)");
    return result;
}

HRESULT QORDocumentProperty::Unmarshalling_Tova2(const QORComponentId& component, QORTyxVirtualStorage& storage,
                                                 bool injection)
{
    // The comparison with the stream takes place before the load changes anything in this table.
    if (QORTyxComponentRecovery::_Activated())
        QORTyxComponentRecovery::CheckRelationalViewAgainstStream(component, storage);

    // The handles are read only after the complementary data has been injected into this table. If
    // that fails, or finds no table, they are not touched.
    HRESULT result = ReadComplementaryData(*this, component, storage);
    if (SUCCEEDED(result))
        result = ReadLinkHandles(*this, component, storage, injection);
    // Runs after a failed read as well, so that no intents collected during the load stay pending.
    FlushPrivatePartIntentsFromPLOTimes();

    // Two results are not logged: kNoLinkTable, after which the older generation may still be
    // tried, and the disagreement between view and links. Both are returned all the same.
    if (FAILED(result) && result != kNoLinkTable && result != HR_RELATION_ViewDisagreesWithLinks)
        QORTyxErrorContext(component).LogTyxError("CannotUnstreamLinks", "QORTyxLinkErrors", QORErrorType::Error);
    return result;
}

// Reads the stored links into a temporary table on the target document and then injects them into
// the target's own table, noting the correspondences. Only the newer generation is read here:
// kNoLinkTable goes back to the caller without a try at the older stream.
HRESULT QORDocumentProperty::UnmarshallingAndInjection(const QORComponentId& component, QORDocument& target,
                                                       QORTyxVirtualStorage& storage,
                                                       QORTyxIDLinkCorrTable& correspondences)
{
    const auto source = QORMakeRef<QORDocumentProperty>(target, true);
    // Set up before the read, so that the temporary table is removed on each way out, a failed
    // read included.
    const ScopeExit removeSource([&] { source->remove(); });
    QOR_RETURN_IF_FAILED(source->Unmarshalling_Tova2(component, storage, true));
    // Unmarshalling_Tova2 does not apply the locators itself; Unmarshalling does that for an
    // ordinary load, so it has to be done here before the links are injected.
    ApplyLocators(*source);

    QORDocumentProperty* table = target.GetDocumentProperty(true);
    QOR_ASSERT_TEXT(table, "TargetDP");
    QORTyxLinkFactory* factory = table->GetLinkFactory(true);
    QOR_ASSERT_TEXT(factory, "TargetFactory");
    // Created if need be, because a source whose link handles stream was absent has been read
    // successfully without a factory.
    const QORTyxLinkFactory* placeholders = source->GetLinkFactory(true);
    QOR_ASSERT_TEXT(placeholders, "RefFactory");
    return factory->InjectLinks(*placeholders, correspondences,
                                QORTyxComponentLinkTable::GetLinkTable(component, true));
}
