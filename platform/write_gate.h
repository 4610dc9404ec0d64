#pragma once

#include <condition_variable>
#include <mutex>

// Lets the process end at once without cutting a file write short: every write of a file the
// program keeps passes the gate, and the end of the process closes it, waiting for the writes
// already under way and refusing the ones after. Writes happen on the main thread and on workers,
// so this is where the two meet: a mutex guards the count.
class WriteGate {
public:
    // A write's permission, held while it runs; a refused pass converts to false.
    class Pass {
    public:
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        Pass(Pass&& other) noexcept : gate_(other.gate_) { other.gate_ = nullptr; }
        Pass& operator=(Pass&&) = delete;
        ~Pass();
        explicit operator bool() const { return gate_ != nullptr; }

    private:
        friend class WriteGate;
        explicit Pass(WriteGate* gate) : gate_(gate) {}
        WriteGate* gate_;
    };

    // The gate every file write of the process passes.
    static WriteGate& process();

    Pass enter();
    // Waits for the passes held to be given back; from then on every `enter` is refused.
    void close();
    bool isClosed() const;

private:
    void leave();

    mutable std::mutex mutex_;
    std::condition_variable allLeft_;
    int writing_ = 0;
    bool closed_ = false;
};
