/*
 * Shows one relation to the users of a descriptor, together with descriptors of its links that are
 * made when first needed. The relation is watched and not owned, so it may end while this object
 * lives; it has to be checked through m_relation or CanAccess before Relation() is used, which
 * asserts that it is there. Links() fills the table that the checking, counting, synchronizing and
 * breaking methods walk. For a contextual relation, statuses can be combined with those of its
 * context relation. Breaking with the bundle switch first widens the list to the relations reached
 * through shared bundles.
 */
#include "varnholt/relations/access/QORTyxOutputRelation.h"

#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/links/objects/QORTyxBundle.h"
#include "varnholt/links/objects/QORTyxLinkInterface.h"
#include "varnholt/naming/meta_data/QORTyxRelationMetaData.h"
#include "varnholt/platform/object/QORIAlias.h"
#include "varnholt/relations/access/AccessibleLists.h"
#include "varnholt/relations/access/QORTyxRelationsFilter.h"
#include "varnholt/relations/model/QORTyxRelationInterface.h"
#include "varnholt/relations/model/QORTyxRelationProperties.h"

#include <algorithm>
#include <unordered_set>

using Compilation = QORTyxStatusCompilationServices;

namespace {

// Relations with one of these roles are not offered to the user for synchronization; see
// IsUserSynchronizable.
constexpr const char* kAssemblyConstraintRoles[] = {"AsmCst_Reference", "AsmCst_Related", "AsmCst_Target"};

[[nodiscard]] HRESULT HoldRelations(const QORListPtrQORTyxOutputRelation& relations,
                                    varnholt::HeldDescriptors& descriptors)
{
    return HoldAccessible(relations, "pRel", "The list of QORTyxOutputRelation has a null element", descriptors);
}

/// Each once, also when several descriptors show it.
QORListPtrQORTyxOutputRelation WithImpacted(const QORListPtrQORTyxOutputRelation& relations)
{
    QORListPtrQORTyxOutputRelation all;
    // Two sets are needed: `listed` has the keys, which are equal for descriptors of the same
    // relation, while `walked` has the descriptor objects themselves.
    std::unordered_set<const void*> listed;
    std::unordered_set<const QORTyxOutputRelation*> walked;
    for (const QORTyxOutputRelation* const relation : relations) {
        // Relations joined by bundles form one group, so one that was already reached would only
        // lead to the same group again. With A and B in one bundle, A brings in both and B is
        // skipped.
        if (walked.contains(relation))
            continue;
        QORListPtrQORTyxOutputRelation impacted;
        relation->GetImpactedRelations(impacted);
        for (QORTyxOutputRelation* const other : impacted) {
            walked.insert(other);
            if (listed.insert(other->GetKey()).second)
                all.Append(other);
        }
    }
    return all;
}

}  // namespace

// Writes a text that can be shown in every case, also on failure. S_FALSE for a component that is
// not loaded is a success code, so FAILED does not catch it.
HRESULT varnholt::GetComponentName(const QORComponentId& component, QORUnicodeString& name)
{
    if (!component) {
        name = "No Component";
        return E_FAIL;
    }
    QORBaseUnknown* const object = component.GetLastPathElement().GetObjectInSession();
    if (!object) {
        name = "Not Loaded";
        return S_FALSE;
    }
    const QORIAlias_var alias(object);
    name = alias ? alias->GetAlias() : QORUnicodeString("-");
    return alias ? S_OK : E_FAIL;
}

// Follows links to their bundles and bundles to the relations of their members until nothing new
// turns up; the relations given are part of the answer. If R1 shares a bundle with R2, and R2
// another one with R3, then starting from R1 the walk adds R2, reaches it in turn and adds R3.
std::vector<QORTyxRelationInterface*>
varnholt::WithBundledRelations(const std::vector<QORTyxRelationInterface*>& relations)
{
    // Has to be a container that can grow during a walk and still visits what was added; as a set
    // it also keeps a relation from being walked twice.
    QORQuvSet<QORTyxRelationInterface*> found;
    found.InsertAll(relations);
    std::unordered_set<const QORTyxBundle*> bundles;
    for (const QORTyxRelationInterface* const relation : found) {  // the set grows while it is walked
        for (const QORTyxLinkInterface* const link : relation->GetLinkIterator()) {
            const QORTyxBundle* const bundle = link->GetBundle();
            // Marking a bundle before its members are read keeps it from being walked again
            // through each of its other links.
            if (!bundle || !bundles.insert(bundle).second)
                continue;
            for (const QORTyxLinkInterface* const member : bundle->GetIterator()) {
                if (QORTyxRelationInterface* const other = member->GetRelation())
                    found.Insert(other);
            }
        }
    }
    return found.ToVector();
}

// The address is kept separately as the key, so the identity of the relation remains known after
// it has ended.
QORTyxOutputRelation::QORTyxOutputRelation(QORTyxRelationInterface& relation, QORTyxDescriptorAdaptorImpl& descriptor)
    : m_descriptor(&descriptor)
    , m_relation(relation.Watch())
    , m_key(&relation)
{
}

QORTyxOutputRelation::~QORTyxOutputRelation()
{
    // Others may hold the link descriptors for longer than this object lives. With a null owner
    // they answer that they cannot be accessed instead of following a dead pointer.
    for (QORTyxLinkProperties* const link : m_links)
        link->m_owner = nullptr;
}

bool QORTyxOutputRelation::CanAccess() const
{
    return m_descriptor && m_descriptor->IsValid() && !m_relation.expired();
}

QORTyxRelationInterface& QORTyxOutputRelation::Relation() const
{
    // The caller must have made sure that the relation is still there; this is no way to test for
    // it.
    QORTyxRelationInterface* const relation = GetRelationI();
    QOR_ASSERT(relation);
    return *relation;
}

QORComponentId QORTyxOutputRelation::GetPointingComponent() const
{
    return m_relation.expired() ? QORComponentId() : Relation().GetPointingComponent();
}

QORComponentId QORTyxOutputRelation::GetPointedComponent() const
{
    // The empty id does not tell a relation that has gone from one without a component in session.
    // The overload with an HRESULT does.
    return m_relation.expired() ? QORComponentId() : Relation().GetDynamicPointedComponentResolvedInSession();
}

HRESULT QORTyxOutputRelation::GetPointingComponent(QORComponentId& component) const
{
    if (m_relation.expired())
        return E_ACCESSDENIED;
    component = GetPointingComponent();
    return S_OK;
}

HRESULT QORTyxOutputRelation::GetPointedComponent(QORComponentId& component) const
{
    if (m_relation.expired())
        return E_ACCESSDENIED;
    component = GetPointedComponent();
    return S_OK;
}

HRESULT QORTyxOutputRelation::GetPointingComponentName(QORUnicodeString& name) const
{
    return m_relation.expired() ? E_ACCESSDENIED : varnholt::GetComponentName(GetPointingComponent(), name);
}

HRESULT QORTyxOutputRelation::GetPointedComponentName(QORUnicodeString& name) const
{
    return m_relation.expired() ? E_ACCESSDENIED : varnholt::GetComponentName(GetPointedComponent(), name);
}

HRESULT QORTyxOutputRelation::GetType(QORUnicodeString& type) const
{
    if (m_relation.expired())
        return E_ACCESSDENIED;
    type = Relation().GetType();
    return S_OK;
}

HRESULT QORTyxOutputRelation::GetCategory(QORUnicodeString& category) const
{
    if (m_relation.expired())
        return E_ACCESSDENIED;
    category = Relation().GetCategory();
    return S_OK;
}

HRESULT QORTyxOutputRelation::SetSynchroEnabled(bool enabled)
{
    // Keeps this object alive until the relation has answered, even if the call leads to the
    // release of other references to it.
    const QORRef<QORTyxOutputRelation> self(this);
    return m_relation.expired() ? E_ACCESSDENIED : Relation().SetSynchroEnabled(enabled);
}

bool QORTyxOutputRelation::IsSynchroDisablingAllowed() const
{
    return !m_relation.expired() && Relation().IsSynchroDisablingAllowed();
}

bool QORTyxOutputRelation::IsSynchroEnabled() const
{
    return !m_relation.expired() && Relation().IsSynchroEnabled();
}

HRESULT QORTyxOutputRelation::GetSynchronizationDomainTypes(QORTyxSynchroAttributes& types) const
{
    return m_relation.expired() ? E_ACCESSDENIED : Relation().GetDomainAttributes(types);
}

// Takes the role from the meta data or, for a contextual relation, from the relation's properties
// by its category. The relation must be there, and for a contextual one its properties too. The
// reference is lent, so GetRole copies it.
const QORUnicodeString& QORTyxOutputRelation::Role(bool nls) const
{
    const QORTyxRelationInterface& relation = Relation();
    if (!IsContextual())
        return nls ? relation.GetRelationMetaData().GetNLSRole() : relation.GetRelationMetaData().GetRole();
    const QORTyxRelationProperties* const properties = relation.GetPropertiesIfAny();
    QOR_ASSERT_TEXT(properties, "pRelProperties");
    return properties->GetContextualRole(relation.GetCategory(), nls);
}

HRESULT QORTyxOutputRelation::GetRole(QORUnicodeString& role, bool nls) const
{
    if (!CanAccess())
        return E_ACCESSDENIED;
    role = Role(nls);
    return S_OK;
}

const QORUnicodeString& QORTyxOutputRelation::GetNLSRole() const
{
    // Static, because the method answers a reference that must stay valid after it returns.
    static const QORUnicodeString kNone;
    return CanAccess() ? Role(true) : kNone;
}

HRESULT QORTyxOutputRelation::GetRoleAndCategory(QORUnicodeString& role, QORUnicodeString& category) const
{
    // A plain relation is still answered after its descriptor has become invalid; a contextual one
    // needs full access.
    if (IsContextual() ? !CanAccess() : m_relation.expired())
        return E_ACCESSDENIED;
    role = Role(false);
    return GetCategory(category);
}

HRESULT QORTyxOutputRelation::GetOrientation(QORTyxRelationOrientation& orientation) const
{
    // Indexed by the stored orientation, which must be 0 to 3: 0 gives 2, 1 gives 0, 2 gives 1 and
    // 3 stays 3. ComputeStatus of the link takes 2 as not oriented, so a change here must be
    // matched there.
    constexpr int kApplicativeNumbers[] = {2, 0, 1, 3};
    if (!CanAccess())
        return E_ACCESSDENIED;
    const int stored = static_cast<int>(Relation().GetRelationMetaData().GetOrientation());
    orientation = QORTyxRelationOrientation(kApplicativeNumbers[stored]);
    return S_OK;
}

HRESULT QORTyxOutputRelation::GetStatus(QORTyxRelationStatus& status, bool withContext) const
{
    if (!CanAccess())
        return E_ACCESSDENIED;
    status = Relation().GetRelationSessionStatus();
    if (!withContext || !IsContextual())
        return S_OK;

    const QORTyxRelationInterface* const context = GetContextRelation();
    // Without its context relation a contextual one has no meaningful status, so its own, already
    // written, is replaced by Undefined.
    status = context ? Compilation::CompileStatus(status, context->GetRelationSessionStatus())
                     : QORTyxRelationStatus::Undefined;
    return context ? S_OK : E_FAIL;
}

HRESULT QORTyxOutputRelation::GetRelationStatus(QORTyxRelationStatus& status, QORTyxRelationSynchroStatus& synchro,
                                                bool withContext) const
{
    if (!CanAccess())
        return E_ACCESSDENIED;
    // Reset only after the access check: on E_ACCESSDENIED the outputs keep the caller's values,
    // which therefore have to be initialized.
    status = QORTyxRelationStatus::Undefined;
    synchro = QORTyxRelationSynchroStatus::Undefined;
    if (!withContext || !IsContextual())
        return Relation().GetRelationStatus(status, synchro);

    const QORTyxRelationInterface* const context = GetContextRelation();
    if (!context)
        return E_FAIL;
    // The context is read first and into variables of its own, so when that fails the outputs are
    // still Undefined and not half filled.
    QORTyxRelationStatus contextStatus = status;
    QORTyxRelationSynchroStatus contextSynchro = synchro;
    QOR_RETURN_IF_FAILED(context->GetRelationStatus(contextStatus, contextSynchro));
    QOR_RETURN_IF_FAILED(Relation().GetRelationStatus(status, synchro));
    status = Compilation::CompileStatus(status, contextStatus);
    synchro = Compilation::CompileSynchroStatus(synchro, contextSynchro);
    return S_OK;
}

HRESULT QORTyxOutputRelation::GetRemoteStatus(QORTyxOccurrenceStatus& status, bool withContext) const
{
    // Set before the access check, unlike in GetRelationStatus, so the output is defined on every
    // path.
    status = QORTyxOccurrenceStatus::Unknown;
    if (!CanAccess())
        return E_ACCESSDENIED;
    if (!withContext || !IsContextual()) {
        status = Relation().GetOccurrenceStatus();
        return S_OK;
    }

    const QORTyxRelationInterface* const context = GetContextRelation();
    if (!context)
        return E_FAIL;
    status = Compilation::CompileRemoteStatus(Relation().GetOccurrenceStatus(), context->GetOccurrenceStatus());
    return S_OK;
}

// Builds the descriptors at the first call. As long as the table is empty each call tries again,
// and once the relation has gone the table stays as it is. Code that walks m_links directly must
// have called this before.
const QORTyxLinkAccessObjectTable<QORTyxLinkProperties>& QORTyxOutputRelation::Links()
{
    if (m_links.Count() == 0 && !m_relation.expired())
        BuildLinks();
    return m_links;
}

void QORTyxOutputRelation::AddLink(QORTyxGenericLinkInterface& link)
{
    // The table asserts that the key is new, so a link may be added only once.
    m_links.Insert(QORMakeRef<QORTyxLinkProperties>(link, *this));
}

HRESULT QORTyxOutputRelation::GetLinks(QORListPtrQORTyxLinkProperties& links)
{
    if (!CanAccess())
        return E_ACCESSDENIED;
    // Visible links are added to what `links` already holds; the list is not cleared.
    for (QORTyxLinkProperties* const link : Links()) {
        if (link->IsVisible())
            links.Append(link);
    }
    return S_OK;
}

bool QORTyxOutputRelation::AreAllLinksVisible()
{
    // The count is tested because all_of is true for an empty range. It also comes first so that
    // Links() has filled m_links before the walk.
    return Links().Count() > 0 && std::all_of(m_links.begin(), m_links.end(), [](const QORTyxLinkProperties* link) {
               return link->IsVisible();
           });
}

HRESULT QORTyxOutputRelation::AreTargetsLoaded()
{
    return CheckLinks(LinkCheck::AllLoaded);
}

HRESULT QORTyxOutputRelation::HasTargetsToLoad()
{
    return CheckLinks(LinkCheck::AnyToLoad);
}

// Answers two questions with the same preliminary checks. AllLoaded gives S_FALSE at the first
// link that is not resolved and bound, AnyToLoad gives S_OK at the first that is not loaded. For
// one loaded link followed by one not loaded, the answers are S_FALSE and S_OK. Since both are
// success codes, a caller has to compare with S_OK instead of using SUCCEEDED.
HRESULT QORTyxOutputRelation::CheckLinks(LinkCheck check)
{
    using Resolution = QORTyxLinkStatusServices::LinkResolutionStatus;

    if (!CanAccess())
        return E_ACCESSDENIED;
    QORTyxRelationStatus status = QORTyxRelationStatus::Undefined;
    // An undefined status is unexpected only for AnyToLoad; for AllLoaded it falls through to the
    // next test and gives E_FAIL.
    if (FAILED(GetStatus(status, true)) || (check == LinkCheck::AnyToLoad && status == QORTyxRelationStatus::Undefined))
        return E_UNEXPECTED;
    if (status != QORTyxRelationStatus::Solver)
        return E_FAIL;
    if (Links().Count() == 0)
        return E_ACCESSDENIED;

    for (const QORTyxLinkProperties* const link : m_links) {
        if (!link->IsVisible())
            return E_ACCESSDENIED;
        Resolution resolution = Resolution::Invalid;
        bool bound = false;
        if (FAILED(link->GetLinkStatus(resolution, bound)))
            return E_UNEXPECTED;
        // Ends the check for both questions, whatever the links after it would say. An earlier
        // link that settles the answer comes first, though, so the order of the links matters.
        if (resolution == Resolution::ComponentNotInSession || resolution == Resolution::TargetNotFound)
            return E_FAIL;
        if (check == LinkCheck::AllLoaded && (resolution != Resolution::Resolved || !bound))
            return S_FALSE;
        if (check == LinkCheck::AnyToLoad && resolution == Resolution::NotLoaded)
            return S_OK;
    }
    // No link has settled the question: all are loaded, or there is none to load.
    return check == LinkCheck::AllLoaded ? S_OK : S_FALSE;
}

bool QORTyxOutputRelation::IsUserSynchronizable() const
{
    if (m_relation.expired())
        return false;
    // The plain role from the meta data, not the NLS one, is compared, since the list holds fixed
    // identifiers.
    const QORUnicodeString& role = Relation().GetRelationMetaData().GetRole();
    return std::ranges::none_of(kAssemblyConstraintRoles, [&](const char* other) { return role == other; })
           && IsSynchronizable();
}

int QORTyxOutputRelation::GetNumberOfUnsynchronizedLinks()
{
    using SynchroState = QORTyxGenericLinkInterface::SynchroState;
    // Keeps "cannot tell" apart from 0, which means that no link is unsynchronized. A relation
    // without links gives it too.
    constexpr int kUnknown = -1;

    if (!CanAccess() || Links().Count() == 0)
        return kUnknown;
    int count = 0;
    for (const QORTyxLinkProperties* const properties : m_links) {
        const QORTyxGenericLinkInterface* const link = properties->GetLink();
        // A link that has been removed is passed over and does not spoil the count.
        if (!link)
            continue;
        SynchroState state = SynchroState::Undetermined;
        // One link that cannot be judged makes the whole count unknown, even if others were
        // counted before it.
        if (FAILED(link->IsSynchronized(state)) || (state == SynchroState::NotSynchronized && !link->IsVisible()))
            return kUnknown;
        count += state == SynchroState::NotSynchronized;
    }
    return count;
}

HRESULT QORTyxOutputRelation::Synchronize(bool withLinks)
{
    if (!CanAccess())
        return E_ACCESSDENIED;
    // The test for enabled synchronization is made here for the single relation; the list version
    // does not make it itself.
    return IsSynchroEnabled() ? Synchronize({this}, withLinks) : E_INVALIDARG;
}

HRESULT QORTyxOutputRelation::Synchronize(const QORListPtrQORTyxOutputRelation& relations, bool withLinks)
{
    varnholt::HeldDescriptors descriptors;
    QOR_RETURN_IF_FAILED(HoldRelations(relations, descriptors));
    return varnholt::UntilFailure(relations, [&](QORTyxOutputRelation* relation) {
        // Asked again at each turn, because synchronizing an earlier relation may have ended this
        // one since the list was checked.
        return relation->GetRelationI() ? relation->SynchronizeRelation(withLinks) : E_ACCESSDENIED;
    });
}

HRESULT QORTyxOutputRelation::SynchronizeLinks()
{
    return Links().ForEach([](const QORTyxLinkProperties& link) {
        // SynchronizeLink would answer E_ACCESSDENIED for a link that has gone and so end the
        // walk; here such a link is simply passed over.
        if (!link.GetLink())
            return S_OK;
        return link.IsVisible() ? link.SynchronizeLink() : E_FAIL;
    });
}

HRESULT QORTyxOutputRelation::Break(const QORListPtrQORTyxOutputRelation& relations)
{
    varnholt::HeldDescriptors descriptors;
    QOR_RETURN_IF_FAILED(HoldRelations(relations, descriptors));
    const bool withBundles = QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::BundleIsolate);
    // The list is widened before anything is broken, because the way to the other relations leads
    // through the links and their bundles.
    return varnholt::UntilFailure(withBundles ? WithImpacted(relations) : relations,
                                  [](QORTyxOutputRelation* relation) { return relation->BreakLinks(); });
}

HRESULT QORTyxOutputRelation::BreakLinks()
{
    // Uses BreakLink and not Break, so no bundles are followed from here; Break for the list has
    // already seen to them.
    return Links().ForEach([](const QORTyxLinkProperties& link) { return link.BreakLink(); });
}

HRESULT QORTyxOutputRelation::LoadPointingAndPointedComponents(const QORListPtrQORTyxOutputRelation&,
                                                               QORITyxLinkAccessListener*, bool)
{
    return E_NOTIMPL;
}

void QORTyxOutputRelation::GetImpactedRelations(QORListPtrQORTyxOutputRelation& relations) const
{
    if (!m_descriptor || m_relation.expired())
        return;
    // The walk starts from this relation, so it is among the impacted ones itself.
    for (const QORTyxRelationInterface* const relation : varnholt::WithBundledRelations({&Relation()})) {
        // Related relations that the descriptor does not show give null and are left out.
        if (QORTyxOutputRelation* const output = m_descriptor->GetOutputRelation(*relation))
            relations.Append(output);
    }
}

bool QORTyxOutputRelation::IsInClipboard() const
{
    return GetPointingComponent().IsClipCell() || GetPointedComponent().IsClipCell();
}

bool QORTyxOutputRelation::IsFilteredOut(const QORTyxRelationsFilter* filter) const
{
    // Only a clear S_FALSE filters out. Without a filter, with a relation that has gone or with a
    // filter that fails, the relation is kept.
    return filter && !m_relation.expired() && filter->Evaluate(Relation()) == S_FALSE;
}
