// Whether a link is up to date with its target, and what it shares with its relation.

#include "varnholt/base/reporting/QORTyxLinkError.h"
#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/document/containers/QORIContainer.h"
#include "varnholt/links/objects/QORTyxContextualLink.h"
#include "varnholt/links/objects/QORTyxLinkImpl.h"
#include "varnholt/links/objects/QORTyxLinkSource.h"
#include "varnholt/links/objects/QORTyxLinkSynchroMemento.h"
#include "varnholt/naming/link_table/QORSymbolProperty.h"
#include "varnholt/naming/meta_data/QORTyxLinkMetaData.h"
#include "varnholt/naming/meta_data/QORTyxRelationMetaData.h"
#include "varnholt/naming/services/QORITyxLinkSynchroStamp.h"
#include "varnholt/naming/solvers/QORLinkSolver.h"
#include "varnholt/platform/components/Diagnostics.h"
#include "varnholt/platform/components/QORIxoRelationServices.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/relations/model/QORTyxRelationInterface.h"
#include "varnholt/relations/model/QORTyxRelationProperties.h"
#include "varnholt/relations/rules/QORTyxRelationRuleManager.h"
#include "varnholt/relations/tables/QORTyxComponentLinkTable.h"
#include "varnholt/undo/recording/QORTyxSessionRecorder.h"

namespace {

using SynchroState = QORTyxLink::SynchroState;

// A request rather than a real version: passed to ComputeSynchroStamp, it asks for the latest one
// and has to come back replaced by the version that was used.
QORQuvAny LatestVersion()
{
    return QORQuvAny::FromOctet(QORITyxLinkSynchroStamp::SynchroStampVersion_lastest);
}

// A status outside the three cases gives E_FAIL and leaves the state untouched, so IsSynchronized
// then still shows Undetermined.
[[nodiscard]] HRESULT GetStateOfRelation(const QORTyxRelationInterface& relation, SynchroState& state)
{
    QORTyxRelationSynchroStatus status = QORTyxRelationSynchroStatus::Undefined;
    QOR_RETURN_IF_FAILED(relation.GetSynchroStatus(status));
    switch (status) {
    case QORTyxRelationSynchroStatus::SynchronizedSession:
        state = SynchroState::Synchronized;
        return S_OK;
    case QORTyxRelationSynchroStatus::UnsynchronizedSession:
        state = SynchroState::NotSynchronized;
        return S_OK;
    case QORTyxRelationSynchroStatus::Neutral:
        state = SynchroState::NotToBeSynchronized;
        return S_OK;
    default:
        return E_FAIL;
    }
}

}  // namespace

// Any one of the three conditions is enough: domains on a relation that is not shareable, the type
// rule of the component, or the stamp of a restored link. The link's own stamp is then not
// compared at all. The rule check reads m_table, so a link with a relation must have its table as
// well.
bool QORTyxLinkImpl::IsSynchronizedThroughRelation() const
{
    if (!m_relation)
        return false;
    return (m_relation->HasDomains() && !m_relation->IsShareable())
           || QORTyxRelationRuleManager(m_table->ComponentId()).AskTypeRuleObjectB()
           || m_stamp.Get() == QORTyxSynchroStamp::OfRestoredLink();
}

// The version goes in as the one wanted and comes out as the one used. The order of the cases
// counts: domains come before the import link, which comes before the relation's snapshot, and the
// solver is asked only when there is no relation.
HRESULT QORTyxLinkImpl::ComputeSynchroStamp(QORTyxSynchroStamp& stamp) const
{
    if (m_relation && m_relation->HasDomains())
        return m_relation->ComputeDomainValues(stamp.version, stamp.value);
    if (IsImportLink())
        return m_relation ? m_relation->GetPointedMasterStamp(stamp.version, stamp.value) : E_NOTIMPL;
    // The relation is given the solver only if it has a static target; a null tells it that there
    // is none.
    if (m_relation)
        return m_relation->ComputeSnapshotStamp(stamp.version, stamp.value,
                                                HasNoStaticTarget() ? nullptr : m_solver.Get(), m_voLegacy);
    return m_solver ? m_solver->GetSynchroStamp(stamp.version, stamp.value) : E_FAIL;
}

// The state is Undetermined until a case settles it, and stays so when a failure code is returned.
HRESULT QORTyxLinkImpl::IsSynchronized(SynchroState& state) const
{
    state = SynchroState::Undetermined;
    if (IsSynchronizedThroughRelation())
        return GetStateOfRelation(*m_relation, state);

    const bool isNeutral =
        GetRelationMetaData().GetOrientation() == QORTyxPLMRelationshipSemantics::TyxSROrientation::Neutral;
    // Neutral orientation alone is not enough: the link must also have a behavior that declares
    // itself not synchronizable. Without a behavior the comparison of stamps goes on.
    if (isNeutral && m_behavior && !m_behavior->IsSynchronizable()) {
        state = SynchroState::NotToBeSynchronized;
        return S_OK;
    }
    if (IsImportLink() && !m_relation)
        return E_NOTIMPL;
    // A link that was never stamped has nothing to compare, so it counts as not synchronized
    // without asking the target.
    if (m_stamp.Get().version.IsUnset()) {
        state = SynchroState::NotSynchronized;
        return S_OK;
    }

    // The target is asked for its value in the version of the stored stamp, as values of different
    // versions cannot be compared. With a stored value of 7, an answer of 7 gives Synchronized,
    // and 8 gives NotSynchronized; E_INVALIDARG gives NotSynchronized too, while E_FAIL is
    // returned to the caller.
    QORTyxSynchroStamp current{m_stamp.Get().version, {}};
    const HRESULT result = ComputeSynchroStamp(current);
    // Taken after the target's code has run, which may have stamped the link anew.
    const QORTyxSynchroStamp& stamp = m_stamp.Get();
    if (current.version != stamp.version) {
        QORTyxLinkError::QORTyxBrokenContratMustFix(
            QORTyxLinkError::Usage,
            "QORITyxLinkSynchroStamp implement error : change ioVersion on a specific version query",
            "dummyVersion == _synchroStampVersion", *this);
    }
    if (FAILED(result) && result != E_INVALIDARG)  // E_INVALIDARG: the target no longer has that version
        return result;
    state =
        SUCCEEDED(result) && current.value == stamp.value ? SynchroState::Synchronized : SynchroState::NotSynchronized;
    return S_OK;
}

// Both flags switch something off, so 0 records the change for undo and marks the component as
// modified. It has to be called while the old stamp is still in place, as UpdateSynchroStamp does,
// because the memento is made from the link itself.
void QORTyxLinkImpl::RecordStampChange(unsigned flags)
{
    const bool marksModified = !(flags & kDoNotMarkModified);
    if (!(flags & kDoNotRecordUndo)) {
        QORRef<QORIContainer> container;
        // A source without a container has the session record it.
        static_cast<void>(RequireSource().GetPointingContainer(container.Out()));
        QORTyxMementoId id;
        // A refused record leaves the change out of the log, as when recording is off.
        static_cast<void>(QORTyxSessionRecorder(container.Get())
                              .RecordMemento(QORTyxLinkSynchroMementoFactory(
                                                 *this, marksModified ? TYX_MODIFYING | TYX_DIRTY : TYX_MODIFYING),
                                             id));
    }
    // Marking concerns the streams of the link's own component, not of its target. A link without
    // a table has no component to mark.
    if (marksModified && m_table) {
        const QORComponentId component = m_table->ComponentId();
        QOR_ASSERT_TEXT(component, "!!CID");
        const HRESULT result = QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::Unregistered56)
                                   ? QORPLMLogCollector::DispatchStreamModification(component)
                                   : component.ToModify(QORCIDModification::Streams);
        QOR_ASSERT_TEXT(SUCCEEDED(result), "SUCCEEDED(RC)");
    }
}

// Computes a new stamp, stores it, and then tells the solver and the relation. If the stamp cannot
// be computed, the method returns before anything is recorded or changed.
HRESULT QORTyxLinkImpl::UpdateSynchroStamp(unsigned flags)
{
    // A contextual link without a relation of its own follows the relation of its input link. If
    // that relation has synchronization disabled, the update is refused; without any relation it
    // goes on.
    const QORTyxLinkInterface* const input =
        !m_relation && m_contextualLink ? m_contextualLink->GetInputLink() : nullptr;
    if (const QORTyxRelationInterface* relation = input ? input->GetRelation() : m_relation;
        relation && !relation->IsSynchroEnabled())
        return E_INVALIDARG;
    QOR_ASSERT_TEXT(m_state == LifeCycleState::Valid, "Valid == GetLifeCycleState()");

    QORTyxSynchroStamp current{LatestVersion(), {}};
    QOR_RETURN_IF_FAILED(ComputeSynchroStamp(current));
    // Getting the request back unchanged means that no actual version was filled in, which breaks
    // the protocol and is reported.
    if (current.version == LatestVersion()) {
        QORTyxLinkError::QORTyxBrokenContratMustFix(
            QORTyxLinkError::Usage,
            "QORITyxLinkSynchroStamp implement error : do not respect SynchroStampVersion_lastest & "
            "SynchroStampVersion_Compatibility protocol",
            "FAILED(RC) || (returnedVersion != askedVersion)", *this);
    }

    const QORTyxSynchroStamp& stamp = m_stamp.Get();
    // Must be computed before the new stamp is set, since it compares with the stored one through
    // a reference. A relation with domains counts as changed even when the values are equal.
    const bool changes =
        stamp.version.IsUnset() || stamp.value != current.value || (m_relation && m_relation->HasDomains());
    if (QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::Ticket_UndoRedoDirty))
        RecordStampChange(flags);
    // Stored even when nothing changed in value, as the version may differ from the stored one.
    // The solver and the relation are told afterwards, so they find the new stamp in place.
    m_stamp.Set(std::move(current));

    if (changes && m_solver)
        m_solver->Synchronize();
    return changes && m_relation ? m_relation->OnSynchronizedLinkRegistered(*this) : S_OK;
}

// Completes a stamp that holds one integer and still carries the request for the latest version.
// Version (2, latest) with value (5) becomes version (2, 2) with value (5, U) when the relation's
// last stamp is a uuid U; for another type, the second version element becomes
// SynchroStampVersion_Compatibility. The completed stamp no longer fits the test, so a second call
// changes nothing.
void QORTyxLinkImpl::UpgradeSynchroStamp()
{
    constexpr std::uint8_t kStampPerElement = 2;
    constexpr std::uint8_t kUuidStamp = 2;
    const QORTyxSynchroStamp& stamp = m_stamp.Get();
    // Elements are counted from 1 here. An absent integer is read as 0, and a value of 0 does not
    // qualify.
    const bool isIncomplete = stamp.version.Size() == 2 && stamp.version.GetOctet(1) == kStampPerElement
                              && stamp.version.GetOctet(2) == QORITyxLinkSynchroStamp::SynchroStampVersion_lastest
                              && stamp.value.Size() == 1 && stamp.value.GetInteger().value_or(0) != 0;
    const QORTyxRelationProperties* const properties = m_relation ? m_relation->GetPropertiesIfAny() : nullptr;
    if (!isIncomplete || !m_solver || !m_solver->IsULR() || !properties || properties->GetSynchroStamps().empty())
        return;

    const QORQuvAny& last = properties->GetSynchroStamps().back();
    const bool isUuid = last.GetType() == QORQuvAny::Type::Uuid;
    // Works on a copy, so that the link goes from the old stamp to the complete one in a single
    // step and never holds a half-changed pair.
    QORTyxSynchroStamp upgraded = m_stamp.Get();
    // Cannot fail: the version has two elements.
    static_cast<void>(upgraded.version.SetAt(
        2, QORQuvAny::FromOctet(isUuid ? kUuidStamp : QORITyxLinkSynchroStamp::SynchroStampVersion_Compatibility)));
    upgraded.value.Append(last);
    m_stamp.Set(std::move(upgraded));
}

HRESULT QORTyxLinkImpl::GetAttributesUsedForSynchro(QORTyxSynchroAttributes& attributes) const
{
    return m_relation ? m_relation->GetDomainAttributes(attributes) : E_INVALIDARG;
}

// Compares addresses, so both sides must refer to one and the same metadata object. If the target
// side or the source is missing, there is nothing to contradict and the link counts as coherent.
bool QORTyxLinkImpl::CheckMetadataCoherence() const
{
    const QORTyxRelationMetaData* const ofTarget = m_relation ? &m_relation->GetRelationMetaData()
                                                   : m_symbol ? m_symbol->GetRelationMetaData()
                                                              : nullptr;
    return !ofTarget || !GetSource() || ofTarget == GetSource()->GetPrivateLinkMetaData().GetRelationMetaData();
}

// Takes the first that exists: the relation, the symbol, the source, then the default, so a
// reference can be returned even for a link with none of them. The coherence check only reports a
// mismatch and does not alter this order.
const QORTyxRelationMetaData& QORTyxLinkImpl::GetRelationMetaData() const
{
    if (QORTyxLinkError::CheckEnabled(true) && !CheckMetadataCoherence()) {
        QORTyxLinkError::QORTyxBrokenContratMustFix(
            QORTyxLinkError::Internal, "Inconsistent declaration for relation metadata", "CheckMetadataCoherence()",
            *this, QORTyxLinkError::Check::Development);
    }
    if (m_relation)
        return m_relation->GetRelationMetaData();
    if (m_symbol)
        return *m_symbol->GetRelationMetaData();
    if (const QORTyxLinkSource* source = GetSource())
        return *source->GetPrivateLinkMetaData().GetRelationMetaData();
    return QORTyxRelationMetaData::GetDefaultRelationMetaData();
}

// Light mode must be mandatory for the pointing component, and the relation must be neutral,
// without domains, in status Solver and free of a contextual link. True therefore also implies
// that there is a relation.
bool QORTyxLinkImpl::AreSRAttributesSupported() const
{
    if (!m_relation)
        return false;
    const QORTyxRelationRuleManager rules(m_relation->GetPointingComponent());
    if (!rules.IsLightModeMandatory())
        return false;
    QOR_ASSERT_TEXT(!rules.AreRelationsShareable(), "!RM.AreRelationsShareable()");
    QOR_ASSERT_TEXT(!m_relation->IsShareable(), "!_Relation->IsShared()");
    return m_relation->GetRelationSessionStatus() == QORTyxRelationStatus::Solver && !m_contextualLink
           && QOR_CHECK_TEXT(m_relation->IsNeutral(), "_Relation->IsNeutral()") && !m_relation->HasDomains();
}

// Reading does not ask whether attributes are supported; a link without a relation yields default
// ones.
QORTyxSRAttributes QORTyxLinkImpl::RawGetSRAttributes() const
{
    return m_relation ? m_relation->GetSRAttributes() : QORTyxSRAttributes();
}

// The support test also protects the use of m_relation below, because it is false for a link
// without a relation. A refusal is logged and leaves the attributes as they were.
HRESULT QORTyxLinkImpl::RawSetSRAttributes(const QORTyxSRAttributes& attributes)
{
    if (!AreSRAttributesSupported()) {
        QORQuv::LogError(2, "TYXSRATTRDENIED", "SRAttributes are not supported on this link");
        return E_NOTIMPL;
    }
    m_relation->SetSRAttributes(attributes);
    return S_OK;
}
