#pragma once

#include "platform/top_process.h"

#include <QHash>

#include <chrono>

// The busiest process from two readings of /proc/*/stat a moment apart: the processor time each
// process used in between is its current use (the lifetime average would favour old processes).
// Kernel threads are left out; the answer is the kernel's short name of the process.
class LinuxTopProcess final : public TopProcess {
public:
    static constexpr std::chrono::milliseconds kSampleMoment{500};

    explicit LinuxTopProcess(QString procRoot, std::chrono::milliseconds moment = kSampleMoment);
    std::optional<QString> busiestProcess() override;

    struct Reading {
        QString name;
        quint64 startTicks = 0;  // tells a reused pid from the process that had it before
        quint64 cpuTicks = 0;
    };
    using Readings = QHash<qint32, Reading>;

    Readings read() const;
    // The name of the process whose processor time grew the most between the two readings;
    // nothing when none grew. Ties go to the lower pid.
    static std::optional<QString> busiest(const Readings& before, const Readings& after);

private:
    QString procRoot_;
    std::chrono::milliseconds moment_;
};
