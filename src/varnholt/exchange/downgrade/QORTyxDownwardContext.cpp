/*
 * Keeps one list of running downgrades per kind, with the newest entry at the back. Each factory
 * returns a handler that adds an entry when it is built and removes it when it is destroyed, so
 * the caller has to hold the reference for as long as the downgrade should count as running. The
 * two queries copy out the back entry and leave their outputs untouched when the list is empty.
 */
#include "varnholt/exchange/downgrade/QORTyxDownwardContext.h"

#include "varnholt/platform/errors/Log.h"

#include <list>

namespace {

struct ZilToGub {
    QORTyxDowngradeMode mode;
    QORUnicodeString release;
};

struct ZilToZil {
    QORUnicodeString originLevel;
    QORUnicodeString minimalVersion;
};

// The list is a static of each instantiation, so the two kinds never mix. List iterators survive
// changes to other entries, so handlers may end in any order. A copy would erase the same entry
// twice.
template <class Downgrade>
class RunningHandler : public QORQuvSharable {
public:
    explicit RunningHandler(Downgrade downgrade)
        : m_place(Running().insert(Running().end(), std::move(downgrade)))
    {
    }
    RunningHandler(const RunningHandler&) = delete;
    ~RunningHandler() override { Running().erase(m_place); }

    static const Downgrade* Current() { return Running().empty() ? nullptr : &Running().back(); }

private:
    static std::list<Downgrade>& Running()
    {
        static std::list<Downgrade> running;
        return running;
    }

    typename std::list<Downgrade>::iterator m_place;
};

QORTyxDowngradeMode InheritedMode()
{
    if (const ZilToGub* current = RunningHandler<ZilToGub>::Current())
        return current->mode;
    QORSysLogAbend("ZilToGubDownwardRunningHandler : no mode defined");
    return QORTyxDowngradeMode::AsSpec;
}

}  // namespace

QORRef<QORQuvSharable> QORTyxDownwardContext::CreateZilToGubRunningHandler(QORTyxDowngradeMode mode,
                                                                           const QORUnicodeString& release)
{
    // The mode is resolved before the new entry is inserted, so Unchanged (-1, below AsSpec at 0)
    // takes the mode of the enclosing downgrade: inside an AsResult one it becomes AsResult, with
    // the new release.
    return QORMakeRef<RunningHandler<ZilToGub>>(
        ZilToGub{mode < QORTyxDowngradeMode::AsSpec ? InheritedMode() : mode, release});
}

QORRef<QORQuvSharable> QORTyxDownwardContext::CreateZilToZilRunningHandler(const QORUnicodeString& originLevel,
                                                                           const QORUnicodeString& minimalVersion)
{
    return QORMakeRef<RunningHandler<ZilToZil>>(ZilToZil{originLevel, minimalVersion});
}

bool QORTyxDownwardContext::isZilToGubDownwardRunning(QORTyxDowngradeMode& mode, QORUnicodeString& release)
{
    const ZilToGub* current = RunningHandler<ZilToGub>::Current();
    if (!current)
        return false;
    mode = current->mode;
    release = current->release;
    return true;
}

bool QORTyxDownwardContext::isZilToZilDownwardRunning(QORUnicodeString& originLevel, QORUnicodeString& minimalVersion)
{
    const ZilToZil* current = RunningHandler<ZilToZil>::Current();
    if (!current)
        return false;
    originLevel = current->originLevel;
    minimalVersion = current->minimalVersion;
    return true;
}
