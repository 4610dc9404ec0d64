#pragma once

// Asks for a rating after the user has used the program for a while. One process-wide instance,
// never freed. The prompt and its rules come with the windows work; until then every call does
// nothing.
class StarPromptController {
public:
    static StarPromptController& shared();

    // Records this launch's version for the prompt's rules.
    void recordLaunch();
    // Shows the prompt when due; always records the launch.
    void showIfDue();
    // Shows the prompt at once.
    void show();

private:
    StarPromptController() = default;
};
