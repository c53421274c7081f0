#pragma once

#include "varnholt/platform/events/QORQuvEventController.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <concepts>

class QORComponentId;
class QORTyxOutputRelation;
class QORUFORerouteItem;

/// The events of the source "tyx_ufo".
enum class QORUFOEvent : unsigned {
    BeginReroute = 1,
    EndReroute = 2,
    EndRequestProcessing = 3,
    ImpactOn = 4,
    AbortNoSupport = 5,
    NoImpact = 6,
    ImpactSize = 7,
    SkipComponent = 8,
    SkipRelation = 9,
    SkipIntegrityUnit = 10,
    CreateRelationItem = 11,
    CreateContextItem = 12,
    CreateContextUnit = 13,
    StartRelationAnalysis = 14,
    SolutionFound = 15,
    NoSolution = 16,
    NoRerouteNecessary = 17,
    NoRerouteOutsideDag = 18,
    PostCheckFailure = 19,
    ContextPullUpRequired = 20,
    PmrStart = 21,
    PmrAddItem = 22,
    PmrDone = 23,
    PmrCutFailure = 24,
    Failure = 25,
    AddRelationRequest = 26,
    AddContextRequest = 27,
    AbortPlmIntegrityFailure = 28,
    AbortContextIntegrityFailure = 29,
    FunctionalNameSuccess = 30,
    ReadOnly = 31,
};

/// Tells of every decision of the reroute on user actions. With the variable QORUFO_QUVLOG it also logs them.
class QORUFORerouteDebuger : public QORQuvEventListener {
public:
    /// All its events start enabled.
    static QORQuvEventSource& GetSource();

    static QORUnicodeString ComponentText(const QORComponentId& component);
    static QORUnicodeString RelationText(const QORTyxOutputRelation& relation);
    static QORUnicodeString ItemText(const QORUFORerouteItem& item);

    static unsigned NextSequence();
    /// The next number of the same sequence, in brackets.
    static QORUnicodeString NextTag();

    void OnEvent(const QORQuvEventContext& context) override;
};

// Emitters. Components, relations, items and functions among the arguments become texts only if the event is enabled.
namespace varnholt::ufo {

template <class Argument>
QORQuvAny Describe(const Argument& argument)
{
    if constexpr (std::same_as<Argument, QORComponentId>)
        return QORUFORerouteDebuger::ComponentText(argument);
    else if constexpr (std::invocable<Argument>)
        return argument();
    else if constexpr (std::convertible_to<const Argument&, const QORTyxOutputRelation&>)
        return QORUFORerouteDebuger::RelationText(argument);
    else if constexpr (std::convertible_to<const Argument&, const QORUFORerouteItem&>)
        return QORUFORerouteDebuger::ItemText(argument);
    else
        return argument;
}

template <class... Arguments>
void EmitUnnumbered(QORUFOEvent event, const Arguments&... arguments)
{
    QORQuvEventSource& source = QORUFORerouteDebuger::GetSource();
    if (!source.IsEnabled(static_cast<unsigned>(event)))
        return;
    QORQuvEventContext occurrence = source.Emit(static_cast<unsigned>(event));
    (occurrence.Add(Describe(arguments)), ...);
    occurrence.Commit();
}

/// The next sequence number is the first argument.
template <class... Arguments>
void Emit(QORUFOEvent event, const Arguments&... arguments)
{
    EmitUnnumbered(event, QORUFORerouteDebuger::NextSequence, arguments...);
}

/// One argument made of pieces, to be used within the same expression.
template <class... Pieces>
auto Joined(const Pieces&... pieces)
{
    return [&] {
        QORUnicodeString text;
        (text.Append(Describe(pieces).GetString()), ...);
        return text;
    };
}

inline constexpr auto kTag = QORUFORerouteDebuger::NextTag;

}  // namespace varnholt::ufo
