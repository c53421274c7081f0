// A file of loading-mode rules, read as the first file and as a later one; then its rules given to an engine.

#include "varnholt/document/session/QORSession.h"
#include "varnholt/host/modeler/Modeler.h"
#include "varnholt/loading/rules/QORTyxLoadingModeComputation.h"
#include "varnholt/loading/rules/RulesFile.h"
#include "varnholt/platform/errors/Log.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    varnholt::host::StartModeler();
    QORSession::Create_Session("fuzz");
    const varnholt::LogListener silence([](const varnholt::LogRecord&) {});

    std::vector<QORUnicodeString> lines;
    std::istringstream text(std::string(data, data + size));
    for (std::string line; std::getline(text, line);)
        lines.emplace_back(line);

    varnholt::PredefinedRules lists;
    varnholt::RulesFile{"Tyx.txt", true}.Read(lines, lists);
    varnholt::RulesFile{"Other.txt", false}.Read(lines, lists);
    for (const auto& list : lists) {
        QORTyxLoadingModeComputation computation;
        for (const QORZogLoadingModeRule& rule : list) {
            // Any answer will do: only a crash is a finding.
            static_cast<void>(computation.AddRule(rule));
        }
    }
    QORSession::Delete_Session("fuzz");
    return 0;
}
