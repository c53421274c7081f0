#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/text/QORUnicodeString.h"

/// Lets one container be modified during a save. Start it and stop it before it is destroyed.
class QORTyxSessionFilterForSaveTransaction {
public:
    enum class State : unsigned { Ready = 0, Filtering = 1, Stopped = 2, Invalid = 4, Failed = 8, Denied = 16 };

    QORTyxSessionFilterForSaveTransaction(QORBaseUnknown* container, const QORUnicodeString& reason);
    QORTyxSessionFilterForSaveTransaction(const QORTyxSessionFilterForSaveTransaction&) = delete;
    ~QORTyxSessionFilterForSaveTransaction();

    /// S_FALSE when no special step denies recording.
    [[nodiscard]] HRESULT StartFiltering();
    [[nodiscard]] HRESULT StopFiltering();

    State GetState() const { return m_state; }

private:
    friend class SessionUndoErrorManager;

    QORBaseUnknown* GetFilteringKey() const;
    [[nodiscard]] HRESULT Enter(State state, HRESULT result, const char* traceFormat);

    unsigned m_number;
    QORBaseUnknown_var m_holder;
    State m_state;
};
