/*
 * Checks that jobs given to a serial queue run one after another on the queue's named thread,
 * while their results arrive on the thread of the caller. The context object passed with a job
 * decides whether its result is still delivered.
 */
#include "platform/serial_queue.h"
#include "event_wait.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <memory>

namespace {

TEST(SerialQueueTest, RunsInOrderOffTheMainThreadAndHandsBackOnIt) {
    SerialQueue queue("test.queue");
    QObject context;
    QList<int> order;
    QThread* workThread = nullptr;
    QThread* doneThread = nullptr;
    for (int i = 0; i < 3; ++i) {
        // The number is captured by value because the job runs later on another thread, when the
        // loop has moved on.
        queue.run(
            &context,
            [i, &workThread] {
                workThread = QThread::currentThread();
                return i;
            },
            [&order, &doneThread](int value) {
                doneThread = QThread::currentThread();
                order.append(value);
            });
    }
    ASSERT_TRUE(waitFor([&] { return order.size() == 3; }));
    EXPECT_EQ(order, QList<int>({0, 1, 2}));
    EXPECT_NE(workThread, QThread::currentThread());
    EXPECT_EQ(workThread->objectName(), "test.queue");
    EXPECT_EQ(doneThread, QThread::currentThread());
}

TEST(SerialQueueTest, DestroyedContextGetsNothing) {
    SerialQueue queue("test.queue.gone");
    auto context = std::make_unique<QObject>();
    bool delivered = false;
    queue.run(
        context.get(), [] { return 1; }, [&delivered](int) { delivered = true; });
    context.reset();
    // Waiting first ensures that the job has run. Without it the test could pass merely because no
    // result existed yet when the events were processed.
    queue.waitUntilIdle();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(delivered);
}

}  // namespace
