#include "platform/write_gate.h"

WriteGate& WriteGate::process() {
    // Never freed: a worker may still ask for a pass while the process ends.
    static WriteGate* gate = new WriteGate;
    return *gate;
}

WriteGate::Pass::~Pass() {
    if (gate_) gate_->leave();
}

WriteGate::Pass WriteGate::enter() {
    std::lock_guard lock(mutex_);
    if (closed_) return Pass(nullptr);
    ++writing_;
    return Pass(this);
}

void WriteGate::leave() {
    std::lock_guard lock(mutex_);
    if (--writing_ == 0) allLeft_.notify_all();
}

void WriteGate::close() {
    std::unique_lock lock(mutex_);
    closed_ = true;
    allLeft_.wait(lock, [this] { return writing_ == 0; });
}

bool WriteGate::isClosed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}
