/*
 * Renames link targets that move to another component, describes a document's links for export,
 * and clears relations that are wrongly out of date. The naming methods parse the byte sequence
 * into a link name, let QORLinkPrivateServices do the move and write the result back as a
 * sequence. The export walks the document's link factory and keeps the links whose key is in the
 * caller's block. Each method works from its arguments alone and keeps nothing between calls.
 */
#include "varnholt/links/services/QORTyxLinkPrivateServicesForNORBI.h"

#include "varnholt/document/object/QORDocument.h"
#include "varnholt/links/objects/LinkReports.h"
#include "varnholt/links/objects/QORTyxLinkFactory.h"
#include "varnholt/links/objects/QORTyxLinkInterface.h"
#include "varnholt/links/objects/QORTyxLinkSource.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/naming/meta_data/QORTyxRelationMetaData.h"
#include "varnholt/naming/names/QORLinkNameHelper.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/naming/names/QORLinkSequenceName.h"
#include "varnholt/naming/names/QORNameServices.h"
#include "varnholt/platform/collections/QORQuvKeyValueBlock.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/relations/access/QORTyxDescriptorAdaptorImpl.h"
#include "varnholt/relations/model/QORTyxRelationInterface.h"

#include <optional>

using Record = QORTyxLinksDataForXmlExport;
using Services = QORTyxLinkPrivateServicesForNORBI;

namespace {

// Takes ownership of the name that GetNewName hands out as a raw pointer, so the callers can
// return early without leaking it. On failure `moved` is left as it was.
[[nodiscard]] HRESULT Move(const QORLinkName& name, const QORPLMID& id, std::unique_ptr<QORLinkName>& moved)
{
    QORLinkName* pNewName = nullptr;
    QOR_RETURN_IF_FAILED(QORLinkPrivateServices::GetNewName(name, id, pNewName));
    QOR_ASSERT(pNewName);
    moved.reset(pNewName);
    return S_OK;
}

/// Gives the link's key among those that are wanted.
QORUnicodeString DescribeSource(const QORTyxLinkSource* source, Record& record)
{
    // A link without a source, or whose source has no pointing object, still gets a key: ";" in
    // the first case, ";attribute" in the second. Its alias then stays undefined and its internal
    // id becomes "0".
    const QORBaseUnknown_var object = source ? source->GetPointingObject() : nullptr;
    std::uint32_t id = 0;
    if (object) {
        if (FAILED(source->GetDisplayName(record.sourceAlias)))
            record.sourceAlias = Record::kUndefined;
        static_cast<void>(QORLinkPrivateServices::GetInternalIdentifier(object, id));  // an object without one shows 0
    }
    record.sourceInternalId = std::to_string(id);
    return QORUnicodeString(object ? object->GetImpl()->IsA() : "") + ";"
           + (source ? source->GetAttributeName() : QORUnicodeString());
}

std::optional<Record> Describe(const QORTyxLinkInterface& link, const QORQuvKeyValueBlock& wanted)
{
    Record record;
    // The key must be built first, since building it also fills the source's alias and internal id
    // in the record. For a link that is not wanted the record is simply discarded.
    const QORQuvAny* const value = wanted.Locate(QORQuvKeyString(DescribeSource(link.GetSource(), record)));
    if (!value)
        return std::nullopt;
    // One to three texts are accepted; those after the first have fallbacks below.
    if (value->Size() < 1 || value->Size() > 3) {
        static_cast<void>(varnholt::ReportAssertion("temp.Size() == 3"));  // reported: no record is the answer
        return std::nullopt;
    }

    const QORComponentId pointed = link.GetPointedComponentId();
    record.ticketId = link.GetId();
    // The relation is dereferenced unchecked, so the caller must leave out links without one.
    record.sourceId = link.GetRelation()->GetPointingComponent().GetPLMID();
    record.targetId = pointed.GetPLMID();
    // Only S_OK means that there is an alias; another success code also ends as undefined.
    if (pointed.HasAlias(record.targetAlias) != S_OK)
        record.targetAlias = Record::kUndefined;

    // The source element falls back on role and category: "Default" and "Reference" give
    // "LightDefinition", while any other pair stays joined by an underscore.
    const QORUnicodeString kind = link.GetRelationMetaData().GetRole() + "_" + link.GetRelationMetaData().GetCategory();
    record.applicationType = value->GetText(1).value_or("");
    record.sourceElement = value->GetText(2).value_or(kind == "Default_Reference" ? "LightDefinition" : kind);
    // Without a third text, the id found by DescribeSource stands.
    record.sourceInternalId = value->GetText(3).value_or(record.sourceInternalId);
    return record;
}

}  // namespace

HRESULT Services::GetNewName(const _SEQUENCE_octet& name, const QORPLMID& id, _SEQUENCE_octet& newName)
{
    const QORLinkSequenceName former(name);
    std::unique_ptr<QORLinkName> moved;
    QOR_RETURN_IF_FAILED(Move(former, id, moved));
    return moved->GetCompleteName(newName);
}

HRESULT Services::GetNewName(const _SEQUENCE_octet& name, const _SEQUENCE_octet* iUUID, const QORPLMID& id,
                             _SEQUENCE_octet& newName)
{
    QOR_ASSERT(iUUID);  // the caller's contract
    const QORLinkSequenceName former(name);
    std::unique_ptr<QORLinkName> moved;
    QOR_RETURN_IF_FAILED(Move(former, id, moved));
    _SEQUENCE_octet hint;
    // The name is assembled anew from the moved name's relative name, type and hint, with the
    // given identifier in front, so only the root differs from what the first form would give.
    QOR_RETURN_IF_FAILED(moved->GetHint(hint));
    return QORAssembleName_B(newName, *iUUID, moved->GetRn(), moved->GetType(), hint);
}

HRESULT Services::GetNewSequenceFromAbsoluteAndRelativeName(const _SEQUENCE_octet& name, const _SEQUENCE_octet& child,
                                                            _SEQUENCE_octet& newName)
{
    // The father must be an absolute name; the child is added to it as a further step.
    const QORLinkSequenceName father(name);
    return QORLinkNameHelper(father).AddChild(child).GetCompleteName(newName);
}

HRESULT Services::GetPhase2ObjectInSession(const _SEQUENCE_octet& name, const QORPLMID& id, QORILinkableObject*& object)
{
    return QORLinkPrivateServices::GetNewObjectInSession(QORLinkSequenceName(name), id, object);
}

HRESULT Services::RetrieveLinksInfoFortrixelExport(QORDocument& document, const QORQuvKeyValueBlock& wanted,
                                                   QORTyxLinksDataForXmlExport_Iter& records)
{
    std::vector<Record> found;
    QORDocumentProperty* const table = document.GetDocumentProperty(false);
    // A document without a link table or a factory is no error: the result is an empty iterator
    // and S_OK.
    if (const QORTyxLinkFactory* factory = table ? table->GetLinkFactory(false) : nullptr) {
        for (const QORTyxLinkInterface* link : factory->GetIterator(QORTyxLinkFilters::State::All)) {
            // The relation is tested before Describe, which relies on it.
            if (std::optional<Record> record = link->GetRelation() ? Describe(*link, wanted) : std::nullopt)
                found.push_back(std::move(*record));
        }
    }
    // Replaces whatever the caller's iterator held, and the new one starts at its first record.
    records = QORTyxLinksDataForXmlExport_Iter(std::move(found));
    return S_OK;
}

HRESULT QORTyxLinkPrivateServicesForNORBI::PurgeFalseImpacts(QORIPLMComponent* component)
{
    using DomainStatus = QORTyxOutputRelation::DomainStatus;

    QORComponentId id;
    static_cast<void>(QORComponentId::Get(component, id));  // null for none, which finds no descriptor
    const auto descriptor = QORTyxLinksAndRelationsDescriptorImpl::GetLinksAndRelationsDescriptorImpl(id);
    if (!descriptor)
        return E_UNEXPECTED;
    QORListPtrQORTyxOutputRelation relations;
    QOR_RETURN_IF_FAILED(descriptor->GetRelations(relations));

    QORListPtrQORTyxOutputRelation impacted;
    // Candidates are gathered first and synchronised in one call, so a status that cannot be read
    // ends the method before any relation has been changed.
    for (QORTyxOutputRelation* const relation : relations) {
        DomainStatus status = DomainStatus::Undefined;
        QOR_RETURN_IF_FAILED(relation->GetSynchronizationDomainStatus(status));
        // Both conditions are needed: an unsynchronized relation that is not synchronizable is
        // left out and stays out of date.
        if (status == DomainStatus::Unsynchronized && relation->IsSynchronizable())
            impacted.Append(relation);
    }
    return impacted.IsEmpty() ? S_FALSE : QORTyxOutputRelation::Synchronize(impacted, false);
}
