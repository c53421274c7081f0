#pragma once

#include <compare>
#include <cstdint>
#include <optional>

/// A moment, in whole seconds since 1970. The default value, zero, stands for none.
class QORTime {
public:
    constexpr QORTime() = default;
    constexpr explicit QORTime(std::int64_t seconds)
        : m_seconds(seconds)
    {
    }

    static QORTime GetCurrentTime();

    constexpr std::int64_t Gettime_t() const { return m_seconds; }
    constexpr auto operator<=>(const QORTime&) const = default;

private:
    std::int64_t m_seconds = 0;
};

/// Starts the process's stopwatch anew.
void QORResetTimes();

/// The milliseconds of processor time and of elapsed time since QORResetTimes.
void QORGetTimes(unsigned& processorTime, unsigned& elapsedTime);

namespace varnholt {

/// Stops the clock of QORTime::GetCurrentTime at a moment, for results that repeat; no value lets it run again.
void SetCurrentTime(std::optional<QORTime> time);

}  // namespace varnholt
