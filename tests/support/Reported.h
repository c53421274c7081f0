/*
 * Collects the messages that the session's reporter has listed, so that a test can compare them as
 * plain strings.
 */
#pragma once

#include "varnholt/base/reporting/QORIReporter.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/platform/errors/QORError.h"

#include <string>
#include <vector>

namespace varnholt::test {

/// The sentences of the session's reporter, oldest first.
inline std::vector<std::string> Reported()
{
    std::vector<std::string> sentences;
    // The session itself is the reporter, so one must be open.
    const QORIReporter_var reporter = QORSession::GetPtrSession();
    for (const QORIReporterInfo_var& info : *reporter->ListReportedInfos())
        sentences.push_back(info->GiveInfo()->GetNLSMessage().ToStdString());
    return sentences;
}

}  // namespace varnholt::test
