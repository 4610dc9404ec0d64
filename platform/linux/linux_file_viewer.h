#pragma once

#include <QDBusConnection>
#include <QString>
#include <QUrl>

#include <functional>

// Showing a file selected in the desktop's file manager: the freedesktop FileManager1 service on
// the session bus is asked to show the file's URI. Where no file manager answers (no session bus,
// no such service, an error, or no answer in time), the file's folder is opened with the desktop's
// default application instead, without the file selected.
namespace LinuxFileViewer {

inline const QString kService = QStringLiteral("org.freedesktop.FileManager1");
inline const QString kPath = QStringLiteral("/org/freedesktop/FileManager1");
inline const QString kInterface = QStringLiteral("org.freedesktop.FileManager1");
inline const QString kShowItems = QStringLiteral("ShowItems");
constexpr int kCallTimeoutMilliseconds = 2000;

// Asks `bus` and returns at once; `openFolder` gets the folder's URL if the file manager fails.
void reveal(const QString& path, const QDBusConnection& bus, const std::function<void(const QUrl&)>& openFolder);

// Opens `url` with the desktop's default application (xdg-open), the URL as its one argument.
void openWithDefaultApplication(const QUrl& url);

}  // namespace LinuxFileViewer
