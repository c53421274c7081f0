/*
 * Supplies the default answers of an undo observer, the checked list of transaction ids, and the
 * services that subscribe observers to the session's manager. The services only find an existing
 * manager and never make one. An observer must cancel its subscription before it dies, and the
 * destructor reports one that is still listed.
 */
#include "varnholt/undo/services/QORTyxUndoRedoObserver.h"

#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/system/Switches.h"
#include "varnholt/platform/undo/WixSessionUndoErrorManager.h"
#include "varnholt/undo/manager/QOREModelUndoRedoManager.h"
#include "varnholt/undo/services/QORTyxSessionUndoInternalServices.h"

QOR_DEFINE_CLASS(QORTyxUndoRedoObserver);

namespace {
constexpr int kStillSubscribedError = 120;
}

std::uint32_t QORTyxSessionUndoTransactionIdVector::GetElem(int index) const
{
    QOR_ASSERT(index >= 0 && index < Size());
    return m_ids[index];
}

void QORTyxSessionUndoTransactionIdVector::InsertElem(std::uint32_t id, int index)
{
    // Index -1 puts the id in front and Size() - 1 puts it at the end. Inserting 8 after index 0
    // of {7, 9} gives {7, 8, 9}; an empty list accepts only -1.
    QOR_ASSERT_TEXT(index >= -1 && index < Size(), "0 == m_list.InsertAt(iPos + 1, iElem)");
    m_ids.insert(m_ids.begin() + (index + 1), id);
}

QORTyxUndoRedoObserver::~QORTyxUndoRedoObserver()
{
    // Defining noCheckRemoveObserverFromList skips the search, and no manager means nothing to
    // check.
    const bool checks = !varnholt::IsDefined<"noCheckRemoveObserverFromList">();
    const QOREModelUndoRedoManager* const manager =
        checks ? QORTyxSessionUndoInternalServices::FindSessionUndoObject() : nullptr;
    // Only whether the observer is found matters; `type` is there to satisfy the call. The derived
    // part is already destroyed, so a virtual call for the name could not reach an override, and
    // the literal loses nothing.
    if (TyxObserverType type; manager && manager->FindObserver(this, type))
        WixUndoErrorManager().RaiseError(TyxSessionUndoErrorKind::Operation, kStillSubscribedError, "NoObserverId");
}

HRESULT QORTyxUndoRedoObserver::ObserverUpdate(Event, std::uint32_t, CommandTransactionType)
{
    return E_UNEXPECTED;
}

HRESULT QORTyxUndoRedoObserver::ObserverUpdate(Event, std::uint32_t, const TyxUndoRedoContext&)
{
    return E_NOTIMPL;
}

HRESULT QORTyxUndoRedoObserver::ObserverUpdate(Event, std::uint32_t, std::uint32_t, const QORTyxSessionUndoContext&)
{
    return E_NOTIMPL;
}

HRESULT QORTyxUndoRedoObserver::ObserverUpdate(Event, std::uint32_t, std::uint32_t)
{
    // E_NOTIMPL counts as acceptance, so an observer that does not care about deletions need not
    // override this.
    return E_NOTIMPL;
}

bool QORTyxUndoRedoObserver::ObserverRequest(const Ids&)
{
    return true;
}

const char* QORTyxUndoRedoObserver::GetObserverIdentifer() const
{
    return "NoObserverId";
}

HRESULT QORTyxUndoRedoObserverServices::ObserverSubscription(QORTyxUndoRedoObserver* observer, TyxObserverType type,
                                                             std::uint32_t& transactionId)
{
    QOREModelUndoRedoManager* const manager = QORTyxSessionUndoInternalServices::FindSessionUndoObject();
    // On E_FAIL `transactionId` is not written, so do not read it then.
    return manager ? manager->AddObserver(observer, type, transactionId) : E_FAIL;
}

HRESULT QORTyxUndoRedoObserverServices::ObserverCancelSubscription(QORTyxUndoRedoObserver* observer,
                                                                   TyxObserverType type)
{
    QOREModelUndoRedoManager* const manager = QORTyxSessionUndoInternalServices::FindSessionUndoObject();
    return manager ? manager->RemoveObserver(observer, type) : E_FAIL;
}

TyxUndoRedoMode QORTyxUndoRedoObserverServices::GetUndoRedoManagerMode()
{
    const QOREModelUndoRedoManager* const manager = QORTyxSessionUndoInternalServices::FindSessionUndoObject();
    // The absence of a session shows as a mode, not as an error.
    return manager ? manager->GetMode() : TYX_UNR_NOTSTARTED;
}
