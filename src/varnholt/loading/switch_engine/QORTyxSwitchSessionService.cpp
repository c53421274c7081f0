/*
 * Builds switch engines that differ only in the settings they start with: each public method hands
 * its overrides to one shared helper, and a setting that a call does not name keeps the default of
 * the settings struct.
 */
#include "varnholt/loading/switch_engine/QORTyxSwitchSessionService.h"

#include "varnholt/loading/switch_engine/QORTyxSwitchEngineImpl.h"

namespace {

[[nodiscard]] HRESULT MakeEngine(const QORTyxSwitchEngineImpl::Settings& settings, QORIZogSwitchEngine*& engine)
{
    auto made = QORMakeRef<QORTyxSwitchEngineImpl>();
    made->settings = settings;
    // Detach gives up the reference without releasing it, so the caller's pointer now carries it.
    engine = made.Detach();
    return S_OK;
}

}  // namespace

HRESULT QORTyxSwitchSessionService::CreateSwitchEngine(QORIZogSwitchEngine*& engine)
{
    return MakeEngine({}, engine);
}

HRESULT QORTyxSwitchSessionServiceForPUA::CreateSwitchEngine(QORIZogSwitchEngine*& engine)
{
    return MakeEngine({.keepModifiedDocuments = false, .refuseMigrationMode = false}, engine);
}

HRESULT QORTyxSwitchSessionServiceForPUA::CreateSwitchEngineForOpenEngine(QORIZogSwitchEngine*& engine)
{
    return MakeEngine({.refuseIncludedModes = true}, engine);
}

HRESULT QORTyxSwitchSessionServiceForPUA::CreateSwitchEngineForRefresh(QORIZogSwitchEngine*& engine)
{
    return MakeEngine({.keepModifiedDocuments = false, .skipStreamInMemory = true}, engine);
}
