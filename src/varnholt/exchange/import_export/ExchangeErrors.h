#pragma once

#include "varnholt/base/reporting/QORTyxErrorContext.h"

namespace varnholt {

inline constexpr const char* kExchangeErrorCatalog = "QORDVSaveLoadError";

/// Logs an error of that catalog through the context.
inline void LogExchangeError(QORTyxErrorContext context, const char* key, QORErrorType type,
                             QORMessageParameters parameters = {})
{
    context.LogTyxError(key, kExchangeErrorCatalog, type,
                        {.message = std::move(parameters), .diagnostic = {}, .advice = {}});
}

}  // namespace varnholt
