/*
 * Runs one release check at a time: a GET of the feed whose outcome becomes an UpdateStatus,
 * announced by signal and shown in a window. checkForUpdates() sends the request and wires its
 * handlers. Cancelling, a refused redirect and an oversized body merely note the reason and abort;
 * finish() then turns that note, the network error or the body into the result. canCheck_ stays
 * false from the start of a check until finish(), which keeps a second one from starting.
 */
#include "app/updater_controller.h"

#include "windows/release_feed.h"
#include "windows/update_status_window.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

#ifndef KESTRIN_UPDATE_FEED_URL
#define KESTRIN_UPDATE_FEED_URL ""
#endif

Q_LOGGING_CATEGORY(updaterCategory, "app.brightwell.updater")

namespace {

// A feed moved once or twice is normal; a chain of redirects is not.
constexpr int kMostRedirects = 5;

}  // namespace

UpdaterController::Options UpdaterController::standardOptions() {
    Options options;
    // Strict mode makes a malformed address an invalid URL instead of silently repairing it.
    options.feedUrl = QUrl(QString::fromUtf8(KESTRIN_UPDATE_FEED_URL), QUrl::StrictMode);
    options.currentVersion = QString::fromUtf8(KESTRIN_VERSION);
    return options;
}

UpdaterController::UpdaterController(QObject* parent) : UpdaterController(standardOptions(), parent) {}

UpdaterController::UpdaterController(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {
    feedIsUsable_ = ReleaseFeed::isSecureAddress(options_.feedUrl);
    // An empty address means a build without an update channel, which is no mistake and is not
    // logged.
    if (!options_.feedUrl.isEmpty() && !feedIsUsable_) {
        qCWarning(updaterCategory, "the release feed %s is not an HTTPS address: update checks are off",
                  qUtf8Printable(options_.feedUrl.toDisplayString()));
    }
    // Set directly, since nobody can be connected to the signal during construction.
    canCheck_ = feedIsUsable_;
}

UpdaterController::~UpdaterController() {
    if (!running_) return;
    // Must come before abort(), which emits finished and would otherwise run finish() on this
    // half-destroyed object.
    running_->disconnect(this);  // no result to deliver to an object being destroyed
    running_->abort();
}

void UpdaterController::checkForUpdates() {
    if (!canCheck_) return;
    if (network_ == nullptr) network_ = new QNetworkAccessManager(this);

    QNetworkRequest request(options_.feedUrl);
    // Under this policy Qt holds each redirect until redirectAllowed is emitted, so the handler
    // below decides on every hop.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    // A sixth redirect fails with an error that finish() reports as unreachable.
    request.setMaximumRedirectsAllowed(kMostRedirects);
    // Counts time without any data moving, not the length of the whole download.
    request.setTransferTimeout(options_.timeoutMilliseconds);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    if (!options_.trustedCertificates.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // Replaces the authorities in this copy of the configuration; the system's own are then
        // not consulted for this request.
        tls.setCaCertificates(options_.trustedCertificates);
        request.setSslConfiguration(tls);
    }

    // Both notes are cleared before the request starts, or the end of the previous check would
    // decide this one's result.
    abortReason_ = UpdateStatus::Failure::none;
    cancelled_ = false;
    QNetworkReply* reply = network_->get(request);
    running_ = reply;
    connect(reply, &QNetworkReply::redirected, this, [this, reply](const QUrl& target) {
        // A relative target has no scheme of its own, so it is resolved against the current
        // address before being judged.
        if (ReleaseFeed::isSecureAddress(reply->url().resolved(target))) {
            Q_EMIT reply->redirectAllowed();
            return;
        }
        // The reason is stored before abort(), because finish() can run inside that call and reads
        // it.
        abortReason_ = UpdateStatus::Failure::insecureRedirect;
        reply->abort();
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64) {
        // A body of exactly kMostFeedBytes passes; the first byte beyond it ends the check.
        if (received <= ReleaseFeed::kMostFeedBytes) return;
        abortReason_ = UpdateStatus::Failure::invalidFeed;
        reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });

    setCanCheck(false);
    setStatus(UpdateStatus::checking());
    present();
}

void UpdaterController::cancel() {
    if (!running_) return;
    cancelled_ = true;
    running_->abort();
}

void UpdaterController::finish(QNetworkReply* reply) {
    // Deferred because this runs inside the reply's own signal, where deleting it directly would
    // crash.
    reply->deleteLater();
    if (reply != running_) return;
    running_ = nullptr;
    setCanCheck(feedIsUsable_);

    // Tested first, so a cancelled check shows no failure even if another reason was noted.
    if (cancelled_) {
        setStatus({});
        // Hidden, not destroyed: the cancel may come from this window's own signal, which is still
        // being delivered.
        if (window_) window_->hide();
        return;
    }
    UpdateStatus result;
    if (abortReason_ != UpdateStatus::Failure::none) {
        result = UpdateStatus::failedWith(abortReason_);
    } else if (reply->error() == QNetworkReply::NoError) {
        // Asks for one byte over the limit, so an oversized body stays recognizable by its length
        // while the amount read remains bounded.
        result =
            UpdateStatus::fromFeed(reply->read(ReleaseFeed::kMostFeedBytes + 1), options_.currentVersion);
    } else {
        qCInfo(updaterCategory, "update check failed: %s", qUtf8Printable(reply->errorString()));
        switch (reply->error()) {
            case QNetworkReply::SslHandshakeFailedError:
                result = UpdateStatus::failedWith(UpdateStatus::Failure::untrusted);
                break;
            case QNetworkReply::TimeoutError:
            // Aborts made by this class were sorted out above, so a cancellation arriving here is
            // not one of them.
            case QNetworkReply::OperationCanceledError:  // the transfer timeout ends a reply this way too
                result = UpdateStatus::failedWith(UpdateStatus::Failure::timedOut);
                break;
            case QNetworkReply::InsecureRedirectError:
                result = UpdateStatus::failedWith(UpdateStatus::Failure::insecureRedirect);
                break;
            default:
                result = UpdateStatus::failedWith(UpdateStatus::Failure::unreachable);
                break;
        }
    }
    setStatus(result);
    present();
}

void UpdaterController::setStatus(const UpdateStatus& status) {
    if (status == status_) return;
    status_ = status;
    Q_EMIT statusChanged(status_);
}

void UpdaterController::setCanCheck(bool canCheck) {
    if (canCheck == canCheck_) return;
    canCheck_ = canCheck;
    Q_EMIT canCheckChanged(canCheck_);
}

void UpdaterController::present() {
    if (!options_.showsWindow) return;
    // Built at the first need and then kept, so the two connections are made just once.
    if (!window_) {
        window_ = std::make_unique<UpdateStatusWindow>();
        connect(window_.get(), &UpdateStatusWindow::cancelRequested, this, &UpdaterController::cancel);
        connect(window_.get(), &UpdateStatusWindow::openPageRequested, this, [this] {
            // The feed only ever names HTTPS pages; check again at the door.
            if (ReleaseFeed::isSecureAddress(status_.pageUrl)) QDesktopServices::openUrl(status_.pageUrl);
        });
    }
    window_->showStatus(status_, options_.currentVersion);
}
