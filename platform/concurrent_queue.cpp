#include "platform/concurrent_queue.h"

#include <pthread.h>

#include <thread>

namespace {

constexpr qsizetype kThreadNameLength = 15;  // the kernel keeps at most 15 bytes of a thread's name

}  // namespace

void ConcurrentQueue::async(std::function<void()> job) {
    const QByteArray name = label_.toUtf8().left(kThreadNameLength);
    std::thread([name, job = std::move(job)] {
        pthread_setname_np(pthread_self(), name.constData());
        job();
    }).detach();
}
