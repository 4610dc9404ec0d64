#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// Where a check for updates stands, as the update window shows it.
struct UpdateStatus {
    enum class State { idle, checking, upToDate, updateAvailable, failed };
    enum class Failure { none, unreachable, timedOut, untrusted, insecureRedirect, invalidFeed };

    State state = State::idle;
    QString latestVersion;  // up to date or available: the feed's newest version
    QUrl pageUrl;           // available: the release's page
    Failure failure = Failure::none;

    bool operator==(const UpdateStatus&) const = default;

    static UpdateStatus checking() { return {State::checking}; }
    static UpdateStatus failedWith(Failure failure) { return {State::failed, {}, {}, failure}; }
    // The result a fetched feed gives for the running version: available when the feed's version
    // is higher, up to date when it is the same or lower, failed when the feed is not valid.
    static UpdateStatus fromFeed(const QByteArray& body, const QString& currentVersion);

    // The window's headline and explanation.
    QString title() const;
    QString message(const QString& currentVersion) const;
};
