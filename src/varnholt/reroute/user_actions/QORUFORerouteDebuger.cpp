/*
 * Registers the events of the reroute with the event controller on first use and turns components,
 * relations and items into the texts that go with them. The emitters in the header fetch the
 * source here, and build texts and take a sequence number only for an enabled event. If logging is
 * switched on, an object of the same class listens at the controller and writes each event of this
 * source as a log line.
 */
#include "varnholt/reroute/user_actions/QORUFORerouteDebuger.h"

#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/system/Switches.h"
#include "varnholt/relations/access/QORTyxOutputRelation.h"
#include "varnholt/reroute/user_actions/QORUFORerouteItem.h"

namespace {

using enum QORUFOEvent;

// Used both to register the source and to filter in OnEvent, so the two cannot drift apart.
constexpr const char* kSourceName = "tyx_ufo";

// A new enumerator needs a row here, or CreateSource neither adds nor enables it. The order of the
// rows is free, since the numbers come from the enumerators.
constexpr std::pair<QORUFOEvent, const char*> kEventNames[] = {
    {BeginReroute, "begin_reroute"},
    {EndReroute, "end_reroute"},
    {EndRequestProcessing, "end_ufo_request_processing"},
    {ImpactOn, "impact_on"},
    {AbortNoSupport, "abort_no_support"},
    {NoImpact, "no_impact"},
    {ImpactSize, "impact_size"},
    {SkipComponent, "skip_component"},
    {SkipRelation, "skip_relation"},
    {SkipIntegrityUnit, "skip_integrity_unit"},
    {CreateRelationItem, "create_relation_reroute_item"},
    {CreateContextItem, "create_context_reroute_item"},
    {CreateContextUnit, "create_context_integrity_unit"},
    {StartRelationAnalysis, "start_relation_analysis"},
    {SolutionFound, "solution_found"},
    {NoSolution, "no_solution"},
    {NoRerouteNecessary, "no_reroute_necessary"},
    {NoRerouteOutsideDag, "no_reroute_outside_dag"},
    {PostCheckFailure, "integrity_unit_postcheck_failure"},
    {ContextPullUpRequired, "context_pullup_required"},
    {PmrStart, "pmr_calculation_start"},
    {PmrAddItem, "pmr_calculation_add_item"},
    {PmrDone, "pmr_calculation_done"},
    {PmrCutFailure, "pmr_cut_failure"},
    {Failure, "ufo_failure"},
    {AddRelationRequest, "add_relation_reroute_request"},
    {AddContextRequest, "add_context_reroute_request"},
    {AbortPlmIntegrityFailure, "abort_plmintegrity_failure"},
    {AbortContextIntegrityFailure, "abort_contextintegrity_failure"},
    {FunctionalNameSuccess, "functional_name_success"},
    {ReadOnly, "read_only"},
};

QORQuvEventSource& CreateSource()
{
    QORQuvEventController& controller = QORQuvEventController::get();
    QORQuvEventSource& source = controller.AddSource(kSourceName);
    for (const auto& [event, name] : kEventNames) {
        source.AddEvent(name, static_cast<unsigned>(event));
        source.Enable(static_cast<unsigned>(event));
    }
    // Read once, when the source is created. Defining the variable after the first event has no
    // effect on a running process.
    if (varnholt::IsDefined<"QORUFO_QUVLOG">())
        controller.AddListener(QORMakeRef<QORUFORerouteDebuger>().Get());
    return source;
}

QORUnicodeString EndsText(const QORComponentId& pointing, const QORComponentId& pointed)
{
    return QORUFORerouteDebuger::ComponentText(pointing) + " to " + QORUFORerouteDebuger::ComponentText(pointed) + ". ";
}

QORUnicodeString RoleText(const QORTyxOutputRelation& relation)
{
    QORUnicodeString role;
    QORUnicodeString category;
    // A failed read replaces both texts, so no half-filled pair is shown and the event still goes
    // out.
    if (FAILED(relation.GetRoleAndCategory(role, category))) {
        role = "FAILED TO RETRIEVE ROLE";
        category = "FAILED TO RETRIEVE CATEGORY";
    }
    return "(Role: " + role + " Category: " + category + ")";
}

}  // namespace

QORQuvEventSource& QORUFORerouteDebuger::GetSource()
{
    // Initialised by the first call, and later calls return the same source. CreateSource must not
    // emit anything, because that would enter this function again during the initialisation, which
    // is undefined behaviour.
    static QORQuvEventSource& source = CreateSource();
    return source;
}

QORUnicodeString QORUFORerouteDebuger::ComponentText(const QORComponentId& component)
{
    if (!component)
        return "(empty id.)";

    const QORPLMID identifier = component.GetPLMID();
    QORUnicodeString text;
    if (!varnholt::IsDefined<"QORUFO_DBG_SUPPRESS_PLMID">())
        text += "PLMID: " + identifier.GetElementAt(1).GetPhysicalIdAsString() + ' ';
    if (!varnholt::IsDefined<"QORUFO_DBG_SUPPRESS_PLMID_HASH">())
        text += "PLIMD_HASH: " + QORUFOToolboxForPLMID::ShowPathAsString(identifier) + ' ';
    text += QORUnicodeString::FromNumber(component.GetNumber());

    if (component.IsComplex()) {
        // The first element follows a colon and the later ones a hyphen: a path numbered 12 over
        // the elements 3, 5 and 7 ends in "12:3-5-7". A component that is not complex shows its
        // number alone.
        char separator = ':';
        for (const QORComponentId& element : component.GetElementaryPath())
            text.Append(std::exchange(separator, '-')).Append(QORUnicodeString::FromNumber(element.GetNumber()));
    }
    return text;
}

QORUnicodeString QORUFORerouteDebuger::RelationText(const QORTyxOutputRelation& relation)
{
    return "relation from " + EndsText(relation.GetPointingComponent(), relation.GetPointedComponent())
           + RoleText(relation);
}

QORUnicodeString QORUFORerouteDebuger::ItemText(const QORUFORerouteItem& item)
{
    // Shows the path without the prefix shared in the unit, so the text can be shorter than the
    // full target of the relation. Role and category appear only for relation items.
    const QORUnicodeString ends = EndsText(item.GetPointingComponent(), item.GetRelativePointedComponent());
    return item.GetRelation() ? "relation from " + ends + RoleText(*item.GetRelation()) : "context from " + ends;
}

unsigned QORUFORerouteDebuger::NextSequence()
{
    // Events and tags draw from this one count, which starts at 0. Emit passes the function itself
    // and it is called only for an enabled event, so disabled events leave no gaps.
    static unsigned next = 0;
    return next++;
}

QORUnicodeString QORUFORerouteDebuger::NextTag()
{
    return "[" + QORUnicodeString::FromNumber(NextSequence()) + ']';
}

void QORUFORerouteDebuger::OnEvent(const QORQuvEventContext& context)
{
    // The listener is attached to the controller and not to one source, so events of other sources
    // have to be turned away here.
    if (context.GetSourceName() != QORQuvKeyString(kSourceName))
        return;
    varnholt::LogLine line = logerr('I', "UFO_DBG");
    // Arguments are written without separators. Texts must bring their own spacing, as EndsText
    // does with its closing ". ".
    for (const QORQuvAny& argument : context.GetArguments())
        line << argument.GetString().View();
}
