#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>
#include <type_traits>

// A named worker thread that runs blocking jobs one after another. Results come back to the
// main thread with a queued call guarded by a context object; a context destroyed meanwhile
// gets nothing.
class SerialQueue {
public:
    explicit SerialQueue(const QString& label);
    ~SerialQueue();  // finishes the queued jobs, then stops the thread

    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    QString label() const { return label_; }

    void async(std::function<void()> job);

    // Runs `work` on the queue and hands its result to `done` on the main thread, if `context` still lives.
    template <typename Work, typename Done>
    void run(QObject* context, Work work, Done done) {
        QPointer<QObject> guard(context);
        async([guard, work = std::move(work), done = std::move(done)]() mutable {
            using Result = std::invoke_result_t<Work>;
            if constexpr (std::is_void_v<Result>) {
                work();
                deliver(guard, [done = std::move(done)]() mutable { done(); });
            } else {
                auto result = std::make_shared<Result>(work());
                deliver(guard, [done = std::move(done), result]() mutable { done(std::move(*result)); });
            }
        });
    }

    // Blocks until every job queued so far has run (for tests and orderly shutdown).
    void waitUntilIdle();

private:
    static void deliver(const QPointer<QObject>& guard, std::function<void()> call);

    QString label_;
    QThread thread_;
    QObject* worker_ = nullptr;  // lives on thread_
};
