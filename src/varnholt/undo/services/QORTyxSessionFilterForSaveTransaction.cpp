/*
 * Registers a container with the undo error manager for the length of a save, and tracks in a
 * small state machine how far that has come. The way through is Ready, Filtering, Stopped; Denied
 * is a harmless end in which nothing was registered, while Invalid and Failed record errors.
 * StartFiltering and StopFiltering make their changes of state through Enter, which also traces
 * them.
 */
#include "varnholt/undo/services/QORTyxSessionFilterForSaveTransaction.h"

#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/undo/QORWixUndoRedoMemento.h"
#include "varnholt/undo/services/SessionUndoErrorManager.h"

#include <cstdio>

namespace {

constexpr const char* kInvalid = "QORTyxSessionFilterForSaveTransaction is invalid";
unsigned g_filterCount = 0;

}  // namespace

QORTyxSessionFilterForSaveTransaction::QORTyxSessionFilterForSaveTransaction(QORBaseUnknown* container,
                                                                             const QORUnicodeString& reason)
    : m_number(++g_filterCount)
    , m_holder(QORImplOf(container))
    , m_state(container ? State::Ready : State::Invalid)
{
    // A null container still gives an object, but an Invalid one: StartFiltering and StopFiltering
    // then answer E_FAIL without asking the manager.
    if (!container)
        QORSysLogAbend(kInvalid);
    if (UndoErrorManager().IsDebugging(SessionUndoDebug::Record)) {
        std::fprintf(
            stderr, "[I] TYX-SUDO : QORTyxSessionFilterForSaveTransaction[csfst%d] cont [%s,0x%X] state(%X) => %s \n",
            m_number, container ? container->IsA() : "NullCont", QORWixUndoRedoMemento::ShownKeyOf(m_holder.Get()),
            static_cast<unsigned>(m_state), reason.ConvertToChar());
    }
}

QORTyxSessionFilterForSaveTransaction::~QORTyxSessionFilterForSaveTransaction()
{
    // In these three states there is no filter left to remove. Ready is not among them, so a
    // filter that was made but never started is reported as well.
    if (m_state == State::Stopped || m_state == State::Invalid || m_state == State::Denied)
        return;
    QORSysLogAbend(kInvalid);
    static_cast<void>(UndoErrorManager().RemoveFilterOnError(*this));  // on the way out, already reported
}

HRESULT QORTyxSessionFilterForSaveTransaction::StartFiltering()
{
    constexpr const char* kTrace =
        "[I] TYX-SUDO : QORTyxSessionFilterForSaveTransaction::StartFiltering[csfst%d] => hr=%X state(%X->%X) \n";
    if (m_state == State::Invalid)
        return Enter(m_state, E_FAIL, kTrace);
    const HRESULT result = UndoErrorManager().AddFilterOnError(*this);
    // Refusal is no error to the caller: S_FALSE passes SUCCEEDED, and the Denied state makes the
    // matching StopFiltering answer S_OK, so callers can pair the two without a special case.
    if (result == E_ACCESSDENIED)
        return Enter(State::Denied, S_FALSE, kTrace);
    return Enter(SUCCEEDED(result) ? State::Filtering : State::Failed, result, kTrace);
}

HRESULT QORTyxSessionFilterForSaveTransaction::StopFiltering()
{
    constexpr const char* kTrace =
        "[I] TYX-SUDO : QORTyxSessionFilterForSaveTransaction::StopFiltering[csfst%d] => hr=%X state(%X->%X) \n";
    // The state is left as it is, so stopping a second time answers E_FAIL but the filter remains
    // Stopped.
    if (m_state != State::Filtering)
        return Enter(m_state, m_state == State::Denied ? S_OK : E_FAIL, kTrace);
    const HRESULT result = UndoErrorManager().RemoveFilterOnError(*this);
    return Enter(SUCCEEDED(result) ? State::Stopped : State::Failed, result, kTrace);
}

HRESULT QORTyxSessionFilterForSaveTransaction::Enter(State state, HRESULT result, const char* traceFormat)
{
    // Traced before the assignment, as the format shows the old state and then the new one.
    if (UndoErrorManager().IsDebugging(SessionUndoDebug::Record))
        std::fprintf(stderr, traceFormat, m_number, result, static_cast<unsigned>(m_state),
                     static_cast<unsigned>(state));
    m_state = state;
    return result;
}

// The manager's way to the container, as a friend class. The pointer is borrowed from m_holder,
// and null is not expected here.
QORBaseUnknown* QORTyxSessionFilterForSaveTransaction::GetFilteringKey() const
{
    QOR_ASSERT(!!m_holder);
    return m_holder.Get();
}
