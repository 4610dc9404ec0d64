#pragma once

#include <QObject>
#include <QtGlobal>

// The program lives in the status area and shows itself as a regular application only while one
// of its own windows is open. A window counts itself by owning a `Guard` for as long as it is
// open: the count rises when the guard is made and falls when it is destroyed, so a window is
// counted once and a close with no window, or a second close, changes nothing.
namespace WindowCount {

// One open window. Parented to the window it counts (destroyed with it), or held by a window that
// stays alive while hidden and drops the guard when it hides.
class Guard : public QObject {
public:
    explicit Guard(QObject* window = nullptr);
    ~Guard() override;
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
};

qint64 openWindowCount();

// Marks a quit the user asked for inside the program; nothing sets it back.
void requestQuit();
bool userRequestedQuit();

}  // namespace WindowCount
