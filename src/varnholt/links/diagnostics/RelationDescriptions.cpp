/*
 * Builds the text reports on relations, links and symbols, each as a list of lines held by a
 * dumper. Objects that can describe themselves write their own lines, mostly under a title put
 * here. For a symbol, the component that holds its document is found first, then Judge repeats the
 * check of the save for that component, and the verdict selects the sentence to show. The two
 * Describe functions answer with an empty list when they have nothing to tell.
 */
#include "varnholt/links/diagnostics/RelationDescriptions.h"

#include "varnholt/document/object/QORDocument.h"
#include "varnholt/links/objects/QORTyxLinkInterface.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/naming/link_table/QORSymbolProperty.h"
#include "varnholt/naming/services/QORITyxComponentObject.h"
#include "varnholt/naming/solvers/QORLinkSolver.h"
#include "varnholt/platform/components/Diagnostics.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/platform/components/QORPLMSemanticRelation.h"
#include "varnholt/platform/identifiers/QORPLMID.h"
#include "varnholt/relations/complementary_data/CData_LinkName.h"
#include "varnholt/relations/complementary_data/QORTyxComplementaryData.h"
#include "varnholt/relations/model/QORTyxRelationInterface.h"
#include "varnholt/relations/recovery/QORTyxRelationalCheckSum.h"
#include "varnholt/relations/rules/QORTyxSymbolPLMChecker.h"
#include "varnholt/relations/tables/QORTyxComponentLinkTable.h"
#include "varnholt/relations/tables/QORTyxComponentRelationTable.h"

using std::to_string;

namespace {

using Lines = QORListValQORUnicodeString;
using Dumper = QORTyxLinkInfoDumper;

/// Appended piece by piece: GCC 12 at -O2 takes the sums of short literals and strings for reads out of bounds.
QORUnicodeString Title(std::string_view before, std::string_view type, std::string_view after)
{
    std::string title;
    title.reserve(before.size() + type.size() + after.size());
    title.append(before).append(type).append(after);
    return title;
}

/// A title, and the lines that an object gives of itself.
template <class Object>
QORTyxLinkInfoDumper OwnLines(const char* type, const Object& object, HRESULT (Object::*dump)(Lines&) const)
{
    // The member pointer lets one template serve types whose dump methods differ in name, here
    // DumpPrivateData and Dump. When the dump fails, lines already written are dropped and a
    // single "not possible" line stands under the same title.
    Lines lines;
    const bool isDumped = SUCCEEDED((object.*dump)(lines));
    return Dumper(Title("Dump of ", type, " : "))
        .Append(isDumped ? Dumper(std::move(lines)) : Dumper(Title("Dump not possible for current ", type, " !!!")));
}

/// The verdict of the check that a save makes, without its report.
QORLinkNamePLMChecker::Status Judge(const QORSymbolProperty& symbol, const QORComponentId& pointing)
{
    const QORLinkName& name = *symbol.GetSolver();
    QORPLMID pointed;
    QORRef<CData_LinkName> holder;
    // A ghost symbol, or a name that cannot be analysed, leaves nothing to judge and counts as
    // Valid. On success the analysis has filled the pointed id and the holder, which the checks
    // below use, so it has to come first.
    if (symbol.GetGhostSymbolStatus()
        || FAILED(CData_LinkName::AnalyseForComponent(pointing, name, CData_LinkName::InitMode::ComplementaryWithPLMID,
                                                      nullptr, pointed, holder, true)))
        return QORLinkNamePLMChecker::Valid;

    const QORTyxSymbolPLMChecker checker(pointing, const_cast<QORSymbolProperty*>(&symbol),
                                         QORLinkNamePLMChecker::CheckPhase::Marshalling);
    // The name is judged before the relation, and the first check that fails gives the verdict.
    // The relation is looked up only for a name that passed.
    if (const QORLinkNamePLMChecker::Status status = checker.LinkNameAnalysis(name, *holder, pointed);
        status != QORLinkNamePLMChecker::Valid)
        return status;
    // The lookup needs somewhere to put the id it finds; only its status is of use here.
    std::uint32_t relationId = 0;
    return checker.CheckAndRetrieveRelationalId(
        pointing, pointed, QORTyxComponentRelationTable::GetRelationTable(pointing, false), relationId);
}

}  // namespace

Dumper varnholt::DescribeRelationsOf(const QORComponentId& component)
{
    // A null component is not looked up. It ends in the same empty list as a component without a
    // relation table.
    const QORTyxComponentRelationTable* table =
        component ? QORTyxComponentRelationTable::GetRelationTable(component, false) : nullptr;
    return table ? Dumper(*table) : Dumper(Lines());
}

Dumper varnholt::DescribeBrokenRule(const QORSymbolProperty& symbol)
{
    // The position of each text follows the numeric value of the checker's status, less one:
    // status 1 takes the first text and status 7 the last. Renumbering the statuses would silently
    // pair them with the wrong sentences.
    constexpr const char* kVerdicts[] = {
        "Link not complient with creation rules. The pointed document has to be associated to an authoring stream "
        "descriptor (e.g. : Links creation is strictly forbidden on Authoring_visu documents).",
        "Link not complient with creation rules. The pointed element is not belonging to a component !!!",
        "Link not complient with marshaling rules. The pointed element belongs to cliboard !!!",
        "Link not complient with creation rules. The pointed element is belonging to the same component !!!",
        "Failure analysing stream descriptor !!!",
        "Cannot retrieve ComponentId from PLMId (PLMId content has to be checked) !!!",
        "No relation found for current symbol. Probably because an inter-doc link has been created with a "
        "tk_specobject or with a proxy !!!",
    };

    // Each step towards the component can come up empty: no document property, no document, or a
    // document outside any component. They all lead to the empty report below, without an error.
    QORDocument* document = symbol.GetDocProp() ? symbol.GetDocProp()->GetDocument() : nullptr;
    QORIComponent_var component;
    if (const QORITyxComponentObject_var inside = document)
        static_cast<void>(inside->GetComponent(component));  // an object outside any component has none
    QORComponentId pointing;
    if (!component || FAILED(QORComponentId::Get(component.Get(), pointing)))
        return Dumper(Lines());

    const std::size_t verdict = Judge(symbol, pointing);
    // Guards the index. Status 4 reads entry 3, about an element in the same component, while 0 or
    // 8 gives no lines.
    if (verdict < 1 || verdict > std::size(kVerdicts))
        return Dumper(Lines());
    Lines lines{kVerdicts[verdict - 1], ""};
    // The document cannot be null here, since the component was reached through it. A tag of 0
    // leaves out the advice, as there would be no tag to put in the variable. Symbol 12 in a
    // document with tag 3 gives "set TYX_LINKS_DEBUG=Index -Symb 12 -tag 3".
    if (const unsigned tag = document->GetSessionTag(); tag != 0) {
        lines.AppendAll(
            Lines{"To get detailled information about this symbol export the following variable", "",
                  "Symbol creation call stack will be putted in trace", "",
                  "set TYX_LINKS_DEBUG=Index -Symb " + to_string(symbol.GetIndex()) + " -tag " + to_string(tag), ""});
    }
    return Dumper(std::move(lines));
}

QORTyxLinkInfoDumper::QORTyxLinkInfoDumper(const QORTyxLinkInterface& link)
    : Dumper(QORListValQORUnicodeString{"Dump of QORTyxLinkInterface : ", "Ticket ID = " + to_string(link.GetId()), " ",
                                        "TS = " + to_string(link.GetIntegerSynchroStamp()), " "})
{
    // A link without a table is still described, with its owner given as not found.
    if (const QORTyxComponentLinkTable* table = link.GetLinkTable())
        Append("Component Owner :").Append(" ").Append(table->ComponentId());
    else
        Append("Component Owner : NOT FOUND");
    // The solver's own description closes the report, and a link without a solver shows as an
    // invalid ticket instead.
    Append(link.GetSolver() ? Dumper(*link.GetSolver()) : Dumper("Invalid Ticket"));
}

QORTyxLinkInfoDumper::QORTyxLinkInfoDumper(const QORTyxComplementaryData& data)
    : Dumper(OwnLines("QORTyxComplementaryData", data, &QORTyxComplementaryData::DumpPrivateData))
{
}

QORTyxLinkInfoDumper::QORTyxLinkInfoDumper(const QORTyxComponentRelationTable& table)
    : Dumper(OwnLines("QORTyxComponentRelationTable", table, &QORTyxComponentRelationTable::Dump))
{
}

QORTyxLinkInfoDumper::QORTyxLinkInfoDumper(const QORTyxRelationInterface& relation)
    : Dumper(OwnLines("QORTyxRelationInterface", relation, &QORTyxRelationInterface::Dump))
{
}

QORTyxLinkInfoDumper::QORTyxLinkInfoDumper(const QORTyxRelationalCheckSum& checkSum)
    : Dumper(QORListValQORUnicodeString())
{
    // The check sum writes straight into the items of the list that the delegated constructor
    // made, so there is no title above its lines.
    checkSum.PushUnicodeDump(m_lines->Items());
}

QORTyxLinkInfoDumper::QORTyxLinkInfoDumper(const QORPLMRelationalCheckSumComparator& comparator)
    : Dumper(QORListValQORUnicodeString())
{
    comparator.PushUnicodeDump(m_lines->Items());
}

QORTyxLinkInfoDumper::QORTyxLinkInfoDumper(const QORPLMSemanticRelationData& data)
    : Dumper("Dump of QORPLMSemanticRelationData : ")
{
    for (const QORUnicodeString& line : data.GetUnicodeDump())
        m_lines->Append(line);
}
