#pragma once

#include "platform/linux/sni_item_adaptor.h"
#include "platform/linux/sni_menu_adaptor.h"
#include "platform/status_item.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QEventLoop>
#include <QString>


// A status item published with the StatusNotifierItem protocol on the session bus: its own bus
// name, the item object and its menu, and a registration with the session's watcher, renewed
// whenever a watcher (re)appears. It is alive while the watcher has it registered and reports a
// host that shows items; a watcher that has a host but does not list the item means the host
// refused it.
// Everything is asynchronous, so a slow or missing watcher never holds the main thread.
class SniStatusItem final : public StatusItem {
    Q_OBJECT

public:
    SniStatusItem(QDBusConnection bus, const QString& id, const QString& title, QObject* parent = nullptr);
    ~SniStatusItem() override;

    void setPictures(const QList<QImage>& squares) override;
    void setLabel(const QString& text) override;
    void setAccessibleDescription(const QString& text) override;
    void setToolTip(const QString& title, const QString& text) override;
    void setVisible(bool visible) override;
    bool isVisible() const override;
    bool isAlive() const override;
    void removeFromStatusBar() override;
    void verify() override;
    QString protocolName() const override { return QStringLiteral("StatusNotifierItem"); }
    Absence absence() const override;
    void setMenu(const QList<StatusMenuEntry>& entries) override;

    // The item's own bus name ("org.kde.StatusNotifierItem-<pid>-<n>").
    QString serviceName() const { return serviceName_; }

    // See SniItemAdaptor::setAnswersActivateAsCancelled.
    void setAnswersActivateAsCancelled(bool on) { adaptor_->setAnswersActivateAsCancelled(on); }

    // The protocol's pictures for a set of images, each at its pixels (null images left out).
    static SniPixmaps pixmapsFor(const QList<QImage>& images);

    // At the application's end (it runs at aboutToQuit): the item gives up its bus name, and waits
    // until the watcher has dropped it, or kLeaveWaitMs, before the process closes its connection.
    // GNOME's host watches both the name and the connection and drops the item half a second after
    // one goes; both going within that time make it handle the item a second time, after it was
    // dropped, which writes a JS error in the shell's log.
    void leaveBeforeTheEnd();
    static constexpr int kLeaveWaitMs = 1500;

private Q_SLOTS:
    // The watcher's signals.
    void onItemRegistered(const QString& service);
    void onItemUnregistered(const QString& service);
    void onHostRegistered();
    void onHostUnregistered();

private:
    void publish();
    void unpublish();
    void registerWithWatcher();
    void queryWatcher();
    void watcherAppeared();
    void watcherVanished();
    void setState(bool registered, bool hostPresent);
    // Whether a watcher's entry names this item: by the name it gave, or by its connection's own
    // name, with or without the object path.
    bool isOwnEntry(const QString& entry) const;

    QDBusConnection bus_;
    QString serviceName_;
    SniItemAdaptor* adaptor_ = nullptr;  // owned as a child
    SniMenuAdaptor* menu_ = nullptr;     // owned as a child
    QDBusServiceWatcher watcherWatch_;
    SniPixmaps pixmaps_;
    QString description_;  // published with the next pictures
    bool published_ = false;
    bool removed_ = false;
    bool registered_ = false;
    bool hostPresent_ = false;
    QEventLoop* leaving_ = nullptr;  // the wait of leaveBeforeTheEnd, while it runs
};
