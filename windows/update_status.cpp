/*
 * Turns the body of a fetched release feed into an UpdateStatus and words that status for display.
 * The state is settled once, when the feed is read; the headline and explanation are worked out
 * from the stored fields each time they are asked for. The failure cause affects the wording only
 * in the failed state.
 */
#include "windows/update_status.h"

#include "platform/localization.h"
#include "windows/release_feed.h"

UpdateStatus UpdateStatus::fromFeed(const QByteArray& body, const QString& currentVersion) {
    const auto release = ReleaseFeed::parse(body);
    if (!release) return failedWith(Failure::invalidFeed);
    const auto order = ReleaseFeed::compareVersions(release->latestVersion, currentVersion);
    // An empty order means the two versions could not be compared. That counts as an invalid feed
    // even though the body parsed, and must be ruled out before the dereference below.
    if (!order) return failedWith(Failure::invalidFeed);
    if (*order > 0) return {State::updateAvailable, release->latestVersion, release->pageUrl};
    // Equal and lower feed versions both land here, so latestVersion may be older than the running
    // one; pageUrl stays empty.
    return {State::upToDate, release->latestVersion};
}

QString UpdateStatus::title() const {
    switch (state) {
        case State::idle:
            return {};
        case State::checking:
            return localized("Checking for updates…");
        case State::upToDate:
            return localized("You’re up to date!");
        case State::updateAvailable:
            return localized("A new version of Brightwell is available!");
        case State::failed:
            return localized("Update Error!");
    }
    return {};
}

QString UpdateStatus::message(const QString& currentVersion) const {
    switch (state) {
        case State::idle:
        case State::checking:
            return {};
        case State::upToDate:
            return localized("Brightwell %@ is currently the newest version available.", {currentVersion});
        case State::updateAvailable:
            return localized(
                "Brightwell %@ is now available — you have %@. Its page tells what is new and "
                "how to install it.",
                {latestVersion, currentVersion});
        case State::failed:
            break;
    }
    switch (failure) {
        // A failed status that carries no cause gets the unreachable text instead of a blank one.
        case Failure::none:
        case Failure::unreachable:
            return localized("The update server could not be reached. Try again later.");
        case Failure::timedOut:
            return localized("The update server did not answer in time. Try again later.");
        case Failure::untrusted:
            return localized("The update server’s identity could not be verified.");
        case Failure::insecureRedirect:
            return localized("The update server sent the check to an address that is not secure.");
        case Failure::invalidFeed:
            return localized("The update server’s answer could not be read.");
    }
    return {};
}
