/*
 * Leads from a component, a feature's attribute or a link to snapshots of relations and to their
 * specifications. A position in an attribute is first turned into a link by the feature services
 * and then takes the same path as a link given directly. Lists come from the descriptor of a
 * component, for its own or for its inverse relations, and are wrapped in an iterator, which is
 * simply empty when there is no descriptor. Nothing is kept between calls; the services are
 * fetched anew each time.
 */
#include "varnholt/relations/access/QORTyxNavigationTools.h"

#include "varnholt/links/objects/QORTyxContextualLink.h"
#include "varnholt/links/objects/QORTyxLinkInterface.h"
#include "varnholt/naming/functions/QORETyxSessionBehaviorsProvider.h"
#include "varnholt/naming/services/QORITyxComponentObject.h"
#include "varnholt/relations/access/AccessInterfaces.h"
#include "varnholt/relations/access/QORTyxDescriptorAdaptorImpl.h"

using Tools = QORTyxNavigationTools;

namespace {

// Gets the implementation by its class and then asks it for the interface. After a success
// `services` is not null, which is why the callers use it without a test.
[[nodiscard]] HRESULT GetFeatureServices(QORITyxFeatureServices_var& services)
{
    QORETyxSessionBehaviorsProvider* const provider = QORETyxSessionBehaviorsProvider::GetSingleton();
    if (!provider)
        return E_UNEXPECTED;
    QORBaseUnknown_var implementation;
    QOR_RETURN_IF_FAILED(provider->GetImplementation(QORITyxFeatureServices::ClassId(), implementation.Out(),
                                                     QORITyxSessionBehaviorsProvider::Mode::ByClass));
    services = implementation;
    return services ? S_OK : E_NOINTERFACE;
}

/// Null for an object that is no component.
}  // namespace

HRESULT Tools::GetComponentFromObject(QORBaseUnknown* object, QORIPLMComponent*& component)
{
    if (!object)
        return E_INVALIDARG;
    QOR_ASSERT(!component);  // an empty output: the caller's contract
    const QORITyxComponentObject_var inComponent(object);
    // The object does not offer QORITyxComponentObject, so it cannot say in which component it
    // lies. This is kept apart from E_FAIL below, where it can be asked but no component results.
    if (!inComponent)
        return E_NOTIMPL;
    QORIComponent_var found;
    static_cast<void>(inComponent->GetComponent(found));  // none is answered below
    // Detach passes the reference on to the caller, who has to release it. The conversion can also
    // end in null, when what was found is no QORIPLMComponent.
    component = QORIPLMComponent_var(found).Detach();
    return component ? S_OK : E_FAIL;
}

HRESULT Tools::GetFeatureAccessFromSubRelationship(QORIPLMComponent& component, const QORUnicodeString& subRelationship,
                                                   QORISpecAttrAccess*& access, QORISpecAttrKey*& key)
{
    QORITyxFeatureServices_var services;
    QOR_RETURN_IF_FAILED(GetFeatureServices(services));
    return services->GetFeatureAccessFromSubRelationship(component, subRelationship, access, key);
}

HRESULT Tools::GetRelationSnapshot(QORISpecAttrAccess* access, QORISpecAttrKey* key, QORTyxRelationSnapshot*& snapshot,
                                   int position, bool light)
{
    QORITyxFeatureServices_var services;
    QORTyxLink* link = nullptr;
    QOR_RETURN_IF_FAILED(GetFeatureServices(services));
    QOR_RETURN_IF_FAILED(services->GetLink(access, key, position, link));
    // The services may succeed without finding a link, hence the test before it is dereferenced.
    return link ? GetRelationSnapshot(*link, snapshot, light) : E_FAIL;
}

// Finds the relation to show and, for a contextual link, the relation that gives it its context.
// `snapshot` is written only at the end, so a failure leaves it as it was.
HRESULT Tools::GetRelationSnapshot(const QORTyxLink& link, QORTyxRelationSnapshot*& snapshot, bool light)
{
    const QORTyxLinkInterface* ticket = &link.GetLinkInterface();
    QORRef<QORTyxRelationContextSnapshot> context;
    if (const QORTyxContextualLink* const contextual = ticket->GetContextualLink()) {
        const QORTyxLinkInterface* const contextLink = contextual->GetContextLink();
        // The link given is itself the context, not the input, of the contextual link.
        if (contextLink == ticket)
            return E_NOTIMPL;
        // The context is optional: with a light snapshot, or when the context link has no
        // relation, it stays null and the snapshot is made without it.
        if (!light && contextLink && contextLink->GetRelation())
            context = QORMakeRef<QORTyxRelationContextSnapshot>(*contextLink->GetRelation());
        // From here on the input link stands for the whole contextual link. It may be null, which
        // the next test covers.
        ticket = contextual->GetInputLink();
    }

    QORTyxRelationInterface* const relation = ticket ? ticket->GetRelation() : nullptr;
    if (!relation)
        return E_ACCESSDENIED;
    // Either way the caller receives a reference of its own. A light snapshot takes no context,
    // which is why none was prepared above.
    snapshot = light ? QORTyxRelationSnapshot::CreateDummyForLocate(*relation).Detach()
                     : new QORTyxRelationSnapshot(*relation, context);
    return S_OK;
}

Tools::SnapshotIterator Tools::GetRelationsSnapshot(QORBaseUnknown* component, const QORTyxRelationsFilter* filter,
                                                    bool light)
{
    QORListPtrQORTyxOutputRelation relations;
    // The relations listed are lent by the descriptor, so it is held in a local until the iterator
    // has been built from them.
    const auto descriptor =
        QORTyxLinksAndRelationsDescriptorImpl::GetLinksAndRelationsDescriptorImpl(varnholt::ComponentIdOf(component));
    if (descriptor) {
        // A descriptor that cannot list gives no snapshots.
        static_cast<void>(descriptor->GetRelations(relations, filter));
    }
    return std::make_unique<QORTyxRelationSnapshotIterator>(relations, light);
}

Tools::SnapshotIterator Tools::GetInverseRelationsSnapshot(QORBaseUnknown* component,
                                                           const QORTyxRelationsFilter* filter)
{
    QORListPtrQORTyxOutputRelation relations;
    // Held for the same reason as in GetRelationsSnapshot: the relations are lent and must last
    // until the iterator is made.
    const auto descriptor =
        QORTyxInverseRelationsDescriptorImpl::GetInverseRelationsDescriptorImpl(varnholt::ComponentIdOf(component));
    if (descriptor) {
        // A descriptor that cannot list gives no snapshots.
        static_cast<void>(descriptor->GetInverseRelations(relations, filter));
    }
    return std::make_unique<QORTyxRelationSnapshotIterator>(relations);
}

Tools::SpecificationIterator Tools::GetRelationSnapshotSpecifications(QORBaseUnknown* component,
                                                                      const QORTyxRelationsFilter* filter)
{
    // The iterator can be dereferenced untested, since GetRelationsSnapshot always makes one. It
    // is a temporary that lives only until this statement ends. The snapshots are full ones, as
    // `light` keeps its default.
    return std::make_unique<QORTyxRelationSnapshotSpecificationIterator>(QORIPLMComponent_var(component).Get(),
                                                                         *GetRelationsSnapshot(component, filter));
}

Tools::SpecificationIterator
Tools::GetRelationSnapshotSpecifications(const QORTyxRelationSnapshotSpecificationIterator& specifications,
                                         QORTyxRelationSnapshotIterator& snapshots)
{
    return std::make_unique<QORTyxRelationSnapshotSpecificationIterator>(specifications, snapshots);
}

QORRef<QORTyxRelationSnapshotSpecification>
Tools::GetRelationSnapshotSpecification(const QORTyxRelationSnapshotSpecificationIterator& specifications,
                                        const QORTyxRelationSnapshot& snapshot)
{
    return specifications.FindSpecification(snapshot);
}
