#pragma once

#include "varnholt/base/reporting/QORTyxLinkError.h"
#include "varnholt/platform/object/Result.h"

namespace varnholt {

inline constexpr const char* kOlderBindingIsClosed = "!QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::BindV2)";

/// Reports a broken contract that a user's action or stored data can reach, and so must not stop the process.
inline HRESULT ReportAssertion(const char* expected, HRESULT result = E_FAIL,
                               QORTyxLinkError::Place place = QORTyxLinkError::Place::current())
{
    QORTyxLinkError::QORTyxBrokenContratMustFix(QORTyxLinkError::Usage, QORUnicodeString("AssertionFailed:") + expected,
                                                expected, {}, QORTyxLinkError::Check::Always, place);
    return result;
}

}  // namespace varnholt
