/*
 * Decides whether a relation still matches the component it points to, and brings it up to date
 * when asked. A relation is compared by its attribute domains if it has any, otherwise by the
 * master stamps of the elements on its pointed path. Status queries choose between a comparison in
 * session and what was stored from the repository. Synchronizing first checks the flag and the
 * present status, then reads the new stamps and domain values, and only then replaces the old
 * ones, records the undo operations and notifies the relation table. Registering a link enters the
 * same path or merely marks the relation as unsynchronized.
 */
#include "varnholt/relations/model/QORTyxRelationInterface.h"

#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/links/objects/QORTyxLinkInterface.h"
#include "varnholt/naming/meta_data/QORTyxRelationMetaData.h"
#include "varnholt/platform/components/QORComponentIdVisitor.h"
#include "varnholt/platform/components/QORPLMAttributeAccess.h"
#include "varnholt/platform/components/QORVrimUndoRedoOperation.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/relations/model/QORTyxRelationProperties.h"
#include "varnholt/relations/model/QORTyxRelationSynchroActivationStatusMemento.h"
#include "varnholt/relations/tables/QORTyxComponentLinkTable.h"
#include "varnholt/undo/recording/QORTyxComponentRecorder.h"

#include <algorithm>

using Code = QORTyxRelationProperties::OccurrenceCode;
using Status = QORTyxRelationStatus;
using Synchro = QORTyxRelationSynchroStatus;

namespace {

// The only role whose relations may have their synchronisation disabled.
constexpr const char* kImportRole = "Import";
// Accepted where a caller passes a version, and replaced there by kPresentVersion.
constexpr std::uint8_t kLatestVersion = 0;
constexpr std::uint8_t kPresentVersion = 2;

/// Whether each element lies in what the one before it instantiates. The last may also be that itself.
bool IsInstanceChainIntact(const std::vector<QORComponentId>& path)
{
    // For a path A, B, C, B must be owned by what A instantiates, and C must be owned by what B
    // instantiates or be that reference itself. A path of one element never enters the loop and is
    // intact; an empty one is not.
    for (std::size_t i = 1; i < path.size(); ++i) {
        QORComponentId reference;
        QORComponentId owner;
        const bool followsInstance = path[i - 1].IsInstanceOf(reference) == S_OK;
        const bool hasOwner = path[i].HasPLMOwner(owner) == S_OK;
        if (i + 1 == path.size())
            return followsInstance && (owner == reference || path[i] == reference);
        // Before the last element, only a known mismatch breaks the chain. An element with no
        // owner, or one after something that is not an instance, is let through.
        if (followsInstance && hasOwner && owner != reference)
            return false;
    }
    return !path.empty();
}

// Only logs. A domain with another key is still compared and computed like the rest.
void CheckSynchronizationDomain(const QORPLMSynchronizationDomains& domain)
{
    if (!domain.key.IsEmpty() && domain.key.View() != "attr_at_last")
        QORQuv::LogError(2, "TYXSYNCDOM", "'" + domain.key.ToStdString() + "', unsupported synchronization domain");
}

// No domains at all fold to Synchronized. An Unsynchronized domain replaces only a Synchronized
// result, so it does not hide another status met before it.
QORPLMDomainStatus FoldStoredStatuses(const QORPLMSynchronizationDomainArray& domains)
{
    using enum QORPLMDomainStatus;
    QORPLMDomainStatus folded = Synchronized;
    for (const QORPLMSynchronizationDomains& domain : domains) {
        if (domain.status != Unsynchronized)
            folded = domain.status < Unsynchronized ? domain.status : Unknown;
        else if (folded == Synchronized)
            folded = Unsynchronized;
    }
    return folded;
}

// The caller passes the session pair or the remote pair of values. A status that is neither, such
// as Unreadable, gives Undefined.
Synchro StatusOfDomains(QORPLMDomainStatus status, Synchro synchronized, Synchro unsynchronized)
{
    return status == QORPLMDomainStatus::Synchronized     ? synchronized
           : status == QORPLMDomainStatus::Unsynchronized ? unsynchronized
                                                          : Synchro::Undefined;
}

}  // namespace

// Comparing and taking stamps both use this list, so the position of a stamp stands for the same
// path element in both. Changing the order or the choice of elements here would make stored stamps
// compare against the wrong ones.
std::vector<QORComponentId> QORTyxRelationInterface::GetStampedElements() const
{
    const QORComponentId pointed = GetDynamicPointedComponentResolvedInSession();
    std::vector<QORComponentId> elements;
    elements.reserve(pointed.GetElementaryPathDepth());
    auto collect = varnholt::MakeComponentVisitor([&elements](const QORComponentId& element) {
        elements.push_back(element);
        return true;
    });
    // Either fails only for the null id, which has no elements.
    if (QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::PLMCoreOOD_InVRIM))
        static_cast<void>(pointed.VisitElementaryPathOrOOD(collect));
    else
        static_cast<void>(pointed.VisitElementaryPath(collect));
    return elements;
}

// The tests go from the pointing side to the pointed one, and the first that applies decides. A
// pointing component in the remote space therefore gives BrokenRemote even if the relation's own
// state is not Valid.
Status QORTyxRelationInterface::GetRelationSessionStatus() const
{
    if (GetPointingComponent().IsSpaceCategoryMatching(QORPLMSpaceCategory::Remote) == S_OK)
        return Status::BrokenRemote;
    if (m_state != Valid)
        return Status::BrokenSession;

    const QORComponentId pointed = GetDynamicPointedComponentResolvedInSession();
    const Code code = Properties().GetOccurrenceCode();
    const bool wasBroken = code == Code::Broken || code == Code::Substituted || code == Code::Inconsistent;
    // The repository's verdict of a broken path is overruled only when logical links are being
    // resolved and the pointed component is loaded. Then the session is examined below as usual.
    if (wasBroken && (!IsLogicalLinksResolutionActivated() || !pointed.IsLoaded()))
        return Status::BrokenRemote;

    switch (pointed.GetCIDPartialStatus()) {
    case QORCIDPartialStatus::NotOpened:
        return Status::NotOpened;
    case QORCIDPartialStatus::BrokenRemote:
        return Status::BrokenRemote;
    case QORCIDPartialStatus::Deleted:
    case QORCIDPartialStatus::Lost:
        // A clip cell still counts as reachable although its id is deleted or lost.
        return pointed.IsClipCell() ? Status::Solver : Status::BrokenSession;
    default:
        return IsInstanceChainIntact(pointed.GetElementaryPath()) ? Status::Solver : Status::BrokenRemote;
    }
}

// Chooses the source of the synchronisation status. A component outside the session space, or one
// that is not opened, is judged by the stored information. One in session is compared directly if
// it can be reached; if it is broken, the status stays Undefined and the result is S_OK.
HRESULT QORTyxRelationInterface::GetRelationStatus(Status& status, Synchro& synchro) const
{
    synchro = Synchro::Undefined;
    status = GetRelationSessionStatus();
    if (GetPointedComponentOnBuild().IsSpaceCategoryMatching(QORPLMSpaceCategory::Session) != S_OK
        || status == Status::NotOpened)
        return GetRemoteSynchroStatus(synchro);
    return status == Status::Solver ? GetSynchroStatus(synchro) : S_OK;
}

// S_FALSE means that the relation is not subject to synchronisation, and `synchro` is then Neutral
// or NotApplicable. Callers that test only for failure must look at `synchro` as well.
HRESULT QORTyxRelationInterface::GetSynchroStatus(Synchro& synchro) const
{
    if (IsPermanentlyUnsynchronized(synchro))
        return S_FALSE;
    // Domains take precedence. Stamps are compared only for a relation that has none.
    if (!HasDomains())
        return Properties().CompareStamps(GetStampedElements(), m_metaData.GetSynchroSensitivity(), synchro);
    synchro = StatusOfDomains(ComputeDomainStatus(), Synchro::SynchronizedSession, Synchro::UnsynchronizedSession);
    return S_OK;
}

// The counterpart of GetSynchroStatus that reads no component: it uses the domain statuses as
// stored or, without domains, the occurrence code. Each code other than Synchronized gives
// UnsynchronizedRemote.
HRESULT QORTyxRelationInterface::GetRemoteSynchroStatus(Synchro& synchro) const
{
    if (IsPermanentlyUnsynchronized(synchro))
        return S_FALSE;
    if (HasDomains())
        synchro =
            StatusOfDomains(FoldStoredStatuses(m_domains), Synchro::SynchronizedRemote, Synchro::UnsynchronizedRemote);
    else
        synchro = Properties().GetOccurrenceCode() == Code::Synchronized ? Synchro::SynchronizedRemote
                                                                         : Synchro::UnsynchronizedRemote;
    return S_OK;
}

QORTyxOccurrenceStatus QORTyxRelationInterface::GetOccurrenceStatus() const
{
    using enum QORTyxOccurrenceStatus;
    // Indexed by the stored code, whose order differs from that of the public enumeration. Stored
    // code 4 gives Synchronized, which is 1 in QORTyxOccurrenceStatus. A new stored code needs its
    // entry at the matching position.
    constexpr QORTyxOccurrenceStatus kByCode[] = {Unknown,      Broken,       Substituted,
                                                  Inconsistent, Synchronized, Unsynchronized};
    const auto code = static_cast<std::size_t>(Properties().GetOccurrenceCode());
    QOR_ASSERT_TEXT(code < std::size(kByCode), "0");
    return kByCode[code];
}

HRESULT QORTyxRelationInterface::GetOccurrenceStatusCode(std::uint32_t& code) const
{
    code = static_cast<std::uint32_t>(GetOccurrenceStatus());
    return S_OK;
}

// Returns true with the reason in `synchro`. When it returns false, `synchro` is untouched and the
// caller must compute it. The declaration in the metadata is tested first, so it wins over a
// neutral relation.
bool QORTyxRelationInterface::IsPermanentlyUnsynchronized(Synchro& synchro) const
{
    if (m_metaData.IsDeclaredAsPermanentlyUnsynch())
        synchro = Synchro::NotApplicable;
    else if (IsNeutral())
        synchro = Synchro::Neutral;
    else
        return false;
    return true;
}

// A relation that is not shareable needs no agreement from its links. A shareable one may move on
// only when none of its valid links is out of date, because the links share its stamps.
bool QORTyxRelationInterface::IsSynchronizable() const
{
    Synchro synchro = Synchro::Undefined;
    if (IsPermanentlyUnsynchronized(synchro) || m_state != Valid)
        return false;
    if (!m_shareable)
        return true;

    const auto isOutOfDate = [](const QORTyxLinkInterface* link) {
        auto state = QORTyxLink::SynchroState::Undetermined;
        // Links that are not valid have no say. A valid link that fails to answer counts as out of
        // date, whereas one that answers Undetermined does not.
        return link->GetLifeCycleState() == QORTyxLink::LifeCycleState::Valid
               && (FAILED(link->IsSynchronized(state)) || state == QORTyxLink::SynchroState::NotSynchronized);
    };
    // The size is tested because none_of is true for an empty list, and a shareable relation
    // without links must not synchronize.
    return m_links.Size() > 0 && std::ranges::none_of(m_links.ToVector<QORTyxLinkInterface>(), isOutOfDate);
}

bool QORTyxRelationInterface::IsSynchroEnabled() const
{
    // If there is an input relation, its flag decides and this relation's own flag is not read.
    return (GetInputRelation() ? GetInputRelation() : this)->Properties().synchroEnabled;
}

// An input relation is judged by its contextual role if it has one, otherwise by its ordinary role
// like other relations. A context relation can never be disabled.
bool QORTyxRelationInterface::IsSynchroDisablingAllowed() const
{
    if (GetContextualType() == Input && Properties().HasContextualRole())
        return Properties().GetContextualRole() == kImportRole;
    return GetContextualType() != Context && GetRole() == kImportRole;
}

// E_FAIL means that the role does not allow the change, in either direction, and S_FALSE that the
// flag already has the wanted value.
HRESULT QORTyxRelationInterface::SetSynchroEnabled(bool enabled)
{
    if (!IsSynchroDisablingAllowed())
        return E_FAIL;
    if (enabled == IsSynchroEnabled())
        return S_FALSE;
    if (!m_table)
        return S_OK;

    const QORComponentId pointing = GetPointingComponent();
    QORTyxMementoId id;
    // The factory copies the flag when it is constructed, so recording has to come before the
    // assignment below. If recording fails, the flag keeps its value and nobody is notified.
    QOR_RETURN_IF_FAILED(QORTyxComponentRecorder(pointing).RecordMemento(
        QORTyxRelationSynchroActivationStatusMementoFactory(pointing, m_properties), id));
    Properties().synchroEnabled = enabled;
    NotifyRelationTable(QORIxoRelationEvent::Synchronized);
    return S_OK;
}

// Returns E_INVALIDARG if synchronisation is disabled, S_FALSE if there is nothing to bring up to
// date, and E_FAIL if the links forbid it. `force` overrules only the links, not the flag or the
// status.
HRESULT QORTyxRelationInterface::SynchronizeEx(bool notify, bool force)
{
    if (!IsSynchroEnabled())
        return E_INVALIDARG;
    QOR_ASSERT(Valid == GetLifeCycleState());
    QOR_RETURN_IF_FAILED(SynchronizeBuildSpec(false));

    Synchro synchro = Synchro::Undefined;
    QOR_RETURN_IF_FAILED(GetSynchroStatus(synchro));
    // This also stops neutral and permanently unsynchronized relations, for which GetSynchroStatus
    // returns S_FALSE and so passes the failure test above.
    if (synchro != Synchro::UnsynchronizedSession)
        return S_FALSE;
    return force || IsSynchronizable() ? TakePresentState(notify) : E_FAIL;
}

HRESULT QORTyxRelationInterface::TakePresentState(bool notify)
{
    // Everything is read before anything is changed, so that a failure leaves nothing that undo does not know of.
    QORPLMSynchronizationDomainArray domains = m_domains;
    // The call is made for what it writes into the copied domains; the flat list in `values` is
    // not used. Working on the copy keeps m_domains intact if an attribute cannot be read.
    if (QORQuvAny values; HasDomains())
        QOR_RETURN_IF_FAILED(ComputeDomainValues(domains, values));
    std::vector<QORQuvAny> stamps;
    for (const QORComponentId& element : GetStampedElements()) {
        if (FAILED(QORIxoRestrictedServices::GetMasterStamp(element, stamps.emplace_back())))
            return E_FAIL;
    }

    std::vector<QORQuvAny> previousStamps;
    // From here on the relation is changed. `previousStamps` receives the replaced stamps, which
    // the undo operation below needs.
    static_cast<void>(SwapSynchroStamps(stamps, previousStamps));  // always S_OK
    SwapDomains(domains);
    // Without a table the new state is in force, but there is no undo operation and no
    // notification.
    if (!m_table)
        return S_OK;

    // A mode that keeps no memento refuses to record, and the recorder reports a refusal of its own.
    static_cast<void>(QORixoUndoRedoComponentRelationsSTS::CreateReversibleOperation(*this, std::move(previousStamps))
                          ->RecordMemento());
    if (HasDomains())
        static_cast<void>(QORMakeRef<QORixoUndoRedoComponentPLMAttributes>(*this, std::move(domains))->RecordMemento());
    NotifyRelationTable(notify ? QORIxoRelationEvent::Synchronized : QORIxoRelationEvent::SynchronizedSilently);
    return S_OK;
}

HRESULT QORTyxRelationInterface::OnSynchronizedLinkRegistered(const QORTyxLinkInterface& link)
{
    // While the lock is set, registering a link must not move the stamps.
    if (m_registrationLock)
        return S_OK;
    const HRESULT result = SynchronizeEx(false, Properties().IsForcedAtRegistration(*this, link));
    // Only the failure to apply a domain reaches the caller. A disabled relation or one held back
    // by its links gives E_INVALIDARG or E_FAIL above, and the link is registered all the same.
    return result == HR_RELATION_DomainNotApplicable ? result : S_OK;
}

// A shareable relation serves other links too, so it is marked rather than moved to the present
// state for the sake of one link. A relation that is not shareable tries to synchronize, unless
// the setting turns that off.
void QORTyxRelationInterface::OnUnsynchronizedLinkRegistered(const QORTyxLinkInterface& link)
{
    if (m_shareable) {
        if (Properties().MarkUnsynchronizedAtRegistration(*this, link))
            NotifyRelationTable(QORIxoRelationEvent::StampsChanged);
    } else if (!QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::Fix_PDM_Offer_Initial_Status)) {
        static_cast<void>(Synchronize(false));  // a relation that cannot synchronize keeps its status
    }
}

// Only a path of one element has a single stamp to give. For other depths the value is unset.
// Stamps are counted from 1 here.
QORQuvAny QORTyxRelationInterface::GetSynchroStamp() const
{
    return Properties().GetDepth() == 1 ? Properties().GetSynchroStamp(1) : QORQuvAny();
}

HRESULT QORTyxRelationInterface::SwapSynchroStamps(const std::vector<QORQuvAny>& stamps,
                                                   std::vector<QORQuvAny>& previous)
{
    CommitStamps();  // or the stamps that a new link has put in force would hide these
    std::vector<QORQuvAny> replaced = Properties().GetSynchroStamps();
    Properties().SetSynchroStamps(stamps);
    // Written last, so that a caller may pass one vector as both arguments: its new stamps are
    // stored before the old ones overwrite them.
    previous = std::move(replaced);
    return S_OK;
}

// `version` must hold a single octet, 0 or 2, and comes back as 2 once accepted. S_FALSE means
// that there is no pointed object component, and `stamp` is then left as it was.
HRESULT QORTyxRelationInterface::GetPointedMasterStamp(QORQuvAny& version, QORQuvAny& stamp) const
{
    QOR_ASSERT_TEXT(version.GetOctet() && version.Size() == 1,
                    "(ioVersion.Kind() == quv_octet) && (ioVersion.Size() == 1)");
    if (version.GetOctet() != kLatestVersion && version.GetOctet() != kPresentVersion)
        return E_INVALIDARG;
    version = QORQuvAny::FromOctet(kPresentVersion);

    QORComponentId component;
    return GetPointedObjectComponent(component) == S_OK ? QORIxoRestrictedServices::GetMasterStamp(component, stamp)
                                                        : S_FALSE;
}

HRESULT QORTyxRelationInterface::CompareSynchroStamps(Synchro& synchro) const
{
    synchro = Synchro::Undefined;
    QORQuvAny version = QORQuvAny::FromOctet(kLatestVersion);
    QORQuvAny stamp;
    // S_FALSE, for no component, is turned into E_UNEXPECTED, since without a stamp there is
    // nothing to compare.
    if (const HRESULT result = GetPointedMasterStamp(version, stamp); result != S_OK)
        return FAILED(result) ? result : E_UNEXPECTED;
    // Only the last stamp, that of the end of the path, is compared. The relation must hold at
    // least one stamp.
    synchro =
        Properties().GetSynchroStamps().back() == stamp ? Synchro::SynchronizedSession : Synchro::UnsynchronizedSession;
    return S_OK;
}

HRESULT QORTyxRelationInterface::ComputeSnapshotStamp(QORQuvAny& version, QORQuvAny& stamp, QORLinkSolver* source,
                                                      QORTyxVOLegacy legacy) const
{
    // A snapshot needs the pointed component in session, so each status other than Solver is
    // refused.
    if (GetRelationSessionStatus() != Status::Solver)
        return E_FAIL;
    return Properties().ComputeSnapshotStamp(version, stamp, m_metaData.GetSynchroSensitivity(),
                                             GetDynamicPointedComponentResolvedInSession(), GetInputPointedComponent(),
                                             source, legacy);
}

// Adds one domain that has a separate data entry for each attribute. With three attributes of
// which the second cannot be read, the domain gets three entries and stays Unreadable, because
// reading the third does not reset the status.
void QORTyxRelationInterface::AddDomain(const QORTyxSynchroAttributes& attributes)
{
    const QORComponentId last = GetPointedComponentOnBuild().GetLastPathElement();
    QOR_ASSERT_TEXT(last, "!lastCId.IsNull()");

    QORPLMSynchronizationDomains domain{.status = QORPLMDomainStatus::Synchronized};
    for (const auto& [name, type] : attributes) {
        QORQuvAny value = QORQuvAny::FromOctet(0);
        // The path ends at the component that owns the link table. Its attributes are not read:
        // the value stays a zero octet and the domain starts as Unsynchronized.
        if (last == m_linkTable.ComponentId())
            domain.status = QORPLMDomainStatus::Unsynchronized;
        else if (FAILED(QORPLMAttributeAccess::GetAttributeValue(last, type, name, value)))
            domain.status = QORPLMDomainStatus::Unreadable;
        domain.datas.push_back({type, {{name, value}}});
    }
    m_domains.push_back(std::move(domain));
}

// Appends to what `attributes` already holds. The result tells whether the relation has domains.
HRESULT QORTyxRelationInterface::GetDomainAttributes(QORTyxSynchroAttributes& attributes) const
{
    for (const QORPLMSynchronizationDomains& domain : m_domains) {
        for (const QORPLMSynchronizationDomainDatas& data : domain.datas) {
            for (const auto& [name, value] : data.values)
                attributes.Append({name, data.type});
        }
    }
    return YesOrNo(HasDomains());
}

QORPLMDomainStatus QORTyxRelationInterface::ComputeDomainStatus() const
{
    const QORComponentId last = GetDynamicPointedComponentResolvedInSession().GetLastPathElement();
    // The loops go on after the first difference, so that the key of each domain is still checked
    // and logged.
    bool unchanged = true;
    for (const QORPLMSynchronizationDomains& domain : m_domains) {
        CheckSynchronizationDomain(domain);
        for (const QORPLMSynchronizationDomainDatas& data : domain.datas) {
            unchanged = unchanged && data.CheckMetaData(last.GetPLMType());
            for (const auto& [name, stored] : data.values) {
                QORQuvAny present;
                // Unset for none, which differs from the stored value.
                static_cast<void>(QORPLMAttributeAccess::GetAttributeValue(last, data.type, name, present));
                unchanged = unchanged && present == stored;
            }
        }
    }
    return unchanged ? QORPLMDomainStatus::Synchronized : QORPLMDomainStatus::Unsynchronized;
}

// Fills `domains` in place and lists the same values in `values`, in order of domain, data and
// name. A failure can leave earlier entries already overwritten, so callers pass a copy and drop
// it on failure.
HRESULT QORTyxRelationInterface::ComputeDomainValues(QORPLMSynchronizationDomainArray& domains, QORQuvAny& values) const
{
    QOR_ASSERT_TEXT(!domains.empty(), "nDomains");
    values.Unset();
    const QORComponentId last = GetDynamicPointedComponentResolvedInSession().GetLastPathElement();
    for (QORPLMSynchronizationDomains& domain : domains) {
        CheckSynchronizationDomain(domain);
        for (QORPLMSynchronizationDomainDatas& data : domain.datas) {
            if (!data.CheckMetaData(last.GetPLMType()))
                return HR_RELATION_DomainNotApplicable;
            for (auto& [name, value] : data.values) {
                if (FAILED(QORPLMAttributeAccess::GetAttributeValue(last, data.type, name, value)))
                    return HR_RELATION_DomainNotApplicable;
                values.Append(value);
            }
        }
        // Reached only when each attribute of the domain has been read.
        domain.status = QORPLMDomainStatus::Synchronized;
    }
    return S_OK;
}

HRESULT QORTyxRelationInterface::ComputeDomainValues(QORQuvAny& version, QORQuvAny& values) const
{
    if (version.GetOctet() == kLatestVersion)
        version = QORQuvAny::FromOctet(kPresentVersion);
    // A copy, because a query must not replace the stored values. Only the list of values is kept.
    QORPLMSynchronizationDomainArray domains = m_domains;
    return ComputeDomainValues(domains, values);
}
