/*
 * Builds the view of one component's relations in Init and answers queries from it while it is
 * valid. BuildOutputRelation sorts the relations found into single output relations and contextual
 * ones with their relation contexts; two tables hold these objects, which are lent to callers. The
 * static getters obtain a descriptor from the descriptor management and narrow it to the class of
 * the direction. For a global load, the outgoing class loads its own component, the inverse one
 * the components that point at it.
 */
#include "varnholt/relations/access/QORTyxDescriptorAdaptorImpl.h"

#include "varnholt/naming/services/QORITyxComponentObject.h"
#include "varnholt/platform/components/QORComponentIdHashTable.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/relations/RelationReports.h"
#include "varnholt/relations/access/AccessibleLists.h"
#include "varnholt/relations/access/OutputRelationKinds.h"
#include "varnholt/relations/model/QORTyxRelationInterface.h"
#include "varnholt/relations/model/QORTyxRelationIterator.h"

#include <algorithm>

using Adaptor = QORTyxDescriptorAdaptorImpl;
using Outgoing = QORTyxLinksAndRelationsDescriptorImpl;
using Inverse = QORTyxInverseRelationsDescriptorImpl;
using Transaction = QORTyxLinksAndRelationsDescriptorTransactionImpl;

namespace {

// Null both when the management gives no descriptor and when the one given is not of the class
// asked for, since dynamic_cast then yields null.
template <class Descriptor>
QORRef<Descriptor> DescriptorOf(const QORComponentId& component, QORIxoRelationDirection direction)
{
    QORRef<QORIxoRelationalDescriptor> descriptor;
    if (FAILED(QORIxoRelationalDescriptorManagement::GetAppropriateDescriptor(component, direction, descriptor.Out())))
        return nullptr;
    return dynamic_cast<Descriptor*>(descriptor.Get());
}

/// Null when the object lies in none.
QORComponentId ComponentHolding(QORBaseUnknown* object)
{
    QORIComponent_var component;
    const QORITyxComponentObject_var inComponent(object);
    if (inComponent && SUCCEEDED(inComponent->GetComponent(component)))
        return varnholt::ComponentIdOf(component.Get());
    return {};
}

[[nodiscard]] HRESULT LoadComponent(const QORComponentId& component)
{
    QORITyxComponentObject_var object;
    QOR_RETURN_IF_FAILED(component.QueryObjectInSession(object));
    return object->LoadGlobally();
}

}  // namespace

// The direction picks the class. The caller must still run Init, as the tables are empty until
// then.
QORRef<QORIxoRelationalDescriptor> varnholt::CreateRelationsDescriptor(QORIxoRelationDirection direction)
{
    switch (direction) {
    case QORIxoRelationDirection::Outgoing:
        return QORMakeRef<Outgoing>();
    case QORIxoRelationDirection::Inverse:
        return QORMakeRef<Inverse>();
    }
    return nullptr;
}

// Output relations and contexts are reference counted and may outlive the descriptor, so their
// back pointers are cleared here and cannot dangle.
Adaptor::~QORTyxDescriptorAdaptorImpl()
{
    for (QORTyxOutputRelation* const relation : m_relations)
        relation->m_descriptor = nullptr;
    for (QORTyxRelationContext* const context : m_contexts)
        context->m_descriptor = nullptr;
}

HRESULT Adaptor::Init(const QORComponentId& component)
{
    if (!component)
        return E_INVALIDARG;
    // GetDirection is virtual, so this belongs in Init: a constructor of the base class would not
    // reach the derived override.
    const QORIxoRelationKind kind =
        GetDirection() == QORIxoRelationDirection::Outgoing ? QORIxoRelationKind::Own : QORIxoRelationKind::Inverse;
    // A component without relations gives S_OK and empty tables.
    for (QORTyxRelationInterface* const relation : QORTyxRelationAccess::GetRelations(component, nullptr, kind))
        BuildOutputRelation(*relation);
    return S_OK;
}

// A pair can be met from either half: from the context relation the input is looked up, from the
// input the context. Both ways lead to a contextual output relation for the input and a relation
// context for the pointing component. A relation that is neither half becomes a single output
// relation.
void Adaptor::BuildOutputRelation(QORTyxRelationInterface& relation)
{
    if (relation.GetContextualType() == QORTyxRelationInterface::Context) {
        BuildRelationContext(relation);
        if (QORTyxRelationInterface* const input = relation.GetInputRelation())
            BuildContextualOutputRelation(*input);
        else
            varnholt::ReportMustFix("The context relation has no associated input relation", "pInputRelI", relation);
        return;
    }

    const std::unique_ptr<QORTyxRelationIterator> contexts = relation.GetContextRelations();
    // No iterator at all means that the relation is no input. An iterator that yields nothing is a
    // broken pair, which is reported below once the output relation has been built.
    if (!contexts) {
        BuildSingleOutputRelation(relation);
        return;
    }
    BuildContextualOutputRelation(relation);
    QORTyxRelationInterface* const context = contexts->Next();
    if (!context) {
        varnholt::ReportMustFix("The input relation has no associated context relation", "pContextRelI", relation);
        return;
    }
    if (contexts->Next())
        varnholt::ReportMustFix("The input relation has several associated context relations", "!pI->Next()", relation);
    BuildRelationContext(*context);
}

void Adaptor::BuildSingleOutputRelation(QORTyxRelationInterface& relation)
{
    m_relations.Insert(QORMakeRef<QORTyxSingleOutputRelationImpl>(relation, *this));
}

void Adaptor::BuildContextualOutputRelation(QORTyxRelationInterface& input)
{
    // When both halves of a pair come up, the second finds the output relation in place, so it is
    // not built twice.
    if (!m_relations.Locate(&input))
        m_relations.Insert(QORMakeRef<QORTyxContextualOutputRelationImpl>(input, *this));
}

// Context relations with the same pointing component share one context: three of them make one
// QORTyxRelationContext and two calls of AddContextRelation.
void Adaptor::BuildRelationContext(QORTyxRelationInterface& contextRelation)
{
    if (QORTyxRelationContext* const context = GetRelationContext(contextRelation.GetPointingComponent()))
        context->AddContextRelation(contextRelation);
    else
        m_contexts.Insert(QORMakeRef<QORTyxRelationContext>(contextRelation, *this));
}

HRESULT Adaptor::GetComponentId(QORComponentId& component) const
{
    if (!IsValid())
        return E_ACCESSDENIED;
    component = GetId();
    return S_OK;
}

HRESULT Adaptor::GetComponentName(QORUnicodeString& name) const
{
    return IsValid() ? varnholt::GetComponentName(GetId(), name) : E_ACCESSDENIED;
}

bool Adaptor::IsGloballyLoaded() const
{
    // With no relations at all, std::all_of is true and the component counts as loaded.
    return !IsValid() || std::all_of(m_relations.begin(), m_relations.end(), [](QORTyxOutputRelation* relation) {
        return relation->AreAllLinksVisible();
    });
}

QORTyxOutputRelation* Adaptor::GetOutputRelation(const QORTyxRelationInterface& relation) const
{
    // A deleted relation may have left its address to this one.
    QORTyxOutputRelation* const found = m_relations.Locate(&relation);
    // An entry whose own relation is gone counts as not found, even though the address matches.
    return found && found->GetRelationI() ? found : nullptr;
}

QORTyxOutputRelation* Adaptor::GetRelationInCurrentDescriptor(const QORTyxOutputRelation& relation) const
{
    return relation.GetRelationI() ? GetOutputRelation(*relation.GetRelationI()) : nullptr;
}

QORTyxRelationContext* Adaptor::GetRelationContext(const QORComponentId& pointing) const
{
    // The usage of the pointing component is the key, and an unset id is answered with null before
    // it is asked for one.
    return pointing ? m_contexts.Locate(pointing.GetUsage()) : nullptr;
}

HRESULT Adaptor::ListRelations(QORListPtrQORTyxOutputRelation& relations, const QORTyxRelationsFilter* filter) const
{
    if (!IsValid())
        return E_ACCESSDENIED;
    for (QORTyxOutputRelation* const relation : m_relations) {
        // The clipboard test stands apart from the filter, so no filter can bring such a relation
        // back.
        if (!relation->IsInClipboard() && !relation->IsFilteredOut(filter))
            relations.Append(relation);
    }
    return S_OK;
}

Outgoing::Ref Outgoing::GetLinksAndRelationsDescriptorImpl(const QORComponentId& component, Transaction*)
{
    return DescriptorOf<Outgoing>(component, QORIxoRelationDirection::Outgoing);
}

Outgoing::Ref Outgoing::GetLinksAndRelationsDescriptorImpl(QORBaseUnknown* object, Transaction* transaction)
{
    return GetLinksAndRelationsDescriptorImpl(ComponentHolding(object), transaction);
}

HRESULT Outgoing::GetRelations(QORListPtrQORTyxOutputRelation& relations, const QORTyxRelationsFilter* filter) const
{
    return ListRelations(relations, filter);
}

HRESULT Outgoing::GetLinks(QORListPtrQORTyxLinkProperties& links, QORTyxOutputRelation* relation) const
{
    if (!IsValid())
        return E_ACCESSDENIED;
    // The given relation is asked directly, without a lookup in this descriptor's table.
    if (relation)
        return relation->GetLinks(links);
    return Relations().ForEach([&](QORTyxOutputRelation& each) { return each.GetLinks(links); });
}

HRESULT Outgoing::LoadGlobally()
{
    // The id is copied, so the reference that LoadComponent works with stays good even if the load
    // ends this descriptor.
    return IsValid() ? LoadComponent(QORComponentId(GetId())) : E_ACCESSDENIED;
}

Inverse::Ref Inverse::GetInverseRelationsDescriptorImpl(const QORComponentId& component, Transaction*)
{
    return DescriptorOf<Inverse>(component, QORIxoRelationDirection::Inverse);
}

Inverse::Ref Inverse::GetInverseRelationsDescriptorImpl(QORBaseUnknown* object, Transaction* transaction)
{
    return GetInverseRelationsDescriptorImpl(ComponentHolding(object), transaction);
}

HRESULT Inverse::GetInverseRelations(QORListPtrQORTyxOutputRelation& relations,
                                     const QORTyxRelationsFilter* filter) const
{
    return ListRelations(relations, filter);
}

HRESULT Inverse::LoadGlobally()
{
    if (!IsValid())
        return E_ACCESSDENIED;
    // The ids are gathered before anything is loaded, since loading may end this descriptor and
    // its relations. The table also drops repeats: relations from components A, A and B lead to
    // two loads.
    QORComponentIdHashTable pointing;
    for (const QORTyxOutputRelation* const relation : Relations())
        static_cast<void>(pointing.Insert(relation->GetPointingComponent()));  // S_FALSE for one met already
    // With no pointing component there is no step to run, and the answer is S_OK.
    return varnholt::UntilFailure(pointing, LoadComponent);
}
