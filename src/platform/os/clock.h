/// Tick counts and sleeping.
#pragma once

#include "oxar/com/types.h"

extern "C" {

/// Milliseconds since some moment; wraps after 49 days.
DWORD GetTickCount();
void Sleep(DWORD milliseconds);

}  // extern "C"

namespace oxar {

/// What `GetTickCount` and `Sleep` go through on Linux. Any thread may call it.
class Clock {
public:
    virtual DWORD Ticks() = 0;
    virtual void Wait(DWORD milliseconds) = 0;

protected:
    ~Clock() = default;
};

/// Puts a clock in the place of the real one (null puts that back) and answers the one before. Not on Windows.
Clock* ReplaceClock(Clock* clock);

}  // namespace oxar
