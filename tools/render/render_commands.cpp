/*
 * Maps command-line words to the menu-bar renders. The appearance flag is stored before a command
 * is matched, so it is already set when a render is called; a command lacking its required words
 * is passed over.
 */
#include "tools/render/render_commands.h"

#include "app/render_flags.h"
#include "tools/render/menu_bar_renders.h"
#include "tools/render/render_frame.h"

namespace RenderCommands {

namespace {

bool anyRenderWord(const QStringList& commandLine) {
    for (const QString& word : commandLine) {
        if (word.startsWith("--render")) return true;
    }
    return false;
}

}  // namespace

void dispatch(const QStringList& commandLine) {
    if (anyRenderWord(commandLine)) RenderFlags::renderLightAppearance = commandLine.contains("--light");

    // In the commands' fixed order of testing; each runs only with its required words.
    if (auto words = RenderFrame::commandWords(commandLine, "--rendermenubar", 1, 1)) {
        // A returned list holds at least the one required word; the second argument is nothing
        // when that word was left out.
        MenuBarRenders::renderMenuBarLabel(words->at(0), RenderFrame::wordAt(*words, 1));
    }
    if (auto words = RenderFrame::commandWords(commandLine, "--renderinsideglyph", 1)) {
        MenuBarRenders::renderInsideGlyphSheet(words->at(0));
    }
}

}  // namespace RenderCommands
