/*
 * Registers the links that start in one component and passes what happens to them on to a relation
 * table, which is made on first need. The set of links and the table pointer inside a link are
 * changed together, in AddLinkEntry and RemoveLinkEntry. A new link is entered before its relation
 * is sought and taken out again if that fails; a link that goes leaves its relation first and the
 * set last. Import, export and duplication of relations start here too, and relations must be in
 * place before the links that name them by id are read.
 */
#include "varnholt/relations/tables/QORTyxComponentLinkTable.h"

#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/links/objects/QORTyxLinkFactory.h"
#include "varnholt/links/objects/QORTyxLinkInterface.h"
#include "varnholt/links/objects/QORTyxLinkSource.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/platform/components/QORIxoStreamDescriptorsMediator.h"
#include "varnholt/platform/identifiers/QORPLMIdentificationAccessToolbox.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/platform/storage/QORStorage.h"
#include "varnholt/relations/RelationReports.h"
#include "varnholt/relations/formats/QORTyxRelationalFormat.h"
#include "varnholt/relations/model/QORTyxRelationInterface.h"
#include "varnholt/relations/recovery/QORTyxComponentRecovery.h"
#include "varnholt/relations/recovery/QORTyxRelationalCheckAndRecovery.h"
#include "varnholt/relations/recovery/QORTyxRelationalCheckSum.h"
#include "varnholt/relations/tables/QORTyxComponentLinkSetStreamer.h"
#include "varnholt/relations/tables/QORTyxComponentRelationTable.h"
#include "varnholt/relations/tables/QORTyxComponentTablesMediator.h"
#include "varnholt/relations/tables/QORTyxLinkMap.h"

#include "varnholt/storage/virtual/QORTyxVirtualStorage.h"

using namespace varnholt;
using Toolbox = QORPLMIdentificationAccessToolbox;

namespace {

void CheckIsIn(const QORTyxComponentLinkTable& table, const QORTyxLinkInterface& link)
{
    QOR_ASSERT_TEXT(link.GetLinkTable() == &table, "this == iLinkInterface.GetLinkTable()");
}

// Instances qualify only while the LinksOnInstances switch is on; ports and connections do so
// without it.
bool CanBeDuplicated(const QORComponentId& component)
{
    const QORTyxLinkToolbox::ObjectType type = QORTyxLinkToolbox::GetObjectType(component);
    return type == QORTyxLinkToolbox::Port || type == QORTyxLinkToolbox::Connection
           || (type == QORTyxLinkToolbox::Relation_Instance && Toolbox::IsActivated(Toolbox::LinksOnInstances));
}

// The pointing object is asked for only when the link has a source. A link without a pointing
// object can still be copied; one held by a catalog manager is left out.
bool IsCopiedWithItsComponent(const QORTyxLinkInterface& link)
{
    const QORBaseUnknown_var pointing = link.GetSource() ? link.GetPointingObject() : nullptr;
    return link.GetPointingBehavior() && link.GetPointingLinkType() == QORTyxLinkPointingBehavior::kAttributeLink
           && !(pointing && pointing->GetImpl()->IsAKindOf("QORCatalogManager"));
}

bool AreStreamsKnownUnchanged(const QORComponentId& component)
{
    // Starting from 1 makes a call that succeeds without writing an answer count as modified. A
    // missing mediator or a failed call gives false as well, so true means a definite "unchanged".
    unsigned char modified = 1;
    QORIxoStreamDescriptorsMediator* const streams = QORIxoStreamDescriptorsMediator::Search(component);
    return streams && SUCCEEDED(streams->IsModified(modified)) && modified == 0;
}

}  // namespace

QORTyxComponentLinkTable::QORTyxComponentLinkTable(QORTyxComponentTablesMediator& mediator)
    : m_mediator(mediator)
{
}

// The links are told first, so that none keeps a pointer to a table that is gone. The relations
// are dropped here in the body and not left to member destruction, because erasing them sends
// notifications through this table's mediator while the table is still whole.
QORTyxComponentLinkTable::~QORTyxComponentLinkTable()
{
    for (QORTyxLinkInterface* link : m_links.ToVector<QORTyxLinkInterface>())
        link->OnComponentLinkTableDeleted();
    static_cast<void>(m_links.RemoveAll());  // emptying cannot fail
    m_relations.reset();
}

QORTyxComponentLinkTable* QORTyxComponentLinkTable::GetLinkTable(const QORComponentId& component, bool create)
{
    auto* const mediator = component ? QORTyxComponentTablesMediator::Get(component, create) : nullptr;
    return mediator ? mediator->GetLinkTable(create) : nullptr;
}

QORTyxComponentLinkTable* QORTyxComponentLinkTable::GetLinkTable(const QORTyxLinkSource& source, bool create)
{
    // With LinksOnInstances on, the table is made even for a caller that passed false, so a mere
    // lookup by source can create one.
    create = create || Toolbox::IsActivated(Toolbox::LinksOnInstances);
    auto* const mediator = QORTyxComponentTablesMediator::Get(source, create);
    return mediator ? mediator->GetLinkTable(create) : nullptr;
}

QORTyxComponentLinkTable* QORTyxComponentLinkTable::GetLinkTable(QORBaseUnknown* object, bool create)
{
    auto* const mediator = QORTyxComponentTablesMediator::Get(object, create);
    return mediator ? mediator->GetLinkTable(create) : nullptr;
}

const QORComponentId& QORTyxComponentLinkTable::ComponentId() const
{
    return m_mediator.GetOwner();
}

// Handlers for a link that leaves test m_relations instead of calling this, so that they don't
// make a relation table merely to tell it of a removal.
QORTyxComponentRelationTable& QORTyxComponentLinkTable::RelationTable()
{
    if (!m_relations)
        m_relations = std::make_unique<QORTyxComponentRelationTable>(*this);
    return *m_relations;
}

QORTyxLinkInterface* QORTyxComponentLinkTable::GetLinkById(unsigned id) const
{
    // Ids are looked up in the factory of one document, here that of the first link in the set. An
    // empty table has no factory to ask and answers null.
    const auto* const first = static_cast<const QORTyxLinkInterface*>(QORSysSetBIterator(m_links).Next());
    return first ? first->GetFactory().Get(id) : nullptr;
}

// The iterator's function captures this table, so it must not be run after the table is gone. It
// visits a vector taken from the set at the time it runs.
QORTyxLinkIterator QORTyxComponentLinkTable::GetLinkIterator(QORTyxLinkFilters::State state) const
{
    return QORTyxLinkIterator(state, [this](QORTyxLinkFilteringVisitor& visitor) {
        for (QORTyxLinkInterface* link : m_links.ToVector<QORTyxLinkInterface>())
            visitor.Visit(link);
    });
}

bool QORTyxComponentLinkTable::IsLinkRegisterable(const QORTyxLinkInterface& link)
{
    return link.GetLinkType() == QORTyxLinkInterface::Kind::ValidImpl;
}

void QORTyxComponentLinkTable::AddLinkEntry(QORTyxLinkInterface& link)
{
    // A link that is already in the set is not told again, so entering it twice does no harm.
    if (m_links.Insert(&link))
        link.SetComponentLinkTable(*this);
}

void QORTyxComponentLinkTable::RemoveLinkEntry(QORTyxLinkInterface& link, bool tellLink)
{
    // The link must be in the set, as the assertion demands. `tellLink` is off for a link under
    // destruction, which is not called any more.
    const bool res = m_links.Remove(&link);
    QOR_ASSERT(res);
    if (tellLink)
        link.ResetComponentLinkTable();
}

HRESULT QORTyxComponentLinkTable::OnLinkCreated(QORTyxLinkInterface& link, QORTyxUniversalLinkImpl& target)
{
    if (!IsLinkRegisterable(link))
        return S_FALSE;
    // Entered before the relation is made, and taken out below if that fails, so a failed creation
    // leaves the link outside the table.
    AddLinkEntry(link);
    QOR_ASSERT_TEXT(link.GetSource(), "pSource");

    const HRESULT result = RelationTable().OnLinkCreated(link, target);
    if (FAILED(result))
        RemoveLinkEntry(link, true);
    return result;
}

HRESULT QORTyxComponentLinkTable::OnLinkUnmarshalled(QORTyxLinkInterface& link, std::uint32_t relationId,
                                                     bool reportFailure)
{
    if (!IsLinkRegisterable(link))
        return S_FALSE;
    AddLinkEntry(link);

    // Relation id 0 gives S_FALSE, which is no failure, so such a link stays entered. The S_FALSE
    // above is for a link that was not entered at all; the code alone does not tell a caller which
    // of the two happened.
    const HRESULT result = RelationTable().OnLinkUnmarshalled(link, relationId, reportFailure);
    if (FAILED(result)) {
        RemoveLinkEntry(link, true);
        if (reportFailure)
            ReportMustFix("The link cannot be attached to its relation", "!iAssertOnFailure", ComponentId());
    }
    return result;
}

void QORTyxComponentLinkTable::OnLinkTargetChanged(QORTyxLinkInterface& link, QORTyxUniversalLinkImpl& target,
                                                   bool wasRegisterable)
{
    // Covers both directions of change. A link that is registerable now is entered if it has no
    // table yet, and gets a new relation. One that no longer is leaves its relation, and leaves
    // the set only if it was registerable before, since RemoveLinkEntry asserts that the link is
    // there.
    if (IsLinkRegisterable(link)) {
        if (!link.GetLinkTable())
            AddLinkEntry(link);
        QOR_ASSERT_TEXT(link.GetSource(), "pSource");
        RelationTable().OnLinkTargetChanged(link, target);
        return;
    }
    if (m_relations)
        m_relations->OnLinkRemoved(link);
    if (wasRegisterable)
        RemoveLinkEntry(link, true);
}

// A garbaged link keeps its entry, so OnLinkRestored has nothing to enter again and just tells the
// relations.
void QORTyxComponentLinkTable::OnLinkGarbaged(QORTyxLinkInterface& link)
{
    CheckIsIn(*this, link);
    if (m_relations)
        m_relations->OnLinkGarbaged(link);
}

void QORTyxComponentLinkTable::OnLinkRestored(QORTyxLinkInterface& link)
{
    CheckIsIn(*this, link);
    if (m_relations)
        m_relations->OnLinkRestored(link);
}

void QORTyxComponentLinkTable::OnLinkRemoved(QORTyxLinkInterface& link)
{
    CheckIsIn(*this, link);
    // The relation lets go while the link is still entered; the entry goes last.
    if (m_relations)
        m_relations->OnLinkRemoved(link);
    RemoveLinkEntry(link, true);
}

void QORTyxComponentLinkTable::OnLinkDeleted(QORTyxLinkInterface& link)
{
    CheckIsIn(*this, link);
    if (m_relations)
        m_relations->OnLinkDeleted(link);
    // The link is not told, because it is being destroyed.
    RemoveLinkEntry(link, false);
}

void QORTyxComponentLinkTable::OnContextualLinkCreated(QORTyxContextualLink& link,
                                                       QORTyxContextualLink::CreationContext context)
{
    RelationTable().OnContextualLinkCreated(link, context);
}

HRESULT QORTyxComponentLinkTable::AttachDocumentToComponent(const QORComponentId& component, QORDocument& document)
{
    QORDocumentProperty* const property = document.GetDocumentProperty(false);
    const QORTyxLinkFactory* const factory = property ? property->GetLinkFactory(false) : nullptr;
    // The table is requested with creation before the factory is tested, so a call that answers
    // E_FAIL for want of a factory may still leave a new, empty table behind.
    QORTyxComponentLinkTable* const table = GetLinkTable(component, true);
    if (!factory || !table)
        return E_FAIL;

    // State::All brings in links that the default Valid filter would pass over; IsLinkRegisterable
    // then decides which are entered.
    for (QORTyxLinkInterface* link : factory->GetIterator(QORTyxLinkFilters::State::All)) {
        if (IsLinkRegisterable(*link))
            table->AddLinkEntry(*link);
    }
    return S_OK;
}

HRESULT QORTyxComponentLinkTable::RetrieveInternalLinks(const QORComponentId& component)
{
    const QORTyxComponentLinkTable* const table = GetLinkTable(component, false);
    if (!table)
        return S_FALSE;
    for (QORTyxLinkInterface* link : table->GetLinkIterator()) {
        // A link whose target is not in session stays unbound, as its status tells.
        if (!link->GetRelation() && !link->GetSymbol() && link->GetSource())
            static_cast<void>(link->RebindInSession());
    }
    return S_OK;
}

HRESULT QORTyxComponentLinkTable::ExportRelations(QORTyxRelationalExportFormat& format)
{
    // Without a relation table the format is still opened and closed, which writes a view with no
    // relations. A failure at any step, Open and Close included, ends in Abort, and the first
    // failure is the answer.
    HRESULT result = format.Open();
    if (SUCCEEDED(result) && m_relations)
        result = m_relations->ExportRelations(format);
    if (SUCCEEDED(result))
        result = format.Close();
    if (FAILED(result))
        format.Abort();
    return result;
}

void QORTyxComponentLinkTable::Flush()
{
    // Goes over a vector taken from the set, because RemoveLinkEntry changes the set during the
    // loop.
    for (QORTyxLinkInterface* link : m_links.ToVector<QORTyxLinkInterface>())
        RemoveLinkEntry(*link, true);
    // RelationTable() makes the table when it is missing, so m_relations is not null after a
    // flush; ImportRelations relies on that. The relation table answers E_FAIL while a relation
    // still has links, which trips the assertion.
    const HRESULT RC = RelationTable().Flush();
    QOR_ASSERT(SUCCEEDED(RC));
}

HRESULT QORTyxComponentLinkTable::PreprareImportRelationStatus()
{
    // Links that are still there are reported, and the table is emptied all the same.
    if (m_links.Size() > 0)
        ReportMustFix("Component still loaded !!!", "!_Links.Size()", ComponentId());
    Flush();
    return S_OK;
}

bool QORTyxComponentLinkTable::ValidateImportChecksum(const QORComponentId& component,
                                                      QORTyxRelationalImportFormat& format)
{
    const QORPLMID PLMID = component.GetPLMID();
    QOR_ASSERT(!!PLMID);
    QORTyxRelationalCheckSum checkSum;
    static_cast<void>(checkSum.BuildFromFormat(PLMID, format));  // a format that cannot be read fails the import itself
    return checkSum.IsValid();
}

HRESULT QORTyxComponentLinkTable::ImportRelations(QORTyxRelationalImportFormat& format)
{
    // Must come first: it empties the table and makes sure that m_relations exists for the import
    // below and for RecoverRelations.
    static_cast<void>(PreprareImportRelationStatus());  // always S_OK
    if (QORTyxComponentRecovery::_Activated() && !ValidateImportChecksum(ComponentId(), format))
        return RecoverRelations(format);
    return m_relations->ImportRelations(format);
}

HRESULT QORTyxComponentLinkTable::RecoverRelations(const QORTyxRelationalImportFormat& format)
{
    if (!Toolbox::IsActivated(Toolbox::RelationalCheckAndRecovery) || !format.GetSRList())
        return S_OK;

    QORTyxRelationalCheckAndRecovery check(ComponentId().GetPLMID(), *format.GetSRList());
    const HRESULT checked = check.RecoverSRs(true);
    if (FAILED(checked) || check.IsValid())
        return checked;

    HRESULT result = S_OK;
    if (check.GetRecoveredSRs()) {
        QORTyxRelationalImportFormat_SRList recovered(*check.GetRecoveredSRs());
        result = m_relations->ImportRelations(recovered);
    }
    // Set once the import has been tried, whatever its result, and also when there were no
    // recovered SRs to import.
    RecoveryEngaged(QORIxoRelationalRecovery::ViewRepaired);
    return result;
}

void QORTyxComponentLinkTable::RecoveryEngaged(QORIxoRelationalRecovery recovery)
{
    if (m_relations)
        m_relations->RecoveryEngaged(recovery);
}

HRESULT QORTyxComponentLinkTable::DuplicateLinks(QORTyxComponentLinkTable& source, QORTyxLinkMap& copies)
{
    // Emptied before the checks, so that a refused call does not leave the pairs of an earlier
    // one.
    copies = {};
    if (!CanBeDuplicated(source.ComponentId()))
        return E_INVALIDARG;
    QOR_ASSERT_TEXT(source.ComponentId() != ComponentId(), "CIDSource != CIDTarget");

    // The relations travel through memory: the export fills this object and the import reads from
    // it, so it has to outlive both formats. The import replaces the relations that this component
    // had.
    OwnedSemanticRelations relations;
    QORTyxRelationalExportFormat_SRList exported(relations);
    QOR_RETURN_IF_FAILED(source.ExportRelations(exported));
    QORTyxRelationalImportFormat_SRList imported(relations);
    QOR_RETURN_IF_FAILED(ImportRelations(imported));
    QORIxoRelationalModeService::SetNonIncrementalSaveMode(ComponentId());  // an import is not logged

    // The links come after the relations, because a link that is read finds its relation by id and
    // fails when the table has none under it.
    QOR_RETURN_IF_FAILED(CopyLinks(source, copies));
    return ComponentId().ToModify(QORCIDModification::Relations);
}

HRESULT QORTyxComponentLinkTable::CopyLinks(const QORTyxComponentLinkTable& source, QORTyxLinkMap& copies)
{
    QORListPtrQORTyxLink links;
    for (QORTyxLinkInterface* link : source.GetLinkIterator()) {
        if (IsCopiedWithItsComponent(*link))
            links.Append(link);
    }
    if (links.IsEmpty())
        return S_OK;

    QORRef<QORILockBytes2> memory;
    QORStoragePtr root;
    if (FAILED(QORCreateMemILockBytes(memory)) || FAILED(QORStorage::OpenRootStg(memory.Get(), STGM_READWRITE, root)))
        return E_FAIL;
    const QORRef<QORTyxVirtualStorage> storage = QORTyxVirtualStorage::CreateOnQORStorage(*root);

    // The constructor of DuplicatedLinks fills `ids`. Say link A gets placeholder id 7: the copy
    // is read back under 7, ids[A] gives 7, GetCorrLink(7) gives the copy, and `copies` receives
    // the pair of A and its copy.
    QORTyxLinkIDCorrTable ids;
    const DuplicatedLinks duplicated(links, ids);
    QOR_RETURN_IF_FAILED(duplicated->Marshalling_Tova2(source.ComponentId(), *storage, false));

    // Written under the component of the source and read under this one, which is how the copies
    // change component. The list counts from 1, so links[1] is the first link, and it exists
    // because an empty list has returned above.
    QORTyxComponentLinkSetUnstreamer reader(ComponentId(), links[1]->GetLinkInterface().GetFactory().GetDocument());
    QOR_RETURN_IF_FAILED(reader.Load(*storage));
    for (const QORTyxLink* link : links) {
        QORTyxLink* const TargetLink = reader.GetCorrLink(ids[link]);
        QOR_ASSERT(TargetLink);
        QOR_RETURN_IF_FAILED(copies.Insert(*link, *TargetLink));
    }
    return S_OK;
}

bool QORTyxComponentOpenSaveHelper::IsRelationalViewDirty(const QORComponentId& component)
{
    const QORTyxComponentLinkTable* const table = QORTyxComponentLinkTable::GetLinkTable(component, false);
    auto status = QORIxoRelationalDirtyStatus::Clean;
    // A component without a table, or one whose status cannot be read, counts as not dirty.
    return table && SUCCEEDED(table->GetMediator().IsModified(status)) && status != QORIxoRelationalDirtyStatus::Clean;
}

HRESULT QORTyxComponentOpenSaveHelper::SaveRelationalView(const QORComponentId& component,
                                                          QORTyxRelationalExportFormat& format)
{
    TraceStep("StartSaveRelationalView", component);
    // Declared before the first return, so the end is traced on each way out.
    const ScopeExit trace([&] { TraceStep("EndSaveRelationalView", component); });

    QORTyxComponentLinkTable* const table = QORTyxComponentLinkTable::GetLinkTable(component, false);
    if (!table)
        return S_FALSE;
    if (!IsRelationalViewDirty(component))
        return S_OK;

    // In incremental mode, changed relations beside streams known to be unchanged are refused.
    // When the state of the streams cannot be told, the save goes on.
    if (QORIxoRelationalModeService::IsSaveModeIncremental(component) && AreStreamsKnownUnchanged(component)) {
        ReportMustFix("Relations are modified without consistent component modification", "SDModified", component);
        return E_FAIL;
    }
    return table->ExportRelations(format);
}
