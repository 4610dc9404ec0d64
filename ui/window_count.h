#pragma once

#include <QtGlobal>

// The program lives in the status area and shows itself as a regular application only while one
// of its own windows is open. Every window applies these rules when it opens and closes.
namespace WindowCount {

enum class ActivationPolicy { Accessory, Regular };

void windowOpened();
void windowClosed();

qint64 openWindowCount();
ActivationPolicy activationPolicy();

// Marks a quit the user asked for inside the program; nothing sets it back.
void requestQuit();
bool userRequestedQuit();

}  // namespace WindowCount
