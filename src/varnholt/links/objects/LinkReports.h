#pragma once

#include "varnholt/base/reporting/QORTyxLinkError.h"
#include "varnholt/platform/object/Result.h"
#include "varnholt/platform/text/QORUnicodeString.h"

namespace varnholt {

inline constexpr const char* kOlderBindingIsClosed = "!QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::BindV2)";

/// Reports a broken contract that a user's action or stored data can reach, and so must not stop the process.
[[nodiscard]] inline HRESULT ReportAssertion(const char* expected, HRESULT result = E_FAIL,
                                             QORTyxLinkError::Place place = QORTyxLinkError::Place::current())
{
    QORTyxLinkError::QORTyxBrokenContratMustFix(QORTyxLinkError::Usage, QORUnicodeString("AssertionFailed:") + expected,
                                                expected, {}, QORTyxLinkError::Check::Always, place);
    return result;
}

/// Tells the user that the document `pointing` holds a link that names no target its link table has, or none in a form
/// that can be read, as damage to its file leaves one: the link is kept as it is, and leads nowhere.
void ReportLinkWithoutTarget(const QORUnicodeString& pointing);

}  // namespace varnholt
