#pragma once

#include "varnholt/document/session/QORTyxSessionContext.h"
#include "varnholt/platform/components/QORIZogSwitchEngine.h"

/// Makes switch engines. The caller releases the engine.
class QORTyxSwitchSessionService : public QORTyxSessionService {
public:
    using QORTyxSessionService::QORTyxSessionService;

    /// The engine refuses to unload a modified document.
    [[nodiscard]] HRESULT CreateSwitchEngine(QORIZogSwitchEngine*& engine);
};

/// Makes the switch engines of a repository's own operations. The caller releases the engine.
class QORTyxSwitchSessionServiceForPUA : public QORTyxSessionService {
public:
    using QORTyxSessionService::QORTyxSessionService;

    /// The engine writes modified documents to the cache and unloads them, and accepts "Migration_Mode".
    [[nodiscard]] HRESULT CreateSwitchEngine(QORIZogSwitchEngine*& engine);
    /// The engine never takes a representation to a mode that its current one includes.
    [[nodiscard]] HRESULT CreateSwitchEngineForOpenEngine(QORIZogSwitchEngine*& engine);
    /// The engine unloads modified documents, whose changes are lost.
    [[nodiscard]] HRESULT CreateSwitchEngineForRefresh(QORIZogSwitchEngine*& engine);
};
