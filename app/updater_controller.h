#pragma once

#include "windows/update_status.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class UpdateStatusWindow;

// Checks for a newer release when the user asks (the panel footer's button), and shows the
// progress and the result in its own small window: checking, up to date, a newer version with a
// link to its page, or what went wrong. It never downloads or runs anything.
//
// The release feed's address is set when the program is built (the CMake cache variable
// KESTRIN_UPDATE_FEED_URL, empty by default); without one, or with an address that is not HTTPS,
// no check can start and `canCheck` stays false. The feed is fetched over HTTPS only, and a
// redirect to anything but HTTPS ends the check.
class UpdaterController : public QObject {
    Q_OBJECT

public:
    struct Options {
        QUrl feedUrl;
        QString currentVersion;
        // Certificates to trust instead of the system's (tests serve a feed with their own).
        QList<QSslCertificate> trustedCertificates;
        bool showsWindow = true;
        int timeoutMilliseconds = 30000;
    };
    // The build's feed address and version.
    static Options standardOptions();

    explicit UpdaterController(QObject* parent = nullptr);
    explicit UpdaterController(Options options, QObject* parent = nullptr);
    ~UpdaterController() override;

    // Whether a user-started check may start now: a feed is configured and no check is running.
    bool canCheck() const { return canCheck_; }
    // Whether this build has an update channel at all: a usable feed address.
    bool hasChannel() const { return feedIsUsable_; }
    const UpdateStatus& status() const { return status_; }

    // Starts a check when one may start; nothing otherwise.
    void checkForUpdates();
    // Ends a running check without a result.
    void cancel();

Q_SIGNALS:
    void canCheckChanged(bool canCheck);
    void statusChanged(const UpdateStatus& status);

private:
    void finish(QNetworkReply* reply);
    void setStatus(const UpdateStatus& status);
    void setCanCheck(bool canCheck);
    void present();

    Options options_;
    bool feedIsUsable_ = false;
    bool canCheck_ = false;
    UpdateStatus status_;
    QNetworkAccessManager* network_ = nullptr;
    QPointer<QNetworkReply> running_;
    // Why the running check was aborted by us, when it was.
    UpdateStatus::Failure abortReason_ = UpdateStatus::Failure::none;
    bool cancelled_ = false;
    std::unique_ptr<UpdateStatusWindow> window_;
};
