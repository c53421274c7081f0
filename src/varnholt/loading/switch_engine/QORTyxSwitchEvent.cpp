#include "varnholt/loading/switch_engine/QORTyxSwitchEvent.h"

#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/object/Registration.h"

QOR_DEFINE_CLASS(QORTyxSwitchEvent);
QOR_DEFINE_CLASS(QORTyxBeforeSwitchEvent);
QOR_DEFINE_CLASS(QORTyxAfterSwitchEvent);

HRESULT QORTyxSwitchEvent::SetSwitchOperations(const QORListPtrQORZogSwitchOperation& operations)
{
    _pSwitchOperations = &operations;
    return S_OK;
}

HRESULT QORTyxSwitchEvent::GetSwitchOperations(QORListPtrQORZogSwitchOperation& operations) const
{
    QOR_ASSERT(_pSwitchOperations);
    operations = *_pSwitchOperations;
    return S_OK;
}
