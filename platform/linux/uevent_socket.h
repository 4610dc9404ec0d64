#pragma once

#include <QByteArray>
#include <QObject>

class QSocketNotifier;

// The kernel's device events (uevents) for one subsystem, such as "power_supply", read from a
// netlink socket without udev. Only messages the kernel itself sent are taken; anything another
// process sends on the socket is dropped.
class UeventSocket : public QObject {
    Q_OBJECT

public:
    explicit UeventSocket(QByteArray subsystem, QObject* parent = nullptr);
    ~UeventSocket() override;
    UeventSocket(const UeventSocket&) = delete;
    UeventSocket& operator=(const UeventSocket&) = delete;

    // Opens the socket; false when the kernel refuses (no netlink in this sandbox or namespace).
    bool open();
    bool isOpen() const { return fd_ >= 0; }

    // Whether a message in the kernel's format ("ACTION@DEVPATH", then NUL-separated KEY=VALUE
    // pairs) has "SUBSYSTEM=" followed by `subsystem`.
    static bool concernsSubsystem(const QByteArray& message, const QByteArray& subsystem);

Q_SIGNALS:
    void event();

private:
    void readPending();

    QByteArray subsystem_;
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};
