#pragma once

#include "widgetdata/widget_snapshot.h"

#include <QString>

#include <optional>

// Where the application leaves the widget's snapshot and the widget program finds it: the file
// "widget-snapshot.json" in the shared container folder, $XDG_DATA_HOME/Kestrin/group/ (made
// with mode 0700; never reached through a link in its place, nor under a folder another user can
// write). KESTRIN_GROUP_DIR names another folder (an absolute path); set but empty, or
// relative, there is no container.
namespace WidgetSnapshotFile {

inline constexpr const char* kFileName = "widget-snapshot.json";

// The file's path, worked out afresh at every call; none without a container.
std::optional<QString> fileURL();
// Writes the file atomically (a reader sees the old one or the new one, never a mixture), making
// its folder first. False without a container or when anything fails; nothing is logged.
bool write(const WidgetSnapshot& snapshot);
// The snapshot in the file; none when there is no container or file, or it cannot be read whole.
std::optional<WidgetSnapshot> read();

}  // namespace WidgetSnapshotFile
