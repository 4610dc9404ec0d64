#pragma once

#include "platform/window_list.h"

// A window list the test sets; nothing by default (as without an X server).
class FakeWindows final : public WindowList {
public:
    std::optional<WindowListing> windows() override { return listing; }

    std::optional<WindowListing> listing;
};
