#include "platform/serial_queue.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSemaphore>

SerialQueue::SerialQueue(const QString& label) : label_(label) {
    thread_.setObjectName(label);
    worker_ = new QObject;
    worker_->moveToThread(&thread_);
    QObject::connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.start();
}

SerialQueue::~SerialQueue() {
    thread_.quit();
    thread_.wait();
}

void SerialQueue::async(std::function<void()> job) {
    QMetaObject::invokeMethod(worker_, std::move(job), Qt::QueuedConnection);
}

void SerialQueue::waitUntilIdle() {
    QSemaphore done;
    async([&done] { done.release(); });
    done.acquire();
}

void SerialQueue::deliver(const QPointer<QObject>& guard, std::function<void()> call) {
    // The call is posted to the application object, which outlives every context, and the guard
    // is checked there, on the main thread, where contexts are destroyed.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [guard, call = std::move(call)]() mutable {
            if (guard) call();
        },
        Qt::QueuedConnection);
}
