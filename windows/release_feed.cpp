/*
 * Turns the feed's bytes into a release and puts two version texts in order, with an empty
 * optional for whatever fails. `parse` accepts a version only if `versionComponents` can split it,
 * the same test `compareVersions` relies on, so the version of a parsed release can always be
 * compared. Nothing here keeps state between calls.
 */
#include "windows/release_feed.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace ReleaseFeed {

std::optional<Release> parse(const QByteArray& json) {
    if (json.size() > kMostFeedBytes) return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue version = object.value("latestVersion");
    const QJsonValue page = object.value("pageURL");
    // A missing member reads as an undefined value, so it is refused here just like one of the
    // wrong type.
    if (!version.isString() || !page.isString()) return std::nullopt;
    if (!versionComponents(version.toString())) return std::nullopt;
    const QUrl pageUrl(page.toString(), QUrl::StrictMode);
    if (!isSecureAddress(pageUrl)) return std::nullopt;
    return Release{version.toString(), pageUrl};
}

std::optional<QList<qint64>> versionComponents(const QString& version) {
    // Nine digits keep every component well inside 64 bits.
    constexpr qsizetype kMostDigits = 9;
    QList<qint64> components;
    // The split keeps empty parts, so "1..2" and "1." each yield one and are refused below.
    for (const QString& part : version.split('.')) {
        if (part.isEmpty() || part.size() > kMostDigits) return std::nullopt;
        if (!std::all_of(part.begin(), part.end(), [](QChar c) { return c >= '0' && c <= '9'; })) {
            return std::nullopt;
        }
        components.append(part.toLongLong());
    }
    return components;
}

std::optional<int> compareVersions(const QString& left, const QString& right) {
    const auto a = versionComponents(left);
    const auto b = versionComponents(right);
    if (!a || !b) return std::nullopt;
    const qsizetype count = std::max(a->size(), b->size());
    for (qsizetype i = 0; i < count; ++i) {
        // "1.2" against "1.2.1" gives 0 against 1 in the third place, so the result is -1.
        const qint64 x = i < a->size() ? a->at(i) : 0;
        const qint64 y = i < b->size() ? b->at(i) : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

bool isSecureAddress(const QUrl& url) {
    return url.isValid() && url.scheme() == "https" && !url.host().isEmpty();
}

}  // namespace ReleaseFeed
