#pragma once

// Whether the main display is asleep, for work that only makes sense while someone may look at
// the screen. Answered from state the backend keeps, never by asking the system at the call, so
// it is cheap enough for every battery reading. One process-wide instance
// (`Platform::displaySleep()`), used on the main thread.
class DisplaySleep {
public:
    virtual ~DisplaySleep() = default;
    virtual bool isAsleep() = 0;
};
