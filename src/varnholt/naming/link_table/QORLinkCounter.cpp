#include "varnholt/naming/link_table/QORLinkCounter.h"

#include "varnholt/platform/errors/Log.h"

#include <utility>

namespace {

constexpr int kSaveCountOverflow = 9;

}  // namespace

bool QORLinkCounter::FitsSaveCount(std::int64_t value)
{
    // Each further link would tell it again, and a document may take hundreds of thousands.
    const bool fits = std::in_range<std::int16_t>(value);
    if (!fits && !std::exchange(m_overflowReported, true))
        QORQuvOnIntegerOverflow(kSaveCountOverflow);
    return fits;
}

bool QORLinkCounter::IncCount(QORLinkCountKind kind, bool save, std::int32_t delta)
{
    const std::int64_t value = static_cast<std::int64_t>(GetCounter(kind, save)) + delta;
    const bool fits = save ? FitsSaveCount(value) : std::in_range<std::int32_t>(value);
    if (!fits || value < 0) {
        Cancel();
        return false;
    }
    QORLinkCounter::SetCount(static_cast<std::int32_t>(value), kind, save);
    return true;
}

void QORLinkCounter::SetCount(std::int32_t value, QORLinkCountKind kind, bool save)
{
    if (!save) {
        m_counts[static_cast<int>(kind)] = value;
        return;
    }
    FitsSaveCount(value);
    m_saveCounts[static_cast<int>(kind)] = static_cast<std::int16_t>(value);
}

void QORLinkCounter::StartTransaction()
{
    m_start = GetCount(QORLinkCountKind::Session) > 0 ? Start::InUse : Start::Unused;
    OStartTransaction();
}

bool QORLinkCounter::TellsOnCommit() const
{
    const bool isInUse = GetCount(QORLinkCountKind::Session) > 0;
    return (m_start == Start::Unused && isInUse) || (m_start == Start::InUse && !isInUse);
}

void QORLinkCounter::Commit()
{
    if (m_start == Start::Cancelled)
        return;
    const bool isInUse = GetCount(QORLinkCountKind::Session) > 0;
    if (m_start == Start::Unused && isInUse)
        OnSessionValuate();
    else if (m_start == Start::InUse && !isInUse)
        OnSessionRelease();
    OCommit();
}
