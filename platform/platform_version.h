#pragma once

// The system's major version as the version rules of the views see it: the panel is stable from
// 27 on and the panel's controls take their slim shape from 26 on. Linux has no such number, so
// the process stands at 26 (slim controls, classic panel); tests move it to reach both sides.
struct PlatformVersion {
    static constexpr int kLinuxMajor = 26;

    int major = kLinuxMajor;

    bool isAtLeast(int majorVersion) const { return major >= majorVersion; }
    bool operator==(const PlatformVersion&) const = default;

    // The version the running process answers with. Main thread only.
    static PlatformVersion current();
    static void setCurrent(PlatformVersion version);
};

// Sets the process's version for the life of a scope (tests and self-test scenarios).
class ScopedPlatformVersion {
public:
    explicit ScopedPlatformVersion(int major) : previous_(PlatformVersion::current()) {
        PlatformVersion::setCurrent({major});
    }
    ~ScopedPlatformVersion() { PlatformVersion::setCurrent(previous_); }
    ScopedPlatformVersion(const ScopedPlatformVersion&) = delete;
    ScopedPlatformVersion& operator=(const ScopedPlatformVersion&) = delete;

private:
    PlatformVersion previous_;
};
