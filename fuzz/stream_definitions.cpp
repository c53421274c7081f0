// The streams that a repository lists for a representation, a line each: "format;role;name;late type;persistency
// type;stamp;synchro stamp". They are opened, held against every loading mode, and refreshed.

#include "varnholt/document/session/QORSession.h"
#include "varnholt/host/modeler/Modeler.h"
#include "varnholt/host/repository/Repository.h"
#include "varnholt/platform/components/ProductStructure.h"
#include "varnholt/platform/components/QORPLMStreamDefinition.h"
#include "varnholt/platform/errors/Incidents.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/access/QORTyxStreamDescriptorsMediator.h"
#include "varnholt/streams/loading_modes/QORTyxLoadingMode.h"
#include "varnholt/streams/loading_modes/QORTyxSLDictionary.h"
#include "varnholt/streams/representations/QORTyxRepRefLoadingServices.h"

namespace {

// Cuts the first field off the front of text, which the caller sees shortened. "a;b" gives "a" and
// leaves "b". Without a separator, find returns npos and the whole rest is the field; size + 1
// would then pass the end, so std::min limits what is removed. On empty text it gives an empty
// field, which is why short lines still parse.
QORUnicodeString Take(std::string_view& text, char separator)
{
    const std::string_view field = text.substr(0, text.find(separator));
    text.remove_prefix(std::min(field.size() + 1, text.size()));
    return field;
}

QORPLMStreamDefinition ReadDefinition(std::string_view line)
{
    const QORQuvKeyString format = Take(line, ';');
    const QORUnicodeString role = Take(line, ';');
    const QORUnicodeString name = Take(line, ';');
    // Tested before the fourth field is taken. "f;r;n" and "f;r;n;" both leave nothing here and
    // use the short constructor, while "f;r;n;;" leaves ";" and uses the long one with empty
    // types.
    const bool hasSecondary = !line.empty();
    const QORUnicodeString lateType = Take(line, ';');
    const QORUnicodeString persistencyType = Take(line, ';');
    // A field that ToInt has no value for counts as 0.
    const int stamp = Take(line, ';').ToInt().value_or(0);
    const int synchroStamp = Take(line, ';').ToInt().value_or(0);

    QORPLMStreamDefinition definition =
        hasSecondary ? QORPLMStreamDefinition(format, role, lateType, persistencyType, name, synchroStamp)
                     : QORPLMStreamDefinition(format, role, name);
    definition.SetStreamAccess({"vault", "streams", "absent"}, stamp);
    definition.SetAuthoringMark(synchroStamp, name);
    return definition;
}

// An empty line still becomes a definition, with empty fields; empty input gives an empty list
// that goes through the same calls.
void Run(std::string_view text)
{
    std::vector<QORPLMStreamDefinition> definitions;
    while (!text.empty())
        definitions.push_back(ReadDefinition(Take(text, '\n')));
    QORQuvArray<QORTyxStreamDescriptorQualifiers> streams;
    static_cast<void>(
        QORTyxStreamDescriptorsMediator::AddSDFromStreamDefinition(definitions, streams));  // a crash is a finding

    const QORComponentId part = varnholt::ProductStructure::Authoring().CreateRepresentation("part");
    // A refusal is a legitimate answer to arbitrary definitions, so the run ends here without
    // aborting.
    if (FAILED(QORTyxRepRefLoadingServices::InitLoadingStatusForOpenFactory(part.GetObjectInSession(), streams, part)))
        return;
    const QORTyxComponentStreamsAccess access(part);
    for (const QORRef<QORTyxLoadingMode>& mode : QORTyxSLDictionary::Get().GetLoadingModes())
        static_cast<void>(access.CheckTransitionToMode(mode->GetName(), 0));             // only a crash is a finding
    // The answer does not decide whether the refresh runs, so the refresh also meets definitions
    // that this call turned down.
    static_cast<void>(access.GetMediator()->CanRefreshSDs(definitions));                 // only a crash is a finding
    static_cast<void>(access.GetMediator()->RefreshFromStreamDefinitions(definitions));  // only a crash is a finding
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const varnholt::LogListener silence([](const varnholt::LogRecord&) {});
    const varnholt::host::Repository repository("never written");
    varnholt::host::StartModeler();
    QORSession::Create_Session("fuzz");
    // The definitions, descriptors and access object are locals of Run, so they are gone before
    // the session is deleted.
    Run(varnholt::AsChars({data, size}));
    QORSession::Delete_Session("fuzz");
    // Incidents raised by this input are dropped, so they do not pile up over the inputs that one
    // process runs.
    QORRuzIncidentCollectorFactory::GetIncidentCollector()->Clear();
    return 0;
}
