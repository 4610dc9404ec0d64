#include "alerts/sticky_walkthrough.h"

void runStickyWalkthrough() {}
