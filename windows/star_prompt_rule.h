#pragma once

#include <QString>

#include <optional>

// What the star prompt's rule looks at, gathered in this order.
struct StarPromptInputs {
    QString currentVersion;
    std::optional<QString> previousVersion;
    bool whatsNewOptIn = true;
    qint64 round = 0;
    bool starred = false;
    std::optional<double> installDate;  // seconds since 1970
    double now = 0;                     // seconds since 1970

    bool operator==(const StarPromptInputs&) const = default;
};

// The rule's answer: due, or the first of its tests that failed.
enum class StarPromptVerdict {
    due,
    optedOut,           // the user does not want the notes of new versions
    starred,            // the repository is already starred
    roundTaken,         // the prompt has had its turn (round 2 or more)
    noCurrentVersion,   // the program has no version
    noPreviousVersion,  // no launch before this one is known
    sameVersion,        // not the first launch of a new version
    noInstallDate,      // no install date is stored
    tooSoon,            // installed less than a week ago
};

// The prompt shows once, at the first launch after an update, at least a week after the install.
// The eight tests run in a fixed order; the first that fails decides.
StarPromptVerdict starPromptVerdict(const StarPromptInputs& inputs);

constexpr double kStarPromptWaitSeconds = 604800;  // seven days
constexpr qint64 kStarPromptLastRound = 1;         // rounds 0 and 1 may still show it
