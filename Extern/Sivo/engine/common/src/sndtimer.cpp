// High-resolution timers for fades and reverb transitions.
#include "sndopt.h"
#include "sndtimer_p.h"
#include "sndwin.h"

namespace
{
bool Now(uint64_t* ticks)
{
    LARGE_INTEGER count;
    if (!QueryPerformanceCounter(&count))
        return false;
    *ticks = uint64_t(count.QuadPart);
    return true;
}

// Both the failed-creation value and 0 mean no timer; other handles are taken as record addresses
// without a check.
SndTimer* TimerOf(SND_tdhTimer handle)
{
    return handle == SND_C_NoTimer || handle == 0 ? nullptr : reinterpret_cast<SndTimer*>(handle);
}
} // namespace

SND_tdhTimer SND_fn_lCreateTimer()
{
    uint64_t now;
    if (!Now(&now))
        return SND_C_NoTimer;
    SndTimer* timer = static_cast<SndTimer*>(SND_fn_pvMallocSnd_Real(sizeof(SndTimer), 0));
    *timer = {0, now, 0};
    return reinterpret_cast<SND_tdhTimer>(timer);
}

SndReal SND_fn_rGetCurrentTime(SND_tdhTimer handle)
{
    SndTimer* timer = TimerOf(handle);
    LARGE_INTEGER frequency;
    uint64_t now;
    // A frequency below 65536 would make the divisor further down 0.
    if (!timer || !QueryPerformanceFrequency(&frequency) || frequency.QuadPart < 65536 || !Now(&now))
        return 0;
    const uint64_t end = timer->ulPaused ? timer->ullPausedAt : now;
    const uint64_t ticks = end > timer->ullStart ? end - timer->ullStart : 0;
    // Dividing by ticks per 1/65536 s gives 16.16 seconds directly, without a product that could
    // overflow. At 6553600 ticks per second the divisor is 100, so 13107200 ticks give 131072,
    // which is 2.0.
    const uint64_t seconds = ticks / (uint64_t(frequency.QuadPart) / 65536u);
    // Time never runs backwards: past 32768 s it stays at the largest value.
    return seconds > 0x7FFFFFFFu ? SndReal(0x7FFFFFFF) : SndReal(seconds);
}

void SND_fn_vResetTimer(SND_tdhTimer handle)
{
    SndTimer* timer = TimerOf(handle);
    uint64_t now;
    // A reset also ends a pause: the timer runs again from zero.
    if (timer && Now(&now))
        *timer = {0, now, 0};
}

void SND_fn_vPauseTimer(SND_tdhTimer handle)
{
    SndTimer* timer = TimerOf(handle);
    uint64_t now;
    // A second pause must not move the pause time, or the paused stretch would count as elapsed.
    if (timer && !timer->ulPaused && Now(&now))
    {
        timer->ullPausedAt = now;
        timer->ulPaused = 1;
    }
}

void SND_fn_vResumeTimer(SND_tdhTimer handle)
{
    SndTimer* timer = TimerOf(handle);
    uint64_t now;
    if (timer && timer->ulPaused && Now(&now))
    {
        timer->ulPaused = 0;
        // Moving the start by the length of the pause hides it. Started at 100, paused at 300 and
        // resumed at 1000, the start becomes 800 and the elapsed time is still 200.
        timer->ullStart += now - timer->ullPausedAt;
    }
}

void SND_fn_vDestroyTimer(SND_tdhTimer handle)
{
    SND_fn_vFreeSnd(TimerOf(handle));
}
