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
    QOR_ASSERT(SUCCEEDED(QORTyxDocUpdateStampServices::GloballyDeactivateUpdateStampStorage()));
}

QORTyxSwitchSpecialStep::~QORTyxSwitchSpecialStep()
{
    QOR_ASSERT(SUCCEEDED(QORTyxDocUpdateStampServices::GloballyActivateUpdateStampStorage()));
    m_handler.LaunchUpdateOnContainerAtEnd();
    m_handler.StopHandling();
}
