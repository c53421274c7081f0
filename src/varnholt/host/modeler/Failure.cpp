#include "varnholt/host/modeler/Failure.h"

#include "varnholt/base/reporting/QORIReporter.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/platform/errors/QORError.h"

#include <algorithm>

namespace varnholt::host {

QORUnicodeString Failure::Shown(const QORUnicodeString& path) const
{
    // The open and save services name a path that no sentence of theirs named with the path as the caller gave it,
    // so the same test finds it here.
    const auto names = [&](const Sentence& sentence) { return sentence.text.Contains(path.View()); };
    const auto shown = path.IsEmpty() ? sentences.begin() : std::ranges::find_if(sentences, names);
    if (shown != sentences.end())
        return shown->text;
    return sentences.empty() ? QORUnicodeString() : sentences.front().text;
}

bool Failure::Has(std::string_view key) const
{
    return std::ranges::any_of(sentences, [&](const Sentence& sentence) { return sentence.key == key; });
}

Failure TakeFailure()
{
    Failure failure;
    const QORIReporter_var reporter = QORSession::GetPtrSession();
    if (!reporter)
        return failure;
    for (const QORIReporterInfo_var& info : *reporter->ListReportedInfos()) {
        if (const QORError* error = info->GiveInfo())
            failure.sentences.push_back({error->GetMsgId(), error->GetNLSMessage()});
    }
    static_cast<void>(reporter->Clear());  // the reports are now the failure's
    return failure;
}

}  // namespace varnholt::host
