#pragma once

#include <cstdint>

class QORSession;

/// The PLM operation that is running. The repository layer gives further values their meaning.
enum class QORPLMActiveContext : std::uint32_t { QORPLMNoPersistAction = 0 };
using enum QORPLMActiveContext;

/// The import that is running; any other value names one.
enum class QORPLMImportContext : std::uint32_t { QORPLMNoImportAction = 0 };
using enum QORPLMImportContext;

namespace DowngradeRunning {
/// The downgrade to the older product generation that is running.
enum class Action : std::uint32_t { None = 0, ToPart = 1, ToShape = 2 };
}  // namespace DowngradeRunning

/// Base of the session's private data.
class QORTyxSessionContext {
public:
    explicit QORTyxSessionContext(QORSession* session)
        : m_session(session)
    {
    }
    virtual ~QORTyxSessionContext() = default;

    QORSession* GetSession() const { return m_session; }

private:
    QORSession* m_session;
};

/// Base of the classes of session services. Making one makes the session "DefaultSession" when there is no session.
class QORTyxSessionService {
public:
    explicit QORTyxSessionService(QORTyxSessionContext* context = nullptr);
    virtual ~QORTyxSessionService() = default;
};
