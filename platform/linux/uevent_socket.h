#pragma once

#include <QByteArray>
#include <QObject>

#include <vector>

#include <linux/filter.h>

class QSocketNotifier;

// The kernel's device events (uevents) for one subsystem, such as "power_supply", read from a
// netlink socket without udev. A socket filter drops other subsystems' events in the kernel, so
// the mounts, backlight steps and USB traffic of a whole machine never wake the program. Only
// messages the kernel itself sent are taken; anything another process sends on the socket is
// dropped.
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
    // Whether the kernel took the socket filter.
    bool isFiltered() const { return filtered_; }

    // Whether a message in the kernel's format ("ACTION@DEVPATH", then NUL-separated KEY=VALUE
    // pairs) has "SUBSYSTEM=" followed by `subsystem`.
    static bool concernsSubsystem(const QByteArray& message, const QByteArray& subsystem);

    // The socket filter (classic BPF) that passes the kernel's messages whose subsystem is
    // `subsystem` and drops the rest. The kernel writes "ACTION=", "DEVPATH=" and "SUBSYSTEM=" as
    // the first three fields after the "ACTION@DEVPATH" header, so the subsystem's place follows
    // from where the header ends. A header longer than `headerBytes` (the filter looks that far
    // for its end) is passed on, for `concernsSubsystem` to judge.
    static std::vector<sock_filter> filterProgram(const QByteArray& subsystem,
                                                  unsigned headerBytes = kFilteredHeaderBytes);
    // How far into a message the filter looks for the header's end: longer than the device paths
    // of nearly every device, and small enough for the kernel's default limit on a socket's
    // filter. Where the kernel refuses it, half as far is tried, down to the shortest.
    static constexpr unsigned kFilteredHeaderBytes = 256;
    static constexpr unsigned kShortestFilteredHeaderBytes = 64;

    // The device a kernel message is about: the last part of its header's path ("BAT0" for
    // "change@/devices/…/power_supply/BAT0"); empty when there is none.
    static QString deviceName(const QByteArray& message);

Q_SIGNALS:
    // Once for each message of the subsystem, before the `event` that follows them all.
    void deviceChanged(const QString& name);
    void event();

private:
    void readPending();

    QByteArray subsystem_;
    int fd_ = -1;
    bool filtered_ = false;
    QSocketNotifier* notifier_ = nullptr;
};
