#pragma once

#include "varnholt/platform/errors/QORError.h"

#include <utility>

/// An error frame: stops a `QORError` and keeps it; whatever else is thrown passes.
/// Where the error is not needed beyond the handler, a plain `catch (const QORError&)` does the same.
class QORXHContext {
public:
    /// False when `work` threw an error.
    template <class Work>
    [[nodiscard]] bool Run(Work&& work)
    {
        Flush();
        try {
            std::forward<Work>(work)();
        } catch (const QORError& error) {
            m_error = error.CloneSelf();
        }
        return !m_error;
    }

    /// Null when nothing was caught.
    const QORRef<QORError>& GetError() const { return m_error; }
    /// Throws the caught error on, as its own class; does nothing without one.
    void Rethrow() const
    {
        if (m_error)
            m_error->Raise();
    }
    /// Forgets the caught error.
    void Flush() { m_error = nullptr; }

private:
    QORRef<QORError> m_error;
};
