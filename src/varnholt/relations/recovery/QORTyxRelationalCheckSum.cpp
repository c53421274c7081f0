/*
 * Reduces the relations of a component to ids, flags and target types, from the session or from
 * the stored format, and compares two such reductions. Both builds enter their items through
 * `AddItem`, which notes repeated ids. The stored build also gathers linked ids, target types and
 * the list for a deeper check, which waits for the first question about validity and runs once.
 * The comparator takes the difference of the ids each way, asks the repository for the targets'
 * identifiers and then judges the types.
 */
#include "varnholt/relations/recovery/QORTyxRelationalCheckSum.h"

#include "varnholt/naming/meta_data/QORTyxRelationMetaData.h"
#include "varnholt/platform/components/QORProxySpace.h"
#include "varnholt/platform/identifiers/QORPLMID_STREAM.h"
#include "varnholt/platform/identifiers/QORPLMIdentificationAccessToolbox.h"
#include "varnholt/platform/identifiers/QORPLMInfra.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/relations/RelationReports.h"
#include "varnholt/relations/formats/QORTyxRelationalFormat.h"
#include "varnholt/relations/model/QORTyxRelationInterface.h"
#include "varnholt/relations/model/QORTyxRelationIterator.h"
#include "varnholt/relations/recovery/QORTyxRelationalCheckAndRecovery.h"

#include <algorithm>

using namespace varnholt;

namespace {

constexpr const char* kRule = "-------------------------------------------------";

/// A test repository takes over whatever its components point at.
class CheckSumCompatibilityActor final : public QORPLMIDCompatibilityActor {
public:
    explicit CheckSumCompatibilityActor(const QORPLMID& owner)
        : m_repository(owner.GetLastElement().GetRepositoryName())
    {
        QOR_ASSERT_TEXT(!m_repository.IsNull(), "!!OwnerRepositoryName");
    }

    // Replaces the repository only when the owner's is TST; otherwise the target keeps its own. A
    // null type fails, whatever the repository.
    [[nodiscard]] HRESULT Adapt(QORUnicodeString& repository, QORPLMTypeH& type, const QORPLMID_Any&) override
    {
        if (m_repository == "TST")
            repository = m_repository;
        return type.IsNull() ? E_FAIL : S_OK;
    }

private:
    QORUnicodeString m_repository;
};

void DumpIds(const char* title, const std::vector<std::uint32_t>& ids, std::vector<QORUnicodeString>& lines)
{
    if (!ids.empty())
        lines.push_back(title);
    for (const std::uint32_t id : ids)
        lines.push_back("   IDRel=" + Decimal(id));
}

void DumpCheckSum(const char* title, const QORTyxRelationalCheckSum& checkSum, std::vector<QORUnicodeString>& lines)
{
    std::vector<QORUnicodeString> own;
    checkSum.PushUnicodeDump(own);
    lines.push_back(title);
    for (const QORUnicodeString& line : own)
        lines.push_back("   " + line);
}

}  // namespace

HRESULT QORTyxRelationalCheckSum::BuildFromComponent(const QORComponentId& component)
{
    if (m_progress != Progress::NotBuilt)
        return E_UNEXPECTED;
    // Goes straight to `Checked`: there is no stored list and no linked id to examine, so only a
    // repeated id can make this checksum invalid.
    m_progress = Progress::Checked;
    m_owner = component.GetPLMID();
    QOR_ASSERT_TEXT(!component || m_owner, "!!_PLMID");
    for (const QORTyxRelationInterface* relation : QORTyxRelationAccess::GetRelations(component))
        AddItem(relation->GetRelationId(), relation->GetRelationMetaData());
    return S_OK;
}

HRESULT QORTyxRelationalCheckSum::BuildFromFormat(const QORPLMID& owner, QORTyxRelationalImportFormat& format)
{
    if (m_progress != Progress::NotBuilt)
        return E_UNEXPECTED;
    QOR_ASSERT_TEXT(owner, "!!iPLMID");  // the caller's contract
    // Set before any step that can fail, so a build that stopped halfway cannot be repeated on the
    // same object.
    m_progress = Progress::Built;
    m_owner = owner;

    CheckSumCompatibilityActor actor(owner);
    // The actor is a local, so the former one must be back on each way out, a failed `Init`
    // included. The guard is declared after the actor and thus runs before the actor is destroyed;
    // its capture reads the former actor before the next call replaces it.
    const ScopeExit restoreActor(
        [&, former = format.GetCompatibilityActor()] { format.SetCompatibilityActor(former); });
    format.SetCompatibilityActor(&actor);
    QOR_RETURN_IF_FAILED(format.Init(owner.GetType().GetName()));

    m_stored = format.GetSRList();
    for (const QORPLMSemanticRelation* SR : m_stored ? *m_stored : QORListPtrQORPLMSemanticRelation()) {
        QOR_ASSERT(SR);
        QOR_RETURN_IF_FAILED(RegisterSingleSemanticRelation(SR->GetTargetID(), SR->GetSRData()));
        // A contextual relation has a second target with data of its own. It gives two items, and
        // both ids must be unique.
        if (SR->IsContextual())
            QOR_RETURN_IF_FAILED(RegisterSingleSemanticRelation(SR->GetCtxTargetID(), SR->GetCtxSRData()));
    }
    return S_OK;
}

void QORTyxRelationalCheckSum::AddItem(std::uint32_t id, const QORTyxRelationMetaData& metaData)
{
    // Ids 4, 7, 4 give three items, the last one marked as a duplicate, while `m_ids` holds 4 and
    // 7. Once false, `m_valid` stays false.
    const bool isDuplicate = !m_ids.insert(id).second;
    m_items.push_back({id, isDuplicate, &metaData});
    m_valid = m_valid && !isDuplicate;
}

HRESULT QORTyxRelationalCheckSum::RegisterSingleSemanticRelation(const QORPLMID& target,
                                                                 const QORPLMSemanticRelationData& data)
{
    // Only gathered here, because the relation that a linked id names may come later in the list.
    if (data.GetLinkedIDRel() != 0)
        m_linkedIds.push_back(data.GetLinkedIDRel());

    std::uint32_t id = 0;
    QORSemanticRelationMetaData semantics;
    const QORTyxRelationMetaData* metaData = nullptr;
    // An unknown kind has none, checked below.
    if (SUCCEEDED(data.GetSemanticsN(id, semantics)))
        static_cast<void>(QORTyxRelationMetaData::GetRelationMetaData(semantics, metaData));
    // Nothing is entered for such a relation and the build stops at it, so the items may cover
    // just a part of the stored list.
    if (!metaData || id == 0) {
        m_valid = false;
        m_metaDataCorrupted = true;
        return E_INVALIDARG;
    }

    AddItem(id, *metaData);
    std::vector<QORPLMID_Simple> path;
    const HRESULT result = target.GetElementaryPath2(path);
    // Each element of the path counts, not the final target alone. The set gathers the different
    // types stored under one physical id.
    for (const QORPLMID_Simple& element : path)
        m_types[element.GetPhysicalId()].insert(element.GetType());
    return result;
}

void QORTyxRelationalCheckSum::CheckSemanticRelations()
{
    using Toolbox = QORPLMIdentificationAccessToolbox;
    QOR_ASSERT_TEXT(m_progress != Progress::NotBuilt, "_ComputationDone>0");
    // The exchange marks the check as done before it runs, so later calls return here and do not
    // read `m_stored` again.
    if (std::exchange(m_progress, Progress::Checked) == Progress::Checked)
        return;

    // All ids are in by now. With ids 3 and 5, a link to 5 passes and a link to 9 makes the
    // checksum invalid.
    m_valid = m_valid && std::ranges::all_of(m_linkedIds, [&](std::uint32_t id) { return m_ids.contains(id); });
    if (m_valid && m_stored && Toolbox::IsActivated(Toolbox::RelationalCheckAndRecovery)) {
        QORTyxRelationalCheckAndRecovery check(m_owner, *m_stored);
        static_cast<void>(check.RecoverSRs(false));  // always S_OK; the check answers by IsValid
        m_valid = check.IsValid();
    }
}

bool QORTyxRelationalCheckSum::IsValid()
{
    CheckSemanticRelations();
    return m_valid;
}

bool QORTyxRelationalCheckSum::AreMetadatasCorrupted()
{
    CheckSemanticRelations();
    return m_metaDataCorrupted;
}

HRESULT QORTyxRelationalCheckSum::GetPhysicalToCheck(std::vector<QORPLMID_Any>& identities) const
{
    for (const auto& [physical, types] : m_types)
        identities.push_back(physical);
    return S_OK;
}

HRESULT QORTyxRelationalCheckSum::ValidatePhysicalIdAndType(const Identifiers& identifiers)
{
    for (const auto& [physical, identifier] : identifiers) {
        // An empty identifier, or one that no relation points at, is passed over. Two types stored
        // for one physical id are a mismatch even when one of them is the repository's.
        const std::set<QORPLMTypeH>* const types = m_types.Locate(physical);
        if (identifier && types && *types != std::set{identifier.GetType()})
            m_physicalMismatch = true;
    }
    return S_OK;
}

void QORTyxRelationalCheckSum::PushUnicodeDump(std::vector<QORUnicodeString>& lines) const
{
    lines.insert(lines.end(), {"Dump of QORTyxRelationalCheckSum : ", kRule});
    if (!m_valid)
        lines.push_back("*** WARNING *** : INVALID CHECK SUM !!!!");
    if (m_metaDataCorrupted)
        lines.push_back("*** WARNING *** : METADATAS INVALID !!!!");

    lines.push_back(m_items.empty() ? " NO RELATIONS !" : " NUMBER OF RELATIONS=" + Decimal(std::ssize(m_items)));
    for (const QORTyxRelationalCheckSumItem& item : m_items) {
        lines.push_back("IDRel=" + Decimal(item.id) + " Role=" + item.metaData->GetRole() + " Category="
                        + item.metaData->GetCategory() + (item.isDuplicate ? " Error=Duplicated Entry" : ""));
    }
    lines.push_back(kRule);
}

std::vector<std::uint32_t> QORTyxRelationalCheckSumComparator::IdsOnlyIn(const QORTyxRelationalCheckSum& one,
                                                                         const QORTyxRelationalCheckSum& other)
{
    std::vector<std::uint32_t> ids;
    for (const QORTyxRelationalCheckSumItem& item : one.m_items) {
        // A duplicate is listed even when the other side has its id. Against ids 1 and 2, a side
        // with 1, 2, 2 gives 2, so a checksum with a repeated id does not equal even itself.
        if (item.isDuplicate || !other.m_ids.contains(item.id))
            ids.push_back(item.id);
    }
    return ids;
}

void QORTyxRelationalCheckSumComparator::QuerySolutions()
{
    for (const QORTyxRelationalCheckSum* checkSum : {&m_compared, &m_base}) {
        // Naming the key creates it with an empty identifier. Each target of both sides thus has
        // an entry, which the `at` call in `AreTypesRight` relies on even when no query can be
        // made.
        for (const auto& [physical, types] : checkSum->m_types)
            m_solutions[physical];
    }

    // Without a repository nothing is known of them.
    const auto query = reinterpret_cast<QORAdpQueryPLMIDByPhysicalIdFunction>(
        QORPLMInfraGetFunctionAddress(QORPLMInfraLibrary::Identification, "QORAdpQueryPLMIDByPhysicalId"));
    if (query)
        query(m_solutions);
}

bool QORTyxRelationalCheckSumComparator::AreTypesRight() const
{
    // A compared checksum built from a session component has no types; the stored types of the
    // base are judged in its place.
    const bool onlyKnown = m_compared.m_types.IsEmpty();
    for (const auto& [physical, types] : (onlyKnown ? m_base : m_compared).m_types) {
        const QORPLMID& known = m_solutions.at(physical);
        const auto isRight = [&](const QORPLMTypeH& type) {
            // A known target demands the very type that the repository gives. For an unknown one a
            // valid type is enough, and when the base is judged, any type will do.
            return known ? type == known.GetType() : onlyKnown || type.IsValid();
        };
        if (!std::ranges::all_of(types, isRight))
            return false;
    }
    return true;
}

bool QORTyxRelationalCheckSumComparator::IsSame()
{
    if (!m_same) {
        m_extra = IdsOnlyIn(m_compared, m_base);
        m_missing = IdsOnlyIn(m_base, m_compared);
        // Runs even when the ids differ, because `GetSolutions` offers the outcome, and before
        // `AreTypesRight`, which looks the targets up.
        QuerySolutions();
        m_same = m_extra.empty() && m_missing.empty() && AreTypesRight();
    }
    return *m_same;
}

void QORTyxRelationalCheckSumComparator::PushUnicodeDump(std::vector<QORUnicodeString>& lines) const
{
    lines.push_back("Dump of QORTyxRelationalCheckSumComparator : ");
    DumpIds("Missing Entries : ", m_missing, lines);
    if (m_missing.empty() && m_extra.empty())
        lines.push_back("Checksum are the same.");
    DumpIds("Extra Entries : ", m_extra, lines);
    DumpCheckSum("Base Checksum : ", m_base, lines);
    DumpCheckSum("Compared Checksum : ", m_compared, lines);
}
