/*
 * Makes the manager on first request and hands out that instance until it is deleted; a later
 * request makes a new one.
 */
#include "varnholt/document/services/QORTyxAutoSaveManager.h"

#include "varnholt/platform/object/Registration.h"

#include <utility>

QOR_DEFINE_CLASS(QORTyxAutoSaveManager);
QOR_DEFINE_CLASS(QORTyxModification);

namespace {

QORTyxAutoSaveManager* theManager = nullptr;

}  // namespace

QORTyxAutoSaveManager* QORTyxAutoSaveManager::GetAutoSaveManager()
{
    if (!theManager)
        theManager = new QORTyxAutoSaveManager;
    return theManager;
}

void QORTyxAutoSaveManager::DeleteAutoSaveManager()
{
    // The pointer is cleared before the release, so a call made during destruction cannot get the
    // dying instance.
    if (theManager)
        std::exchange(theManager, nullptr)->Release();
}
