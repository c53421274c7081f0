/*
 * Finds, when a symbol is saved, the relation that stands for it, and reads the watermarks of a
 * component's stream. A relation id held by the symbol wins; otherwise the pointed identity is
 * searched in the proxy space and the component found is looked up among the shareable relations
 * of the table. CheckAndRetrieveRelationalId gives only a status, which
 * SimpleCheckAndRetrieveRelationalId turns into a result with a diagnosis. The two watermark
 * readers stand apart: one asks the stream descriptor, the other the storage itself.
 */
#include "varnholt/relations/rules/QORTyxSymbolPLMChecker.h"

#include "varnholt/base/settings/QORTyxKey.h"
#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/links/diagnostics/QORTyxLinkDoctor.h"
#include "varnholt/naming/link_table/QORSymbolProperty.h"
#include "varnholt/platform/components/QORIxoStreamDescriptorsMediator.h"
#include "varnholt/platform/components/QORProxySpace.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/vault/QORHovUrl.h"
#include "varnholt/relations/RelationReports.h"
#include "varnholt/relations/model/QORTyxRelationInterface.h"
#include "varnholt/relations/tables/QORTyxComponentRelationTable.h"

#include "varnholt/storage/properties/QORPropertySet.h"

QORTyxSymbolPLMChecker::QORTyxSymbolPLMChecker(QORComponentId pointing, QORSymbolProperty* symbol, CheckPhase phase)
    : QORLinkNamePLMChecker(phase)
    , m_pointing(std::move(pointing))
    , m_symbol(symbol)
{
    // The symbol is held by plain pointer and used later without a test, so it must outlive the
    // checker.
    QOR_ASSERT_TEXT(m_symbol, "_Symbol");
}

HRESULT QORTyxSymbolPLMChecker::GlobalAnalysis()
{
    return CheckMetaData(*m_symbol->GetRelationMetaData());
}

QORTyxLinkInfoDumper QORTyxSymbolPLMChecker::GetLinkInfoDumper() const
{
    return *m_symbol;
}

auto QORTyxSymbolPLMChecker::CheckAndRetrieveRelationalId(const QORComponentId& pointing, const QORPLMID& pointed,
                                                          const QORTyxComponentRelationTable* table,
                                                          std::uint32_t& relationId) const -> Status
{
    // Ghost symbols must be sorted out by the caller beforehand.
    QOR_ASSERT_TEXT(!m_symbol->GetGhostSymbolStatus(), "! _Symbol->GetGhostSymbolStatus()");
    relationId = m_symbol->GetRelationId();

    // A symbol with id 7 skips this search, whatever is pointed. With id 0 and a null identity the
    // id stays 0 and the status is Valid. Both failures below also leave the id at 0.
    if (relationId == 0 && pointed) {
        QORComponentId target;
        // Null for none.
        static_cast<void>(pointing.GetProxySpace().Search_ByPhysicalIdentity(pointed, target, QORPLMQueryFilter::All,
                                                                             pointed.IsValidForSpaceRegistration()));
        if (!target)
            return NoComponentForPLMID;
        // A link to the component itself needs no relation while the option is on, so the id stays
        // 0. With the option off it is searched like any other target.
        if (table && target == table->ComponentId()
            && QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::AllowIntraComponentLink))
            return Valid;

        // Without a table no relation can be found, so a null table suits only symbols that have
        // an id or point to nothing.
        const auto* const relation =
            table ? table->FindShareableRelation(target, *m_symbol->GetRelationMetaData()) : nullptr;
        // Only a garbaged relation is refused here; one in another state passes, and the test
        // below reports it if it is not Valid.
        if (!relation || relation->GetLifeCycleState() == QORTyxRelationInterface::Garbaged)
            return NoRelation;
        relationId = relation->GetRelationId();
    }

    if (relationId != 0 && table) {
        // This also covers ids that the symbol brought along. A mismatch goes to QORQuvError and
        // not into the status.
        const QORTyxRelationInterface* const relation = table->GetRelationById(relationId);
        if (!relation || relation->GetLifeCycleState() != QORTyxRelationInterface::Valid)
            QORQuvError(__FILE__, __LINE__, "PotentialGhostSymbol",
                        "At marshaling, the relation of a symbol must be valid");
    }
    return Valid;
}

HRESULT QORTyxSymbolPLMChecker::SimpleCheckAndRetrieveRelationalId(const QORComponentId& pointing,
                                                                   const QORPLMID& pointed,
                                                                   const QORTyxComponentRelationTable* table,
                                                                   std::uint32_t& relationId) const
{
    const Status status = CheckAndRetrieveRelationalId(pointing, pointed, table, relationId);
    if (status == Valid)
        return S_OK;

    // The doctor runs only after a failed check, so a symbol in order does not pay for the
    // diagnosis.
    QORTyxLinkDoctorListener_NoRelationSymbol diagnosis;
    static_cast<void>(QORTyxLinkDoctor().Run(diagnosis));  // the diagnosis is in the listener
    QORTyxLinkInfoDumper related = varnholt::DumpAll({*m_symbol, pointed});
    if (table)
        related.Append(*table);
    return StatusProcessing(status, std::move(related), diagnosis.GetReport());
}

QORUnicodeString QORTyxComponentCheckerServices::ReadAuthoringStreamDescriptorInfos(const QORComponentId& component,
                                                                                    std::uint32_t& watermark)
{
    watermark = 0;
    const QORIVrimIterator_var streams = QORPLMStreamAccess::GetIterator(component);
    // A null iterator, a failed step or a null stream ends the search, with an empty address and
    // watermark 0.
    for (QORIVrimStreamDescriptorStreamAccess_var stream; streams && SUCCEEDED(streams->Next(stream)) && stream;) {
        // The first stream of this format decides; later ones are not looked at.
        if (stream->GetFormat().View() != "1")
            continue;
        QORHovUrl url;
        int stamp = 0;
        static_cast<void>(stream->GetIndexUrlAndStamp(url, stamp));  // always S_OK
        // A stamp of -1 becomes 4294967295. ReadStreamWatermarkStamp converts in the same way, so
        // equal stamps stay equal.
        watermark = static_cast<std::uint32_t>(stamp);
        return url.ToString();
    }
    return {};
}

void QORTyxComponentCheckerServices::ReadStreamWatermarkStamp(QORStorage& storage, std::uint32_t& stamp)
{
    stamp = 0;
    QORPropertySet sets;
    QORIProperty_var summary;
    // Anything but S_OK from locate counts as no summary, S_FALSE included.
    if (FAILED(sets.load(&storage, QORPropertySet::LoadMode::Whole))
        || sets.locate(theQORTyxKey._SummaryInformation, summary) != S_OK)
        return;

    const CORBAAny value = summary->get_property_value("IterationChecker");
    // A value that is not a 32-bit signed integer leaves 0, which the caller cannot tell from a
    // stored 0.
    if (const std::int32_t* const stored = value.Get<std::int32_t>())
        stamp = static_cast<std::uint32_t>(*stored);
}
