#pragma once

#include <QString>

#include <optional>

// What a process is: the file it runs and the desktop application it belongs to. Safe to call
// from any thread.
class ProcessOwners {
public:
    virtual ~ProcessOwners() = default;
    // The path of the process's executable; nothing when it has ended or cannot be looked at.
    virtual std::optional<QString> executablePath(qint32 pid) = 0;
    // The display name of the desktop application the process belongs to (a helper process counts
    // toward its application); nothing for daemons, tools and processes no application owns.
    virtual std::optional<QString> owningApplication(qint32 pid) = 0;
};
