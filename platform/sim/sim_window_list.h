#pragma once

#include "platform/window_list.h"

#include <QString>

// The simulated display's windows, from "windows.json":
//   { "windowManagerPid": 310,
//     "windows": [ { "id": 4194307, "pid": 412, "class": "Firefox", "instance": "Navigator",
//                    "type": "normal", "skipTaskbar": false }, … ] }
// "type" is "normal" (also when left out), "dialog", "dock", "desktop" or anything else for other
// windows. No file: a display without a window list (as in a Wayland session). Read afresh on
// every call.
class SimWindowList final : public WindowList {
public:
    static constexpr const char* kFile = "windows.json";

    explicit SimWindowList(QString folder);
    std::optional<WindowListing> windows() override;

private:
    QString folder_;
};
