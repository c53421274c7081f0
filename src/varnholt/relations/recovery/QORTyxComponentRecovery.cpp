/*
 * Compares a component's relations with its relational stream, reads them again where needed, and
 * garbages relations left without valid links. The comparison works on two checksums, one from the
 * component and one from the stream, and the comparator's solutions then help to translate stored
 * identifiers during the reload. The reload flushes the relation table and imports the stream
 * through a compatibility actor. The link check is a separate step that needs the links to have
 * been read. Problems are reported rather than returned, except in the migration, which passes
 * failures on to its caller.
 */
#include "varnholt/relations/recovery/QORTyxComponentRecovery.h"

#include "varnholt/platform/components/QORIxoEntity.h"
#include "varnholt/platform/errors/QORError.h"
#include "varnholt/platform/identifiers/QORPLMID_STREAM.h"
#include "varnholt/platform/identifiers/QORPLMTypeDescriptor.h"
#include "varnholt/platform/system/Switches.h"
#include "varnholt/relations/RelationReports.h"
#include "varnholt/relations/formats/QORTyxRelationalStream.h"
#include "varnholt/relations/model/QORTyxRelationInterface.h"
#include "varnholt/relations/model/QORTyxRelationIterator.h"
#include "varnholt/relations/recovery/QORTyxRelationalCheckSum.h"
#include "varnholt/relations/rules/QORTyxRelationRuleManager.h"
#include "varnholt/relations/rules/QORTyxSymbolPLMChecker.h"
#include "varnholt/relations/tables/QORTyxComponentLinkTable.h"
#include "varnholt/relations/tables/QORTyxComponentRelationTable.h"

#include "varnholt/storage/virtual/QORLnkConstants.h"

#include <algorithm>
#include <iterator>

using namespace varnholt;

namespace {

// Pairs the name of a core type with the name of the type that replaces its unknown descendants.
struct NotMigratedType {
    const char* core;
    const char* name;
};

/// The type that a stored identifier takes when the repository does not know it.
constexpr NotMigratedType kNotMigratedTypes[] = {
    {PLMType_CoreReference, "NotMigratedReference"},   {PLMType_CoreRepReference, "NotMigratedRepReference"},
    {PLMType_CoreInstance, "NotMigratedInstance"},     {PLMType_CoreRepInstance, "NotMigratedRepInstance"},
    {PLMType_CoreConnection, "NotMigratedConnection"}, {PLMType_CorePort, "NotMigratedPort"},
};

/// Brings the identifiers of a stream into the owner's repository, with the types that they have there.
class QORTyxRecoveryCompatibilityActor final : public QORPLMIDCompatibilityActor {
public:
    QORTyxRecoveryCompatibilityActor(QORPLMID owner, QORTyxRelationalCheckSum::Identifiers solutions)
        : m_owner(std::move(owner))
        , m_solutions(std::move(solutions))
    {
        // Adapt writes this repository name into each identifier that it accepts, so it must
        // exist.
        QOR_ASSERT_TEXT(!m_owner.GetLastElement().GetRepositoryName().IsNull(), "!!OwnerRepositoryName");
    }

    // Tries the sources from the most exact to the least: the type of the matching identifier
    // found by the comparison, then a substitute chosen by core type, then the type as stored.
    // Only a null type is refused.
    [[nodiscard]] HRESULT Adapt(QORUnicodeString& repository, QORPLMTypeH& type, const QORPLMID_Any& physical) override
    {
        if (type.IsNull())
            return E_FAIL;
        repository = m_owner.GetLastElement().GetRepositoryName();

        // An identifier may be listed without a solution, and is then treated like one that is not
        // listed. If the solution has no known type, the stored type is kept and no substitute is
        // looked for.
        if (const auto solution = m_solutions.find(physical); solution != m_solutions.end() && solution->second) {
            if (const QORPLMTypeH known = solution->second.GetType(); !known.IsNull())
                type = known;
            return S_OK;
        }

        // A type that the tree does not know keeps its name.
        QORPLMTypeH core;
        if (FAILED(QORPLMTypeDescriptor::GetCoreType(type, core)))
            return S_OK;
        const auto notMigrated = std::ranges::find_if(
            kNotMigratedTypes, [&](const NotMigratedType& entry) { return core.GetName() == entry.core; });
        // A stored type whose core type is PLMType_CoreInstance becomes NotMigratedInstance. A
        // core type outside the table leaves the type unchanged.
        if (notMigrated != std::end(kNotMigratedTypes))
            type = notMigrated->name;
        return S_OK;
    }

private:
    QORPLMID m_owner;
    QORTyxRelationalCheckSum::Identifiers m_solutions;
};

// Only reports a difference and repairs nothing.
void CompareWatermarks(const QORComponentId& component, QORStorage& storage)
{
    std::uint32_t ofStream = 0;
    std::uint32_t ofDescriptor = 0;
    QORTyxComponentCheckerServices::ReadStreamWatermarkStamp(storage, ofStream);
    const QORUnicodeString address =
        QORTyxComponentCheckerServices::ReadAuthoringStreamDescriptorInfos(component, ofDescriptor);
    // Zero stands for a stamp that was not read, so it proves no difference. Stamps 5 and 7 are
    // reported, 0 and 7 are not.
    if (ofStream == 0 || ofDescriptor == 0 || ofStream == ofDescriptor)
        return;

    ReportLow("Stream iteration is wrong (Dump : CID, (SD WatermarkStamp, Stream Watermarkstamp, URL)",
              "(StreamWatermarkStamp == StreamDescriptorWatermarkStamp)",
              DumpAll({component, "((SD Watermarstamp=" + Decimal(ofDescriptor)
                                      + ") != (Stream WatermarkStamp=" + Decimal(ofStream) + ") " + address + ")"}));
}

void ReloadFromStream(const QORComponentId& component, QORTyxVirtualStorage& storage, QORPLMIDCompatibilityActor& actor)
{
    QORTyxComponentRelationTable* const CRT = QORTyxComponentRelationTable::GetRelationTable(component, true);
    QOR_ASSERT(CRT);

    QORTyxRelationalImportFormat_QORStream format(&storage, STGM_READ, QORLnkConstants().relationsStream);
    format.SetCompatibilityActor(&actor);
    // The order matters: the table is flushed only once the stream has proved readable, otherwise
    // the component would lose its relations with nothing to replace them.
    if (FAILED(format.Init(component.GetPLMType().GetName())) || FAILED(CRT->Flush()))
        return;
    // Engaged before the import, so that the view counts as repaired even if the import fails
    // halfway.
    CRT->RecoveryEngaged(QORIxoRelationalRecovery::ViewRepaired);
    if (FAILED(CRT->ImportRelations(format)))
        ReportLow("The relational view could not be read again from its stream", "0", DumpAll({component}));
}

}  // namespace

bool QORTyxComponentRecovery::_Activated()
{
    return IsDefined<"ComponentRecovery">();
}

void QORTyxComponentRecovery::CheckRelationalViewAgainstStream(const QORComponentId& component,
                                                               QORTyxVirtualStorage& storage)
{
    if (!component)
        return;
    const QORIxoEntity* const cell = component.GetSimple();
    QOR_ASSERT(cell);
    // The watermarks can be compared only if there is a structured storage. The comparison of
    // relations below does not depend on them.
    if (QORStorage* const structured = storage.GetQORStorage())
        CompareWatermarks(component, *structured);

    QORTyxRelationalImportFormat_QORStream format(&storage, STGM_READ, QORLnkConstants().relationsStream);
    QORTyxRelationalCheckSum ofView;
    QORTyxRelationalCheckSum ofStream;
    // If the first checksum fails, the second is not built. The comparator still runs, but `built`
    // keeps an apparent match from being taken as proof.
    const bool built = SUCCEEDED(ofView.BuildFromComponent(component))
                       && SUCCEEDED(ofStream.BuildFromFormat(component.GetPLMID(), format));

    QORTyxRelationalCheckSumComparator comparator(ofView, ofStream);
    if (!comparator.IsSame()) {
        ReportLow("Relational view is not compatible with stream (Dump : CID, Comparator(Base:SafeCopy, Compared:PDM))",
                  "Comparator.IsSame()", DumpAll({component, comparator}));
    } else if (built && !cell->IsRecoveryForced()) {
        // The view is left alone only if both checksums were built, they agree and no recovery is
        // forced. In other cases the stream is read again.
        return;
    }

    QORTyxRecoveryCompatibilityActor actor(component.GetPLMID(), comparator.GetSolutions());
    // A QORError during the reload is reported and goes no further, so it does not stop the
    // caller.
    try {
        ReloadFromStream(component, storage, actor);
    } catch (const QORError& error) {
        ReportLow("The relational view could not be read again from its stream", "0",
                  DumpAll({component, error.GetNLSMessage()}));
    }
}

void QORTyxComponentRecovery::CheckRelationsHaveValidLinks(QORTyxComponentLinkTable* table)
{
    if (!table)
        return;
    for (QORTyxRelationInterface* relation : QORTyxRelationAccess::GetRelations(table->ComponentId())) {
        if (relation->CountValidLinks() > 0)
            continue;
        // Reported before the relation is garbaged, while the dump can still describe it.
        ReportLow("Relation without valid links (Dump : CID, Relation))", "0",
                  DumpAll({table->ComponentId(), *relation}));
        relation->Garbage();
        table->RecoveryEngaged(QORIxoRelationalRecovery::RelationsGarbaged);
    }
}

// Stops at the first failure. Relations handled before it stay as they were made, for nothing is
// rolled back here.
HRESULT QORTyxComponentRelationMigrationAssistant::MigrateRelations() const
{
    const QORTyxRelationRuleManager rules(m_component);
    if (!rules.IsLightModeMandatory())
        return S_OK;
    for (QORTyxRelationInterface* relation : QORTyxRelationAccess::GetRelations(m_component))
        QOR_RETURN_IF_FAILED(relation->MakeNonShared(rules));
    return S_OK;
}
