#include "varnholt/platform/system/QORTime.h"

#include <ctime>

namespace {

std::optional<QORTime> fixedTime;
std::int64_t processorStart = 0;
std::int64_t elapsedStart = 0;

std::int64_t Milliseconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1'000'000;
}

}  // namespace

QORTime QORTime::GetCurrentTime()
{
    return fixedTime ? *fixedTime : QORTime(std::time(nullptr));
}

void QORResetTimes()
{
    processorStart = Milliseconds(CLOCK_PROCESS_CPUTIME_ID);
    elapsedStart = Milliseconds(CLOCK_MONOTONIC);
}

void QORGetTimes(unsigned& processorTime, unsigned& elapsedTime)
{
    processorTime = static_cast<unsigned>(Milliseconds(CLOCK_PROCESS_CPUTIME_ID) - processorStart);
    elapsedTime = static_cast<unsigned>(Milliseconds(CLOCK_MONOTONIC) - elapsedStart);
}

void varnholt::SetCurrentTime(std::optional<QORTime> time)
{
    fixedTime = time;
}
