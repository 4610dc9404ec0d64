#pragma once

// The scripted demonstration of the sticky low-battery pill ("--teststicky"). The pill comes with
// the island; until then the walkthrough has nothing to show and returns at once.
void runStickyWalkthrough();
