#include "varnholt/loading/switch_engine/QORTyxSwitchSpecialStep.h"

#include "varnholt/document/object/QORTyxDocUpdateStampServices.h"
#include "varnholt/platform/errors/Assertions.h"

QORRef<QORTyxSwitchSpecialStep> QORTyxSwitchSpecialStep::Create()
{
    return QORRef<QORTyxSwitchSpecialStep>::Adopt(new QORTyxSwitchSpecialStep);
}

QORTyxSwitchSpecialStep::QORTyxSwitchSpecialStep()
    : m_handler(TYX_R_NONE, TYX_HM_DENYDIRTY, true, TyxSpecialStepType::SwitchMode, "Switch Mode")
{
    m_handler.StartHandling();
    const HRESULT stampsOff = QORTyxDocUpdateStampServices::GloballyDeactivateUpdateStampStorage();
    QOR_ASSERT(SUCCEEDED(stampsOff));
}

QORTyxSwitchSpecialStep::~QORTyxSwitchSpecialStep()
{
    const HRESULT stampsOn = QORTyxDocUpdateStampServices::GloballyActivateUpdateStampStorage();
    QOR_ASSERT(SUCCEEDED(stampsOn));
    m_handler.LaunchUpdateOnContainerAtEnd();
    m_handler.StopHandling();
}
