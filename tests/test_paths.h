#pragma once

#include <QString>

// Where the tests find the checkout, the build and the programs they start. The build writes the
// answers into one small generated source (test_paths.cpp in the build folder), so every other test
// source compiles the same in any clone and the compiler cache serves it there too.
namespace testpaths {

QString sourceDir();  // the checkout
QString buildDir();   // the build folder
QString fixtures();   // tests/fixtures in the checkout
QString program();    // the kestrin program the build made

// Programs the build makes for the tests that start them.
QString helperProgram();   // the privileged helper
QString helperProbe();     // a client that talks to the helper's socket
QString panelX11Helper();  // a window placed where the panel's X11 tests want it
QString quitTarget();      // a window that is asked to close
QString bareWindow();      // a window that names no process (no _NET_WM_PID)

}  // namespace testpaths
