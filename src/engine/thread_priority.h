// Thread priorities as the game names them, and a best-effort way to apply one to the calling thread. Plain
// POSIX, here at the bottom so that every layer that runs threads of its own (the intro, the animation
// timer, the busy panels) can use it.
#pragma once

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

// Sets the calling thread's scheduling weight (its nice value). Raising a thread above normal needs a
// privilege that a desktop user rarely has; the thread then simply keeps its priority.
inline void SetCurrentThreadPriority(TThreadPriority priority)
{
    static constexpr int kNice[] = {19, 10, 5, 0, -5, -10, -15};
    if (priority < tpIdle || priority > tpTimeCritical) return;
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), kNice[priority]);
}
