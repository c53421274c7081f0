/*
 * Keeps one stamp for each element of a pointed path and compares them with the elements' present
 * master stamps to tell whether a relation is up to date. The stamps can lie in two layers:
 * `MarkUnsynchronizedAtRegistration` may put out-of-date ones over `m_stamps`, and
 * `IsForcedAtRegistration` tests the covered ones when the same link has become synchronised.
 * Reading goes through `GetSynchroStamps`, which prefers the upper layer, and
 * `CommitLastUnsynchronized` folds that layer into `m_stamps`.
 */
#include "varnholt/relations/model/QORTyxRelationProperties.h"

#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/naming/meta_data/QORTyxRelationMetaData.h"
#include "varnholt/platform/components/QORPLMAttributeAccess.h"
#include "varnholt/relations/RelationReports.h"
#include "varnholt/relations/model/QORTyxRelationInterface.h"

#include <algorithm>

using varnholt::Decimal;
using Synchro = QORTyxRelationSynchroStatus;

namespace {

std::vector<QORQuvAny> UnsynchronizedStamps(std::size_t depth)
{
    QORQuvAny version;
    QORQuvAny stamp;
    QORTyxLinkToolbox::GetUnsynchronizedSynchroStamp(version, stamp);
    return std::vector<QORQuvAny>(depth, stamp);
}

/// Stored statuses and occurrence codes number the same things apart. The table is its own inverse.
std::uint32_t Renumber(std::uint32_t number)
{
    // Entries 2 and 4 trade places, and so do 3 and 5: stored status 2 becomes code 4, and code 4
    // becomes 2 again. A change must keep such pairs, since both conversions read this one table.
    constexpr std::uint32_t kOther[] = {0, 1, 4, 5, 2, 3, 6, 7};
    return number < std::size(kOther) ? kOther[number] : 0;
}

[[nodiscard]] HRESULT Compare(const std::vector<QORQuvAny>& stamps, const std::vector<QORComponentId>& elements,
                              QORTyxRelationProperties::Sensitivity sensitivity, Synchro& status)
{
    QOR_ASSERT_TEXT(elements.size() <= stamps.size(), "_rank <= depth");
    status = Synchro::SynchronizedSession;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        QORQuvAny present;
        // The stamp is read even for an element that the sensitivity leaves out, so one that is
        // not loaded still makes the status `Undefined`. The walk ends at the first difference,
        // though: if element 1 differs, element 2 is not read.
        if (const HRESULT read = QORIxoRestrictedServices::GetMasterStamp(elements[i], present); FAILED(read)) {
            status = Synchro::Undefined;
            return read == E_PENDING ? S_FALSE : read;  // an element that is not loaded has no stamp to compare
        }
        // The last element is the one at the full depth, not the last of `elements`. With 3 stamps
        // and 2 elements neither is last, so `LastElement` compares nothing.
        if (QORTyxRelationProperties::IsCompared(sensitivity, i + 1 == stamps.size()) && stamps[i] != present) {
            status = Synchro::UnsynchronizedSession;
            break;
        }
    }
    return S_OK;
}

[[nodiscard]] HRESULT CompareFor(const QORTyxRelationInterface& relation, const std::vector<QORQuvAny>& stamps,
                                 Synchro& status)
{
    return Compare(stamps, relation.GetStampedElements(), relation.GetRelationMetaData().GetSynchroSensitivity(),
                   status);
}

bool KeepsStampsBehind()
{
    return QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::PCS_SynchroAtCreate);
}

}  // namespace

auto QORTyxRelationProperties::FromStoredStatus(QORPLMSynchroStatus status) -> OccurrenceCode
{
    return static_cast<OccurrenceCode>(Renumber(static_cast<std::uint32_t>(status)));
}

QORPLMSynchroStatus QORTyxRelationProperties::ToStoredStatus(OccurrenceCode code)
{
    return static_cast<QORPLMSynchroStatus>(Renumber(static_cast<std::uint32_t>(code)));
}

bool QORTyxRelationProperties::IsCompared(Sensitivity sensitivity, bool isLast)
{
    using enum Sensitivity;
    // Each partial sensitivity is blind to one position: `AllButLast` to the last element,
    // `LastElement` to the others. `All` is never ruled out.
    const Sensitivity unseen = isLast ? AllButLast : LastElement;
    return sensitivity != None && sensitivity != unseen;
}

QORTyxRelationProperties::QORTyxRelationProperties(int depth)
{
    QOR_ASSERT_TEXT(depth > 0, "iDepth");
    m_stamps = UnsynchronizedStamps(depth);
}

bool QORTyxRelationProperties::HasSameCardinality(const QORComponentId& pointed) const
{
    return pointed.GetElementaryPathDepth() == GetDepth();
}

void QORTyxRelationProperties::CopyFrom(const QORTyxRelationProperties& other)
{
    QOR_ASSERT_TEXT(GetDepth() == other.GetDepth(), "GetDepth() == iRefProperties.GetDepth()");
    m_stamps = other.GetSynchroStamps();
    m_occurrence = other.m_occurrence;
    // The stamps kept here are dropped, or they would go on hiding those just copied.
    m_lastUnsynchronized.reset();
}

const std::vector<QORQuvAny>& QORTyxRelationProperties::GetSynchroStamps() const
{
    return m_lastUnsynchronized ? m_lastUnsynchronized->stamps : m_stamps;
}

const QORQuvAny& QORTyxRelationProperties::GetSynchroStamp(int index) const
{
    QOR_ASSERT_TEXT(index >= 1 && index <= GetDepth(), "iIndex <= GetDepth()");
    return GetSynchroStamps()[index - 1];
}

void QORTyxRelationProperties::SetSynchroStamps(std::vector<QORQuvAny> stamps)
{
    QOR_ASSERT(stamps.size() == m_stamps.size());
    m_stamps = std::move(stamps);
}

void QORTyxRelationProperties::SetSynchroStamp(int index, const QORQuvAny& stamp)
{
    QOR_ASSERT_TEXT(index >= 1 && index <= GetDepth(), "iIndex <= GetDepth()");
    // A copy, since it may be one of those that the commit replaces.
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
    const QORQuvAny taken = stamp;
    // Without the commit the new stamp would go into the covered layer, where readers do not see
    // it. The other elements keep the stamps that were in force.
    CommitLastUnsynchronized();
    m_stamps[index - 1] = taken;
}

HRESULT QORTyxRelationProperties::SetStampFromElement(int index, const QORComponentId& element)
{
    QORQuvAny stamp;
    QOR_RETURN_IF_FAILED(QORIxoRestrictedServices::GetMasterStamp(element, stamp));
    SetSynchroStamp(index, stamp);
    return S_OK;
}

void QORTyxRelationProperties::CommitLastUnsynchronized()
{
    // What `GetSynchroStamps` returns keeps its value, but a reference taken from it while stamps
    // were kept behind is no longer valid.
    if (m_lastUnsynchronized)
        m_stamps = std::move(m_lastUnsynchronized->stamps);
    m_lastUnsynchronized.reset();
}

HRESULT QORTyxRelationProperties::CompareStamps(const std::vector<QORComponentId>& elements, Sensitivity sensitivity,
                                                Synchro& status) const
{
    return Compare(GetSynchroStamps(), elements, sensitivity, status);
}

bool QORTyxRelationProperties::IsForcedAtRegistration(const QORTyxRelationInterface& relation,
                                                      const QORTyxLinkInterface& link)
{
    Synchro before = Synchro::Undefined;
    // The kept stamps have to be compared before the commit discards them. A second call for the
    // same link therefore answers false.
    if (KeepsStampsBehind() && m_lastUnsynchronized && m_lastUnsynchronized->link == &link)
        static_cast<void>(CompareFor(relation, m_stamps, before));  // an unknown status is not forced
    CommitLastUnsynchronized();
    return before == Synchro::SynchronizedSession;
}

bool QORTyxRelationProperties::MarkUnsynchronizedAtRegistration(const QORTyxRelationInterface& relation,
                                                                const QORTyxLinkInterface& link)
{
    QOR_ASSERT_TEXT(relation.GetLifeCycleState() == QORTyxRelationInterface::Valid,
                    "QORTyxRelationInterface::Valid == iRel.GetLifeCycleState()");
    Synchro status = Synchro::Undefined;
    if (relation.IsPermanentlyUnsynchronized(status))
        return false;

    if (KeepsStampsBehind()) {
        if (m_lastUnsynchronized && m_lastUnsynchronized->link == &link)
            return true;
        // Another link means that no single one is the cause any more. If link 1 has put the
        // stamps out of date, link 2 commits them here, and a later `IsForcedAtRegistration` for
        // link 1 finds nothing kept for it.
        CommitLastUnsynchronized();
        if (FAILED(CompareFor(relation, m_stamps, status)) || status == Synchro::UnsynchronizedSession)
            return false;
    }

    // Only stamps known to be up to date are kept behind. With an `Undefined` status the old ones
    // are overwritten for good.
    if (status == Synchro::SynchronizedSession)
        m_lastUnsynchronized = {&link, UnsynchronizedStamps(m_stamps.size())};
    else
        m_stamps = UnsynchronizedStamps(m_stamps.size());
    return true;
}

void QORTyxRelationProperties::MergeOccurrenceCode(OccurrenceCode code)
{
    using enum OccurrenceCode;
    constexpr OccurrenceCode kWorstFirst[] = {Broken, Substituted, Inconsistent, Unsynchronized};

    const OccurrenceCode added = code == Unreachable ? Broken : code == OutOfDate ? Unsynchronized : code;
    // Searches from the worst code down. `Inconsistent` merged with `OutOfDate` looks for
    // `Inconsistent` or `Unsynchronized` and stops at the first, so the path stays inconsistent.
    const auto worst = std::ranges::find_if(
        kWorstFirst, [&](OccurrenceCode known) { return known == m_occurrence || known == added; });
    // Nothing is found when both codes are `Unknown` or `Synchronized`. The newer one then wins,
    // even `Unknown` over `Synchronized`.
    m_occurrence = worst == std::end(kWorstFirst) ? added : *worst;
}

void QORTyxRelationProperties::SetContextualRole(const QORUnicodeString& role)
{
    if (!m_contextualRole)
        m_contextualRole = role;
}

const QORUnicodeString& QORTyxRelationProperties::GetContextualRole(const QORUnicodeString& category,
                                                                    bool resolved) const
{
    // Static because the result is returned by reference and has to outlive the call.
    static const QORUnicodeString unknown = "FAIL_TO_BE_COMPUTED";

    QOR_ASSERT_TEXT(m_contextualRole, "_pContextualRole");
    if (!resolved)
        return *m_contextualRole;

    const QORTyxRelationMetaData* metaData = nullptr;
    // An unknown kind has none, checked below.
    static_cast<void>(QORTyxRelationMetaData::GetRelationMetaData(
        QORSemanticRelationMetaData("", *m_contextualRole, category), metaData));
    return metaData ? metaData->GetNLSRole() : unknown;
}

void QORTyxRelationProperties::Dump(QORListValQORUnicodeString& lines) const
{
    lines.Append("<PROPERTIES ID=\"" + Decimal(id) + "\" LinkedID=\"" + Decimal(linkedId) + "\" Depth=\""
                 + Decimal(GetDepth()) + "\" Position=\"" + Decimal(position) + "\" >");
    for (const QORQuvAny& stamp : GetSynchroStamps())
        lines.Append("   <SIMPLE STS=\"" + QORIxoBaseDumpServices::ConvertMasterStampForDump(stamp) + "\" >");
    lines.Append("</PROPERTIES>");
}
