/*
 * Serves the inline counting of the header: reporting and refusing a value out of range, setting a
 * count outright, and telling at commit which way the session count crossed 0.
 */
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

bool QORLinkCounter::RefuseCount(std::int64_t value, bool save)
{
    // A refused save count of -1 fits 16 bits and goes unreported, whereas 32768 is reported.
    if (save)
        FitsSaveCount(value);
    Cancel();
    return false;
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

void QORLinkCounter::TellSessionChange()
{
    // `Commit` comes here only after a crossing of 0, so a start other than `Unused` was `InUse`.
    if (m_start == Start::Unused)
        OnSessionValuate();
    else
        OnSessionRelease();
}
