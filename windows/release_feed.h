#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The release feed the updater reads: one small JSON object at an HTTPS address set when the
// program is built, naming the newest release and the page that describes it:
//
//   { "latestVersion": "1.2.0", "pageURL": "https://example.org/brightwell/releases/1.2.0" }
//
// Versions are dot-separated whole numbers; the page must be an HTTPS address. Other members are
// ignored. The program never downloads or runs anything named by the feed: it only shows the page.
namespace ReleaseFeed {

// Feeds larger than this are not feeds.
constexpr qint64 kMostFeedBytes = 64 * 1024;

struct Release {
    QString latestVersion;
    QUrl pageUrl;

    bool operator==(const Release&) const = default;
};

// The feed's release; nothing when the text is not such an object, the version is not a version
// or the page is not an HTTPS address.
std::optional<Release> parse(const QByteArray& json);

// "1.10.2" as {1, 10, 2}; nothing unless the text is whole numbers joined by single dots.
std::optional<QList<qint64>> versionComponents(const QString& version);
// Compares component by component, a missing component counting as 0 ("1.2" equals "1.2.0",
// "1.10" is above "1.9"); negative, 0 or positive; nothing when either is no version.
std::optional<int> compareVersions(const QString& left, const QString& right);

// An HTTPS address with a host: the only kind the updater fetches or shows.
bool isSecureAddress(const QUrl& url);

}  // namespace ReleaseFeed
