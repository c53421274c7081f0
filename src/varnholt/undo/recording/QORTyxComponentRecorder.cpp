/*
 * Binds a recorder to the session object of a PLM component, given by its id or by the component
 * from which the id is taken, and then joins the current transaction.
 */
#include "varnholt/undo/recording/QORTyxComponentRecorder.h"

#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/system/Switches.h"

QORTyxComponentRecorder::QORTyxComponentRecorder(const QORComponentId& component)
    : QORWixSessionRecorder(TYX_R_COMPONENT)
{
    Init(component);
}

QORTyxComponentRecorder::QORTyxComponentRecorder(QORIPLMComponent* component)
    : QORWixSessionRecorder(TYX_R_COMPONENT)
{
    QOR_ASSERT_TEXT(component, "iComp");
    QORComponentId id;
    const HRESULT result = QORComponentId::Get(component, id);
    QOR_ASSERT_TEXT(SUCCEEDED(result), "SUCCEEDED(RC)");
    Init(id);
}

void QORTyxComponentRecorder::Init(const QORComponentId& component)
{
    const bool needsLiveObject = !varnholt::IsDefined<"RemoveCheckOnComponentRecorder">();
    QORBaseUnknown* const object = component.GetObjectInSession();
    // Leaves the recorder outside any transaction and its state `Uninitialized`, by which
    // `GetState` tells it from one that was set up.
    if (needsLiveObject && (!object || object->IsNull()))
        return;

    m_recordedObject = QORImplOf(object);
    JoinCurrentTransaction(TYX_R_COMPONENT);
    m_state = ObjectState::Initialized;
}
