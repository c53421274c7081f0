#pragma once

#include "varnholt/base/reporting/QORTyxErrorContext.h"

namespace varnholt {

/// Logs a message of the catalog "QORDVSaveLoadError", and gives `code`.
[[nodiscard]] inline HRESULT CollaborativeError(HRESULT code, const char* key, QORMessageParameters parameters = {},
                                                QORErrorType type = QORErrorType::Critical)
{
    QORTyxErrorContext().LogTyxError(key, "QORDVSaveLoadError", type,
                                     {.message = std::move(parameters), .diagnostic = {}, .advice = {}});
    return code;
}

}  // namespace varnholt
