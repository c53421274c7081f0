/*
 * Keeps one mediator per component and finds it from a component id, a link source or an object.
 * The lookups end in the `Get` that takes an id, which alone constructs mediators; sources first
 * pass through `OfSourceIn`, which can refuse a relation component. The mediator hands out a link
 * table, which contains the relation table, and a separate inverse table, each built only on a
 * request with `create`. Operations on relations go through `Relations()`, which builds nothing,
 * so asking, visiting or flushing leaves a component without tables as it was.
 */
#include "varnholt/relations/tables/QORTyxComponentTablesMediator.h"

#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/document/containers/QORTyxWDoc.h"
#include "varnholt/document/object/QORTyxDocumentSD.h"
#include "varnholt/links/objects/QORTyxLinkSource.h"
#include "varnholt/naming/services/QORITyxComponentObject.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/platform/components/QORIxoClipServices.h"
#include "varnholt/platform/identifiers/QORPLMIdentificationAccessToolbox.h"
#include "varnholt/relations/model/QORTyxRelationInterface.h"
#include "varnholt/relations/tables/QORTyxComponentInverseRelationTable.h"
#include "varnholt/relations/tables/QORTyxComponentLinkTable.h"
#include "varnholt/relations/tables/QORTyxComponentRelationTable.h"

namespace {

/// The mediator of a link source in that component.
QORTyxComponentTablesMediator* OfSourceIn(const QORComponentId& component, bool create)
{
    // Callers pass ids without testing them, such as that of a document's descriptor, so a null id
    // has to stop here: `Get` asserts on one.
    if (!component)
        return nullptr;
    // Only a component that is some instance can be a relation: the others, most of them, need no type.
    const bool holdsLinks =
        !QORTyxLinkToolbox::IsRelationType(component)
        || !QORTyxLinkToolbox::IsRelationType(QORTyxLinkToolbox::GetObjectType(component))
        || QORPLMIdentificationAccessToolbox::IsActivated(QORPLMIdentificationAccessToolbox::LinksOnInstances);
    // The refusal ignores `create`: a mediator that exists already for such a component is not
    // returned for a source either, though `Get` with the id still finds it.
    return holdsLinks ? QORTyxComponentTablesMediator::Get(component, create) : nullptr;
}

}  // namespace

QORTyxComponentTablesMediator::QORTyxComponentTablesMediator(const QORComponentId& component)
    : QORIxoRelationalMediator(component)
{
}

QORTyxComponentTablesMediator::~QORTyxComponentTablesMediator()
{
    // Within a destructor this call runs the version of this class. It removes the link table
    // while the inverse table still exists, since that one goes only with the members afterwards.
    // It may have run before: resetting an empty pointer and clearing an empty vector do nothing.
    OnComponentDestroyed();
}

QORTyxComponentTablesMediator* QORTyxComponentTablesMediator::Get(const QORComponentId& component, bool create)
{
    QOR_ASSERT_TEXT(component, "!!iCID");  // the caller's contract
    // The cast is unchecked, so it relies on every mediator that `Search` can find being of this
    // class.
    if (QORIxoRelationalMediator* const found = Search(component))
        return static_cast<QORTyxComponentTablesMediator*>(found);
    // Validity matters only for a new mediator; one that exists was already returned above,
    // whatever the state of the id. The caller must not delete the result: the destructor is
    // private.
    return create && component.IsValidForUsage() ? new QORTyxComponentTablesMediator(component) : nullptr;
}

QORTyxComponentTablesMediator* QORTyxComponentTablesMediator::Get(const QORTyxLinkSource& source, bool create)
{
    // The places are tried in order: component, clipboard cell, document. The first that answers
    // settles the result, so a null from `OfSourceIn` here does not lead on to the next place. The
    // extra test of the pointer is needed because a success code such as S_FALSE can come without
    // a component.
    if (QORRef<QORIComponent> component; SUCCEEDED(source.GetComponent(component.Out())) && component)
        return OfSourceIn(varnholt::ComponentIdOf(component.Get()), create);
    // A clipboard cell is a component whose object is the pointing one: there is none while no component has an
    // object, as in a session of plain documents.
    if (QORComponentId::AnyObjectIsComponent()) {
        if (QORComponentId cell; SUCCEEDED(QORIxoClipServices::GetClipCell(source.GetPointingObject().Get(), cell)))
            return OfSourceIn(cell, create);
    }

    const QORDocument* const document = source.GetPointingDocument();
    const QORTyxDocumentSD* const descriptor = document ? QORTyxWDoc::GetDocumentSD(document) : nullptr;
    return descriptor ? OfSourceIn(descriptor->GetComponentId(), create) : nullptr;
}

QORTyxComponentTablesMediator* QORTyxComponentTablesMediator::Get(QORBaseUnknown* object, bool create)
{
    QORIComponent_var component;
    if (const QORITyxComponentObject_var inComponent = object)
        static_cast<void>(inComponent->GetComponent(component));  // an object outside any component has none

    QORComponentId id;
    // Unlike the overload for sources, this one applies no relation type test, so it can give the
    // mediator of a component that `OfSourceIn` refuses.
    return SUCCEEDED(QORComponentId::Get(component.Get(), id)) ? Get(id, create) : nullptr;
}

QORTyxComponentLinkTable* QORTyxComponentTablesMediator::GetLinkTable(bool create)
{
    // The table gets a reference to this mediator, which therefore has to outlive it; owning it
    // through a member ensures that.
    if (!m_linkTable && create)
        m_linkTable = std::make_unique<QORTyxComponentLinkTable>(*this);
    return m_linkTable.get();
}

QORTyxComponentRelationTable* QORTyxComponentTablesMediator::GetRelationTable(bool create)
{
    // The relation table lives inside the link table, so creating it creates the link table too.
    // The dereference is sound because `GetLinkTable(true)` never returns null.
    return create ? &GetLinkTable(true)->RelationTable() : Relations();
}

QORTyxComponentInverseRelationTable* QORTyxComponentTablesMediator::GetInverseRelationTable(bool create)
{
    if (!m_inverseTable && create)
        m_inverseTable = std::make_unique<QORTyxComponentInverseRelationTable>(*this);
    return m_inverseTable.get();
}

QORTyxComponentRelationTable* QORTyxComponentTablesMediator::Relations() const
{
    // Null has two causes: no link table yet, or a link table that has no relation table yet.
    return m_linkTable ? m_linkTable->GetRelationTable() : nullptr;
}

HRESULT QORTyxComponentTablesMediator::FlushRelationalView()
{
    // The relations go first, and a failure there returns before `DoFlush` runs. The inverse table
    // is not touched.
    if (Relations())
        QOR_RETURN_IF_FAILED(Relations()->Flush());
    return DoFlush();
}

HRESULT QORTyxComponentTablesMediator::VisitRelations(QORIxoRelationVisitor& visitor,
                                                      const QORPLMRelationFilter* filter)
{
    return Relations() ? Relations()->VisitRelations(visitor, filter) : S_FALSE;
}

HRESULT QORTyxComponentTablesMediator::VisitLocalRelations(QORIxoRelationVisitor& visitor,
                                                           const QORPLMRelationFilter* filter)
{
    return m_inverseTable ? m_inverseTable->VisitLocalRelations(visitor, filter) : S_FALSE;
}

HRESULT QORTyxComponentTablesMediator::VisitLocalMinorUnsensitiveRelations(QORIxoRelationVisitor& visitor,
                                                                           const QORPLMRelationFilter* filter)
{
    return m_inverseTable ? m_inverseTable->VisitLocalMinorUnsensitiveRelations(visitor, filter) : S_FALSE;
}

void QORTyxComponentTablesMediator::OnComponentDestroyed()
{
    // The inverse table stays until the mediator itself is destroyed. Pointers obtained earlier
    // from `GetLinkTable` or `GetRelationTable` dangle after this.
    m_linkTable.reset();
    m_paths.clear();
}

std::uint32_t QORTyxComponentTablesMediator::GetLastRelationId() const
{
    return Relations() ? Relations()->GetLastRelationId() : 0;
}

void QORTyxComponentTablesMediator::SetLastRelationId(std::uint32_t id)
{
    // 0 is also what `GetLastRelationId` answers without a relation table, so passing that answer
    // on to another mediator does not build tables there for nothing.
    if (id != 0)
        GetRelationTable(true)->SetLastRelationId(id);
}

QORIxoRelation* QORTyxComponentTablesMediator::FindRelation(std::uint32_t id) const
{
    return Relations() ? Relations()->GetRelationById(id) : nullptr;
}

HRESULT QORTyxComponentTablesMediator::SwapTarget(QORIxoRelation& relation, const QORComponentId& target)
{
    // There must be a relation table already, and the relation must be a
    // `QORTyxRelationInterface`, as the cast below does not check it.
    QOR_ASSERT_TEXT(Relations(), "CRT");
    return Relations()->SwapTarget(static_cast<QORTyxRelationInterface&>(relation), target);
}

QORTyxComponentUnsafeTransformer::QORTyxComponentUnsafeTransformer(QORComponentId component)
    : m_component(std::move(component))
{
    QOR_ASSERT_TEXT(m_component, "!!_CID");
}

HRESULT QORTyxComponentUnsafeTransformer::FlushRelationalViewDuringMigration() const
{
    // The mode is set before the table is looked for, so the next save is a full one even when
    // there is no table or its flush fails. The lookup passes false because an absent table has
    // nothing to drop.
    QORIxoRelationalModeService::SetNonIncrementalSaveMode(m_component);
    QORTyxComponentRelationTable* const relations = QORTyxComponentRelationTable::GetRelationTable(m_component, false);
    return relations ? relations->Flush() : S_OK;
}
