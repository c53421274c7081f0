#include "varnholt/loading/services/QORTyxIxoVRIMRecorder.h"

#include "varnholt/base/settings/QORTyxVariables.h"
#include "varnholt/document/session/QORTyxSessionPrivateData.h"
#include "varnholt/platform/components/QORProxySpace.h"
#include "varnholt/platform/object/Registration.h"

#include <utility>

QOR_DEFINE_CLASS(QORQuVUndoRedoMemento);

QORQuVUndoRedoMemento::QORQuVUndoRedoMemento(QORVrimUndoRedoOperation* operation)
    : QORTyxUndoRedoMemento(TYX_MODIFYING)
    , m_operation(operation)
{
    if (m_operation)
        m_operation->LinkMemento(this);
}

QORQuVUndoRedoMemento::~QORQuVUndoRedoMemento()
{
    Flush();
}

HRESULT QORQuVUndoRedoMemento::Redo(QORTyxSessionUndoContext&, TyxUndoRedoErrorId&)
{
    if (m_operation)
        static_cast<void>(m_operation->Redo());  // answers only S_OK, or S_FALSE once its relation has gone
    return S_OK;
}

HRESULT QORQuVUndoRedoMemento::Undo(QORTyxSessionUndoContext&, TyxUndoRedoErrorId&)
{
    if (m_operation)
        static_cast<void>(m_operation->Undo());  // answers only S_OK, or S_FALSE once its relation has gone
    return S_OK;
}

void QORQuVUndoRedoMemento::ChangeComponentState(QORComponentState from, QORComponentState to, const void* context)
{
    if (to == QORComponentState::Dead)
        Flush();
    QORTyxUndoRedoMemento::ChangeComponentState(from, to, context);
}

void QORQuVUndoRedoMemento::Flush()
{
    if (QORVrimUndoRedoOperation* const operation = std::exchange(m_operation, nullptr))
        operation->Flush(QORVrimUndoRedoOperation::FlushReason::MementoDied);
}

QORQuVUndoRedoMementoFactory::QORQuVUndoRedoMementoFactory(QORVrimUndoRedoOperation* operation)
    : QORTyxUndoRedoMementoFactory(TYX_MODIFYING)
    , m_operation(operation)
{
}

HRESULT QORQuVUndoRedoMementoFactory::BuildMemento(QORTyxUndoRedoMemento*& memento) const
{
    memento = new QORQuVUndoRedoMemento(m_operation.Get());
    return S_OK;
}

QORTyxIxoVRIMRecorder::QORTyxIxoVRIMRecorder(const QORProxySpace& target, QORBaseUnknown* object)
    : QORWixSessionRecorder(TYX_R_SPECIALVRIM)
{
    if (target)
        JoinCurrentTransaction(TYX_R_SPECIALVRIM);
    m_recordedObject = object;
}

bool QORTyxIxoVRIMRecorder::CanRecord() const
{
    return GetState() == ObjectState::Initialized && QORWixSessionRecorder::CanRecord();
}

HRESULT QORTyxIxoVRIMRecorder::RecordMemento(const QORTyxUndoRedoMementoFactory& factory, QORTyxMementoId& id)
{
    QOR_ASSERT_TEXT(m_type == TYX_R_SPECIALVRIM, "m_recordtype==TYX_R_SPECIALVRIM");
    return RefusesAsReadOnly(factory) ? E_FAIL : QORWixSessionRecorder::RecordMemento(factory, id);
}

bool QORTyxIxoVRIMRecorder::RefusesAsReadOnly(const QORTyxUndoRedoMementoFactory& factory) const
{
    using Session = QORTyxSessionPrivateData;

    const std::uint8_t flags = factory.GetAllFlags();
    if (QORTyxVariables::GubINZilAttributeSave() || !m_recordedObject || !m_transaction || (flags & TYX_READONLY_EXEMPT)
        || !Session::IsGubNativeReadOnlyComponent(m_recordedObject.Get()))
        return false;

    const bool anyModification = varnholt::IntVariable<"TYX_GubINZilNonDirtyfyingModificationError", 1>() != 0;
    const std::uint8_t modifying = anyModification ? TYX_MODIFYING : TYX_MODIFYING | TYX_DIRTY;
    if ((flags & modifying) != modifying || m_mode == TyxRecordMode::Undefined || m_mode == TyxRecordMode::Replaying)
        return false;
    return KeepsMementos() ? Session::CancelGubNativeModification() : Session::RaiseGubNativeModificationError();
}
