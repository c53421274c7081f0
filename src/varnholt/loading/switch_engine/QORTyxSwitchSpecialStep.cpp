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
    // The switch runs whether or not its step may start, which only keeps documents from turning dirty.
    static_cast<void>(m_handler.StartHandling());
    const HRESULT stampsOff = QORTyxDocUpdateStampServices::GloballyDeactivateUpdateStampStorage();
    QOR_ASSERT(SUCCEEDED(stampsOff));
}

QORTyxSwitchSpecialStep::~QORTyxSwitchSpecialStep()
{
    const HRESULT stampsOn = QORTyxDocUpdateStampServices::GloballyActivateUpdateStampStorage();
    QOR_ASSERT(SUCCEEDED(stampsOn));
    m_handler.LaunchUpdateOnContainerAtEnd();
    static_cast<void>(m_handler.StopHandling());  // on the way out
}
