/*
 * Records what a relation and its context answer at one moment, so that later queries do not
 * follow changes in the live relation. A full snapshot is filled by Shoot, which freezes the
 * pointed path, aliases, roles and statuses; the getters then mostly read members. A light one
 * carries just the identity, the metadata and whether the relation is contextual.
 * GetPointingObjects is the exception: it goes back to the live relation and is refused once that
 * is gone. The iterator at the end builds one snapshot for each relation of a list.
 */
#include "varnholt/relations/access/QORTyxRelationSnapshot.h"

#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/links/objects/QORTyxContextualLink.h"
#include "varnholt/links/objects/QORTyxLinkInterface.h"
#include "varnholt/links/services/QORTyxLinkApplicativeServices.h"
#include "varnholt/naming/meta_data/QORTyxRelationMetaData.h"
#include "varnholt/platform/components/Diagnostics.h"
#include "varnholt/platform/components/QORComponentIdBuilder.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/relations/model/QORTyxRelationInterface.h"
#include "varnholt/relations/model/QORTyxRelationProperties.h"

using Snapshot = QORTyxRelationSnapshot;

namespace {

QORTyxRelationInterface& RelationOf(const QORTyxOutputRelation& relation)
{
    QOR_ASSERT(relation.GetRelationI());  // a relation that still exists: the caller's contract
    return *relation.GetRelationI();
}

// Null both for a single relation and for an input relation that has no context; the full
// constructor then treats the two alike.
QORRef<QORTyxRelationContextSnapshot> ShootContext(const QORTyxOutputRelation& relation)
{
    const QORTyxRelationInterface* const context = relation.GetContextRelation();
    return context ? QORMakeRef<QORTyxRelationContextSnapshot>(*context) : nullptr;
}

}  // namespace

namespace varnholt {

FrozenPath::FrozenPath(const QORComponentId& path)
    : m_id(path)
    , m_identifier(path.GetPLMID())
{
    const std::vector<QORComponentId> elements = path.GetElementaryPath();
    m_objects.reserve(elements.size());
    for (const QORComponentId& element : elements) {
        // Elements that are not in session are left out, not stored as null. For a path of three
        // whose middle element is not loaded, two objects are kept and m_allLoaded turns false.
        if (QORBaseUnknown* const object = element.GetObjectInSession())
            m_objects.emplace_back(object);
        else
            m_allLoaded = false;
    }
    // The result is kept beside the alias, so GetAlias repeats a failure as it was met here, even
    // if the alias could be read by now.
    m_aliasResult = path.HasAlias(m_alias);
}

HRESULT FrozenPath::GetComponents(QORListPtrQORIPLMComponent& components) const
{
    components.RemoveAll();
    for (const QORBaseUnknown_var& object : m_objects)
        components.Append(QORIPLMComponent_var(object).Detach());
    // The list is filled in either case; the result tells whether it covers the whole path, but
    // not which elements are absent.
    return YesOrNo(m_allLoaded);
}

HRESULT FrozenPath::GetIdentificators(QORListPtrQORIAdpPLMIdentificator& identificators) const
{
    identificators.RemoveAll();
    // One identificator per path element is promised, so an identifier of two elements for a path
    // of depth three fails, and the list stays empty.
    if (!m_identifier || m_identifier.Size() != m_id.GetElementaryPathDepth())
        return E_FAIL;
    for (const QORPLMID_Simple& element : m_identifier.GetElementaryPath())
        identificators.Append(new QORIAdpPLMIdentificator(element));
    return S_OK;
}

HRESULT FrozenPath::GetAlias(QORUnicodeString& alias) const
{
    alias = m_alias;
    return m_aliasResult;
}

HRESULT FrozenPath::GetMinorInSession(const QORProxySpace& space, QORComponentId& path) const
{
    QORListPtrQORIAdpPLMIdentificator identificators;
    QOR_RETURN_IF_FAILED(GetIdentificators(identificators));
    // Set up only after GetIdentificators has succeeded; when that fails the list is empty and
    // there is nothing to release. The release runs on return, after the builder has used the
    // identificators.
    const ScopeExit release([&] {
        for (QORIAdpPLMIdentificator* const identificator : identificators)
            identificator->Release();
    });
    return QORComponentIdBuilder::GetMinorInSessionFromListOfAdpIdentificator(space, identificators, path);
}

}  // namespace varnholt

QORTyxRelationContextSnapshot::QORTyxRelationContextSnapshot(const QORTyxRelationInterface& contextRelation)
    : m_path(contextRelation.GetDynamicPointedComponentResolvedInSession())
{
    // A status that cannot be read stays as far as it was found.
    static_cast<void>(contextRelation.GetRelationStatus(m_status, m_synchro));
}

HRESULT QORTyxRelationContextSnapshot::GetRelationContextStatus(QORTyxRelationStatus& status,
                                                                QORTyxRelationSynchroStatus& synchro) const
{
    status = m_status;
    synchro = m_synchro;
    return S_OK;
}

// Does not call Shoot, so paths, statuses and the contextual role keep their initial values, and
// GetRole falls back on the metadata even for a contextual relation.
Snapshot::QORTyxRelationSnapshot(QORTyxRelationInterface& relation, Light)
    : m_relation(relation.Watch())
    , m_key(&relation)
    , m_metaData(relation.GetRelationMetaData())
    , m_contextual(relation.GetContextualType() != QORTyxRelationInterface::NotContextual)
{
}

Snapshot::QORTyxRelationSnapshot(QORTyxRelationInterface& relation, QORRef<QORTyxRelationContextSnapshot> context)
    : QORTyxRelationSnapshot(relation, Light())
{
    // The context must be in place before Shoot, which tests it to decide whether to read the
    // contextual role. The flag set by the light constructor is replaced: here a relation counts
    // as contextual only if its context was found.
    m_context = std::move(context);
    m_contextual = static_cast<bool>(m_context);
    Shoot(relation);
}

Snapshot::QORTyxRelationSnapshot(const QORTyxOutputRelation& relation)
    : QORTyxRelationSnapshot(RelationOf(relation), ShootContext(relation))
{
}

QORRef<Snapshot> Snapshot::CreateDummyForLocate(QORTyxRelationInterface& relation)
{
    return QORRef<Snapshot>::Adopt(new Snapshot(relation, Light()));
}

// Moves only the watch and the key to another relation. The metadata and anything shot earlier
// still describe the previous one.
Snapshot& Snapshot::RelationI(QORTyxRelationInterface& relation)
{
    m_relation = relation.Watch();
    m_key = &relation;
    return *this;
}

void Snapshot::Shoot(const QORTyxRelationInterface& relation)
{
    m_pointingId = relation.GetPointingComponent();
    m_pointing = m_pointingId.GetObjectInSession();
    m_pointed = varnholt::FrozenPath(relation.GetDynamicPointedComponentResolvedInSession());

    const QORComponentId last = m_pointed.GetId().GetLastPathElement();
    // The target alias is set only when the path ends in something other than a relation.
    // Otherwise the optional stays empty, which GetPointedAlias answers with E_FAIL; a failed
    // HasAlias is remembered separately.
    if (last && !QORTyxLinkToolbox::IsRelationType(QORTyxLinkToolbox::GetObjectType(last)))
        m_targetAliasResult = last.HasAlias(m_targetAlias.emplace());

    // A status that cannot be read stays as far as it was found.
    static_cast<void>(relation.GetRelationStatus(m_status, m_synchro));
    if (m_context) {
        const QORTyxRelationProperties& properties = relation.Properties();
        // Both forms are read now, because GetNLSRole returns a reference and needs a string that
        // lives in the snapshot.
        m_contextualRole = std::make_unique<const ContextualRole>(
            ContextualRole{properties.GetContextualRole(m_metaData.GetCategory(), false),
                           properties.GetContextualRole(m_metaData.GetCategory(), true)});
    }
    // Only inconsistency is recorded; the other occurrence statuses all become false.
    m_inconsistentOccurrence = relation.GetOccurrenceStatus() == QORTyxOccurrenceStatus::Inconsistent;
    m_synchroEnabled = relation.IsSynchroEnabled();
    m_synchroDisablingAllowed = relation.IsSynchroDisablingAllowed();
}

HRESULT Snapshot::GetPointingComponent(QORIPLMComponent*& component) const
{
    component = QORIPLMComponent_var(m_pointing).Detach();
    return component ? S_OK : E_NOINTERFACE;
}

HRESULT Snapshot::GetPointedAlias(QORUnicodeString& alias, AliasType type) const
{
    if (type == AliasType::Pointed)
        return m_pointed.GetAlias(alias);
    if (type != AliasType::Target || !m_targetAlias)
        return E_FAIL;
    alias = *m_targetAlias;
    return m_targetAliasResult;
}

HRESULT Snapshot::GetContext(QORTyxRelationContextSnapshot*& context) const
{
    // E_FAIL arises for a light snapshot of a contextual relation, which knows that it is
    // contextual but holds no context. S_FALSE means not contextual. The output is untouched in
    // both cases.
    if (!m_context)
        return m_contextual ? E_FAIL : S_FALSE;
    context = QORAddRefed(m_context.Get());
    return S_OK;
}

const QORUnicodeString& Snapshot::GetNLSRole() const
{
    return m_contextualRole ? m_contextualRole->nls : m_metaData.GetNLSRole();
}

HRESULT Snapshot::GetRole(QORUnicodeString& role, bool nls) const
{
    if (nls)
        role = GetNLSRole();
    else
        role = m_contextualRole ? m_contextualRole->plain : m_metaData.GetRole();
    return S_OK;
}

HRESULT Snapshot::GetRoleAndCategory(QORUnicodeString& role, QORUnicodeString& category) const
{
    static_cast<void>(GetRole(role, false));  // always S_OK
    return GetCategory(category);
}

HRESULT Snapshot::GetCategory(QORUnicodeString& category) const
{
    category = m_metaData.GetCategory();
    return S_OK;
}

HRESULT Snapshot::GetType(QORUnicodeString& type) const
{
    type = m_metaData.GetType();
    return S_OK;
}

HRESULT Snapshot::GetOrientation(QORTyxRelationOrientation& orientation) const
{
    // Passed on in the dictionary's numbering, unlike QORTyxOutputRelation::GetOrientation: 0, 1
    // and 2 here are 2, 0 and 1 there, so the two must not be compared directly.
    orientation = m_metaData.GetOrientation();
    return S_OK;
}

const QORSemanticRelationMetaData& Snapshot::GetSemanticRelationMetaData() const
{
    return m_metaData;
}

HRESULT Snapshot::GetRelationStatus(QORTyxRelationStatus& status, QORTyxRelationSynchroStatus& synchro,
                                    bool withContext) const
{
    // Without a stored context the relation's own status is the answer, even if withContext is
    // set.
    if (!withContext || !m_context) {
        status = m_status;
        synchro = m_synchro;
        return S_OK;
    }
    // The outputs first hold the context's values and are then overwritten with the combination of
    // both.
    static_cast<void>(m_context->GetRelationContextStatus(status, synchro));  // always S_OK
    status = QORTyxStatusCompilationServices::CompileStatus(m_status, status);
    synchro = QORTyxStatusCompilationServices::CompileSynchroStatus(m_synchro, synchro);
    return S_OK;
}

HRESULT Snapshot::GetPointingObjects(QORQuvSet<QORBaseUnknown*>& objects) const
{
    const QORTyxRelationInterface* const relation = GetRelationI();
    if (!relation)
        return E_ACCESSDENIED;

    HRESULT result = S_OK;
    for (const QORTyxLinkInterface* link : relation->GetLinkIterator()) {
        // A contextual link is replaced by the link that consumes it; if there is none, the link
        // is passed over without affecting the result.
        if (const QORTyxContextualLink* const contextual = link->GetContextualLink())
            link = contextual->GetConsumerLink();
        if (!link)
            continue;
        const QORBaseUnknown_var object = link->GetPointingObject();
        // A link without a pointing object makes the result E_FAIL but does not stop the loop.
        // With three links of which the second has none, the objects of the other two are still
        // inserted. An object without a specialized entity is skipped and is no failure.
        if (!object)
            result = E_FAIL;
        else if (const QORBaseUnknown_var entity = QORTyxLinkApplicativeServices::GetWuddSpecializedEntity(object))
            objects.Insert(entity->GetImpl());
    }
    return result;
}

QORTyxRelationSnapshotIterator::QORTyxRelationSnapshotIterator(const QORListPtrQORTyxOutputRelation& relations,
                                                               bool light)
{
    // Has to stay a named local, so that the transaction spans the whole loop and not just this
    // statement.
    const QORRelationalBrowseTransaction browsing = QORRelationalBrowseTransaction::Start();
    for (const QORTyxOutputRelation* const relation : relations) {
        m_snapshots.push_back(light ? Snapshot::CreateDummyForLocate(RelationOf(*relation))
                                    : QORMakeRef<Snapshot>(*relation));
    }
}
