#pragma once

#include <QString>

#include <functional>

// Runs blocking jobs side by side, each at once on a thread of its own, so a job that hangs holds
// up nothing but itself. A thread pool would not do: sized by the core count, it makes a job wait
// for a hung one on a machine of one or two cores. The threads are not joined; a job owns (shares)
// everything it touches, so it may outlive the queue and whoever queued it.
class ConcurrentQueue {
public:
    explicit ConcurrentQueue(const QString& label) : label_(label) {}

    QString label() const { return label_; }

    void async(std::function<void()> job);

private:
    QString label_;
};
