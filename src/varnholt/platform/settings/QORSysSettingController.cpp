/*
 * Carries the operations of a settings controller over to the repository of the stored name, which
 * is looked up anew each time, so that a repository withheld meanwhile makes them answer E_FAIL.
 * The controller keeps no values itself, only the names that a reset without arguments applies to.
 */
#include "varnholt/platform/settings/QORSysSettingController.h"

#include "varnholt/platform/object/Registration.h"

QOR_DEFINE_CLASS(QORSysSettingController);
QOR_ANSWERS(QORSysSettingController, QORISysSettingController);

QORSysSettingController::QORSysSettingController(std::string repositoryName, QORSysParamMap attributes)
    : m_repositoryName(std::move(repositoryName))
    , m_attributes(std::move(attributes))
{
}

HRESULT QORSysSettingController::Initialize()
{
    return Repository() ? S_OK : E_FAIL;
}

HRESULT QORSysSettingController::Commit(bool save)
{
    QORSettingRepository* repository = Repository();
    if (!repository)
        return E_FAIL;
    // The rollback point moves before the file is written, and stays moved when the save fails. It
    // covers the whole repository, not just this controller's attributes.
    repository->Commit();
    return save ? repository->SaveRepository() : S_OK;
}

HRESULT QORSysSettingController::ResetToAdminValues(const char* const* names, int count)
{
    QORSettingRepository* repository = Repository();
    if (!repository)
        return E_FAIL;
    // Null `names` or a count of 0 or less selects the controller's own list; given names are not
    // checked against it.
    for (const std::string& name : names&& count > 0 ? QORSysParamMap(names, names + count) : m_attributes)
        repository->ResetToAdminValue(name);
    return S_OK;
}

HRESULT QORSysSettingController::Rollback()
{
    QORSettingRepository* repository = Repository();
    if (!repository)
        return E_FAIL;
    repository->Rollback();
    return S_OK;
}

HRESULT QORSysSettingController::SaveRepository()
{
    const QORSettingRepository* repository = Repository();
    return repository ? repository->SaveRepository() : E_FAIL;
}

HRESULT QORSysSettingController::GetInfo(std::string_view name, QORSettingInfo* info) const
{
    const QORSettingRepository* repository = Repository();
    if (!repository || !info)
        return E_FAIL;
    // The two functions in `info` are left as the caller set them.
    info->attributeName = name;
    info->locked = repository->IsLocked(name);
    info->modified = repository->HasUserValue(name);
    return S_OK;
}

HRESULT QORSysSettingController::SetLock(std::string_view name, bool lock)
{
    QORSettingRepository* repository = Repository();
    if (!repository)
        return E_FAIL;
    return lock ? repository->Lock(name) : repository->Unlock(name);
}
