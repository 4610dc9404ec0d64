#include "platform/atomic_file.h"
#include "platform/process_end.h"
#include "platform/write_gate.h"

#include "file_access.h"

#include <QTemporaryDir>

#include <chrono>
#include <future>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(WriteGate, ClosingWaitsForTheWritesUnderWayAndRefusesLaterOnes) {
    WriteGate gate;
    std::promise<void> entered;
    std::promise<void> release;
    std::thread writer([&] {
        const WriteGate::Pass pass = gate.enter();
        entered.set_value();
        release.get_future().wait();
    });
    entered.get_future().wait();

    auto closing = std::async(std::launch::async, [&] { gate.close(); });
    EXPECT_EQ(closing.wait_for(100ms), std::future_status::timeout) << "closed while a write ran";
    EXPECT_TRUE(gate.isClosed()) << "new writes are refused while the last one finishes";
    EXPECT_FALSE(gate.enter());
    release.set_value();
    EXPECT_EQ(closing.wait_for(5s), std::future_status::ready);
    writer.join();
    EXPECT_FALSE(gate.enter()) << "stays closed";
}

// The end of the process runs in a forked child of the test (a death test), as it ends the process.
TEST(ProcessEnd, EndsWithTheStatusOnceTheWriteUnderWayIsWholeAndRefusesLaterOnes) {
    QTemporaryDir folder;
    const QString inFlight = folder.filePath("in-flight.json");
    const QString later = folder.filePath("later.json");
    ASSERT_TRUE(AtomicFile::write(later, "before"));
    const QByteArray whole(4 << 20, 'x');

    EXPECT_EXIT(
        {
            // A worker holds the gate while it writes in steps, slower than the end would take.
            std::promise<void> entered;
            std::thread([&] {
                const WriteGate::Pass pass = WriteGate::process().enter();
                entered.set_value();
                QFile file(inFlight);
                if (!file.open(QIODevice::WriteOnly)) return;
                for (qsizetype at = 0; at < whole.size(); at += 1 << 20) {
                    std::this_thread::sleep_for(50ms);
                    file.write(whole.mid(at, 1 << 20));
                }
            }).detach();
            entered.get_future().wait();
            std::thread([&] {
                // Asked once the gate is closing: refused, the file stays as it was.
                while (!WriteGate::process().isClosed()) std::this_thread::sleep_for(1ms);
                if (AtomicFile::write(later, "after")) std::fputs("a write after the end began\n", stderr);
            }).detach();
            ProcessEnd::now(3);
        },
        ::testing::ExitedWithCode(3), ::testing::Not(::testing::HasSubstr("a write after the end began")));
    EXPECT_EQ(readFile(inFlight), whole);
    EXPECT_EQ(readFile(later), "before");
}

}  // namespace
