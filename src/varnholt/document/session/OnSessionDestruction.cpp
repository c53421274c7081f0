#include "varnholt/document/session/OnSessionDestruction.h"

#include "varnholt/document/session/QORSession.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/object/NeverFreed.h"
#include "varnholt/platform/object/ScopeExit.h"

#include <utility>
#include <vector>

namespace {

struct QORTyxOnSessionDestructionEntry {
    void (*function)() = nullptr;
    QORBaseUnknown** staticPointer = nullptr;
    int flags = 0;

    bool Has(int flag) const { return (flags & flag) != 0; }

    void Run() const
    {
        if (function)
            function();
        else if (QORBaseUnknown* object = std::exchange(*staticPointer, nullptr))
            object->Release();
    }
};

std::vector<QORTyxOnSessionDestructionEntry>& Entries()
{
    static auto* const entries =
        varnholt::NeverFreed<std::vector<QORTyxOnSessionDestructionEntry>>();  // used while the process exits
    return *entries;
}

bool sOnQORSessionDestruction = false;

int Register(const QORTyxOnSessionDestructionEntry& entry)
{
    QOR_ASSERT_TEXT(entry.function || entry.staticPointer, "(NULL!=iFunction) != (NULL!=iStaticPointer)");
    QOR_ASSERT_TEXT(entry.Has(TYX_CALL_ONCE) != entry.Has(TYX_CALL_EACH_TIME),
                    "(0!=(iFlags&TYX_CALL_ONCE)) != (0!=(iFlags&TYX_CALL_EACH_TIME))");
    QOR_ASSERT_TEXT(entry.Has(TYX_CALL_BEFORE) != entry.Has(TYX_CALL_AFTER),
                    "(0!=(iFlags&TYX_CALL_BEFORE)) != (0!=(iFlags&TYX_CALL_AFTER))");
    QOR_ASSERT(!sOnQORSessionDestruction);
    Entries().push_back(entry);
    return entry.flags;
}

}  // namespace

int QORTyxCallOnSessionDestruction(void (*function)(), int flags)
{
    return Register({.function = function, .flags = flags});
}

int QORTyxReleaseOnSessionDestruction(QORBaseUnknown** staticPointer, int flags)
{
    return Register({.staticPointer = staticPointer, .flags = flags});
}

void QORTyxRunOnSessionDestruction(int phase)
{
    const QORSession* session = QORSession::GetPtrSession();
    QOR_ASSERT_TEXT(!session == (phase == TYX_CALL_AFTER), "(NULL==session) == (iFlags==TYX_CALL_AFTER)");
    QOR_ASSERT(!sOnQORSessionDestruction);
    const varnholt::ScopedValue running(sOnQORSessionDestruction, true);

    auto& entries = Entries();
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (entry->Has(phase))
            entry->Run();
    }
    std::erase_if(entries, [&](const auto& entry) { return entry.Has(phase) && entry.Has(TYX_CALL_ONCE); });
    QOR_ASSERT(session == QORSession::GetPtrSession());
}
