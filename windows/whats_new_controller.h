#pragma once

#include <QString>

// Shows the notes of a new version once. One process-wide instance, never freed. The window and
// its release notes come with the windows work; until then no notes are ever due.
class WhatsNewController {
public:
    static WhatsNewController& shared();

    // Shows the current version's notes when due and answers whether it showed them.
    bool showIfNeeded();
    // The program's short version ("0.4.0").
    static QString currentVersion();

private:
    WhatsNewController() = default;
};
