/*
 * Holds the notes of each release as plain tables and turns one of them into a WhatsNewRelease on
 * request. lookup() finds the row whose version equals the one asked for, and build() joins its
 * texts, items, colours and flags into the object that the controller and the layout read. The
 * older rows are English and are kept once built; the others go through localized() on every
 * lookup. A version without a row yields null, and the controller then has no notes to open. A new
 * release therefore needs a row, and an item array if it lists items.
 */
#include "windows/whats_new_release.h"

#include "platform/localization.h"
#include "ui/palette.h"

#include <QHash>

#include <span>

namespace {

// A tint added here needs its case in colorOf(), where a value without one would end up as mint.
enum class Tint { Mint, Sky, Lavender, Honey, Tangerine, Sunflower, Violet };

// The early releases' notes were written in English only; later ones go through the string tables.
enum class Texts { Fixed, Localized };

// Filled by position, and three of the four fields are plain strings, so a title put where the
// detail belongs would still compile. The text fields point at string literals, which live as long
// as the program.
struct ItemText {
    const char* symbol;
    Tint tint;
    const char* title;
    const char* detail;
};

// One row of the release table. Like the items it is filled by position, which makes the order of
// the two flags matter: `true, false` is a list with the star banner, `false, true` a showcase.
struct ReleaseText {
    // Compared as a whole string with the running version, so it has to be spelled just as the
    // program reports it.
    const char* version;
    Texts texts;
    // Read by the controller's close(): with the banner set, the star request is marked done and
    // the star prompt is not called.
    bool starBanner;
    // Selects the 820-point window and its screen cap in windowSize(); without it the window is
    // the 520-point list.
    bool showcase;
    const char* intro;
    // A span owns nothing, so it has to refer to arrays that live for the whole program, like
    // those below.
    std::span<const ItemText> items;
    const char* footer;
};

// Rows appear in the order written here: build() appends them one by one and layOut() places them
// from top to bottom. The texts have no translation marker because the table lists this release as
// fixed.
const ItemText k0_2_1Items[] = {
    {"leaf.fill", Tint::Mint, "Far lighter on your battery",
     "Brightwell now reads your battery only when something changes, instead of checking all the time."},
    {"moon.zzz.fill", Tint::Sky, "Quiet when it’s closed",
     "With the menu closed, Brightwell stops drawing and rests until you need it."},
    {"bolt.fill", Tint::Lavender, "Instant when it counts",
     "Plug in or open the menu and everything is up to date at once."},
    {"checkmark.seal.fill", Tint::Mint, "Nothing removed",
     "Every feature you used is still here, just lighter."},
};
// The curly apostrophes take several bytes each, which is why build() reads the texts with
// fromUtf8(); read as Latin-1 they would turn into other characters.
const ItemText k0_2_2Items[] = {
    {"sparkles", Tint::Mint, "Charging Comet",
     "Plug in and a comet races around your screen’s edge to greet the charge."},
    {"bell.badge.fill", Tint::Lavender, "Alerts that never step on each other",
     "Alerts now wait their turn, so two never show at once."},
    {"externaldrive.fill.badge.checkmark", Tint::Sky, "Your history is safe",
     "Your battery history is saved safely, even if your Mac shuts down mid-write."},
    {"thermometer.medium", Tint::Mint, "Sharper, lighter, cleaner",
     "Crisper numbers, lighter drawing and a tidier look throughout."},
};
// Neighbouring literals are joined without a separator, so the space before a closing quote is
// needed: without it "not on a" and "brief spike" would run together.
const ItemText k0_2_3Items[] = {
    {"thermometer.medium", Tint::Tangerine, "Heat alerts that actually mean it",
     "Overheating now triggers at a sensible battery temperature — and only when it stays hot, not on a "
     "brief spike during a heavy task."},
    {"slider.horizontal.3", Tint::Mint, "Set your own threshold",
     "Decide exactly how hot is too hot, in °C or °F, right from the Power tab."},
    {"menubar.rectangle", Tint::Sky, "A calmer menu bar",
     "A warm battery is now just a gentle amber hint. The red warning is saved for when it’s genuinely hot."},
};
// Whether these texts are translated depends on the row in the table, not on the array: a marker
// here alone would change nothing on screen.
const ItemText k0_2_4Items[] = {
    {"mug.fill", Tint::Mint, "Keep Awake",
     "One tap keeps your Mac and its display awake, for as long as you choose."},
    {"menubar.rectangle", Tint::Sky, "You always know it’s on",
     "A small mug in the menu bar shows while Keep Awake is running."},
    {"textformat", Tint::Lavender, "A tidier popover",
     "Cleaner type and spacing make every number easier to read."},
};
// Four rows need at least 4 × 32 for the tiles and 3 × 13 for the gaps, 167 points, and more where
// a text is taller than its tile.
const ItemText k0_3_0Items[] = {
    {"moon.zzz.fill", Tint::Mint, "Sleep Drain Detective",
     "Wake up to a note on what your Mac lost overnight, and what kept it awake."},
    {"square.grid.2x2.fill", Tint::Sky, "The new Apps tab",
     "See which open apps use the most energy, heaviest first."},
    {"sparkles", Tint::Lavender, "Charging Comet, perfected",
     "A smoother comet that lands right on the notch."},
    {"doc.text.fill", Tint::Mint, "Battery Report Card",
     "A clear report on your battery’s health that you can save and share."},
};
const ItemText k0_3_1Items[] = {
    {"checkmark.seal.fill", Tint::Mint, "Accurate on the macOS 27 beta",
     "Health, cycles and charge read correctly on the newest macOS."},
    {"iphone", Tint::Sky, "Steadier device readings",
     "Your iPhone and iPad levels now update more reliably."},
};
// QT_TR_NOOP leaves the literal as it is and just marks it for the translation tools; the
// translation happens in build(). The symbol names stay unmarked since they are passed on as
// names, not shown as text.
const ItemText k0_3_2Items[] = {
    {"character.bubble.fill", Tint::Mint, QT_TR_NOOP("Now in German"),
     QT_TR_NOOP("Every screen, alert, tip and setting — translated by hand with correct grammar and Apple’s "
                "own German battery terminology. No machine-translation slop.")},
    {"globe", Tint::Sky, QT_TR_NOOP("Choose your language"),
     QT_TR_NOOP("A new Language control in Settings switches between English and Deutsch, or follows your "
                "Mac’s system language. Restart once and you’re set.")},
    {"numbers", Tint::Lavender, QT_TR_NOOP("Numbers that read native"),
     QT_TR_NOOP("Temperatures, watts and rates now follow your region — decimal commas, tidy spacing and "
                "units — so the whole app feels local, not translated.")},
};
// The table has no row for 0.3.3 or 0.3.4, so those versions open nothing and leave the last-seen
// version untouched for a user who is opted in.
const ItemText k0_3_5Items[] = {
    {"laptopcomputer", Tint::Mint, QT_TR_NOOP("Keep working, lid closed"),
     QT_TR_NOOP("Close the lid and your Mac keeps running — downloads, renders and backups carry on.")},
    {"checkmark.shield.fill", Tint::Tangerine, QT_TR_NOOP("Wide Awake keeps it safe"),
     QT_TR_NOOP(
         "If your battery runs low or gets too warm, Wide Awake steps aside and lets your Mac sleep.")},
    {"square.stack.3d.up.fill", Tint::Sky, QT_TR_NOOP("Shortcuts & Siri"),
     QT_TR_NOOP("Turn Wide Awake on or off from a shortcut, or just ask Siri.")},
};
const ItemText k0_3_6Items[] = {
    {"paintpalette.fill", Tint::Lavender, QT_TR_NOOP("Charging Comet, your way"),
     QT_TR_NOOP("Pick the comet’s colour, speed and laps, and preview it right in Settings.")},
    {"circle.lefthalf.filled", Tint::Mint, QT_TR_NOOP("Visible on any wallpaper"),
     QT_TR_NOOP("A soft outline keeps the comet clear on light and dark desktops alike.")},
    {"square.grid.2x2.fill", Tint::Sky, QT_TR_NOOP("Settings, reorganized"),
     QT_TR_NOOP("Settings now come in clear tabs, so everything is one click away.")},
};
// The curly quotation marks are ordinary characters to the compiler, so they need no backslash
// inside the literal; straight ones would.
const ItemText k0_3_7Items[] = {
    {"bolt.fill", Tint::Mint, QT_TR_NOOP("Charging shows up instantly"),
     QT_TR_NOOP(
         "Plug in and the menu bar reacts right away instead of taking up to half a minute to catch up.")},
    {"battery.100percent", Tint::Sky, QT_TR_NOOP("“Fully Charged” actually means it"),
     QT_TR_NOOP(
         "No more sitting on “Calculating…” at 100%. Your Mac now reports full exactly when macOS does.")},
    {"powerplug.fill", Tint::Lavender, QT_TR_NOOP("See what you’re running on"),
     QT_TR_NOOP("The power card now names your source — Power adapter or Battery — right next to the live "
                "voltage.")},
};
// Title and detail wrap in a column of 419 points: 520 less 2 × 28 at the sides, the tile's 32 and
// the gap of 13.
const ItemText k0_3_8Items[] = {
    {"cup.and.saucer.fill", Tint::Mint, QT_TR_NOOP("Keep Awake, reimagined"),
     QT_TR_NOOP("One switch keeps your Mac awake, with durations that fit how you work.")},
    {"thermometer.medium", Tint::Sky, QT_TR_NOOP("A calmer Mac view"),
     QT_TR_NOOP("Temperature and power now sit quietly together in one tidy card.")},
    {"iphone", Tint::Tangerine, QT_TR_NOOP("Clearer low-battery alerts"),
     QT_TR_NOOP("Device warnings now say which device is low and what to do about it.")},
};
const ItemText k0_3_9Items[] = {
    {"bolt.batteryblock.fill", Tint::Mint, QT_TR_NOOP("Meet your Energy Hero"),
     QT_TR_NOOP("A bold new card shows your charge and live power at a glance.")},
    {"cup.and.saucer.fill", Tint::Sunflower, QT_TR_NOOP("A warmer Keep Awake"),
     QT_TR_NOOP("The Keep Awake card glows a friendly sunflower while it’s on.")},
    {"sun.max.fill", Tint::Sky, QT_TR_NOOP("Genuinely great in Light Mode"),
     QT_TR_NOOP("Every colour was tuned again, so light desktops look as good as dark ones.")},
};
// The first title has a straight apostrophe where other texts use a curly one. The English
// sentence is what localized() is given, so even that one character is part of the key.
const ItemText k0_3_10Items[] = {
    {"menubar.rectangle", Tint::Mint, QT_TR_NOOP("Your icon can't disappear any more"),
     QT_TR_NOOP(
         "Brightwell now holds on to its place in the menu bar, even when the menu bar gets crowded.")},
    {"arrow.clockwise.circle.fill", Tint::Sky, QT_TR_NOOP("And if it ever does, it comes back"),
     QT_TR_NOOP("A quiet check brings the icon back on its own within seconds.")},
};
const ItemText k0_3_11Items[] = {
    {"textformat.123", Tint::Mint, QT_TR_NOOP("Your metrics are back"),
     QT_TR_NOOP("The numbers you chose show beside the icon again, just as before.")},
    {"menubar.rectangle", Tint::Sky, QT_TR_NOOP("And the icon still can't disappear"),
     QT_TR_NOOP("Last update’s fix stays in place, so the icon keeps its spot.")},
};
// Nothing but the row in the table ties this array to its version; a row that named another
// release's array would compile and show the wrong notes.
const ItemText k0_3_12Items[] = {
    {"rectangle.portrait.and.arrow.right", Tint::Mint, QT_TR_NOOP("No more cut-off menu"),
     QT_TR_NOOP("The panel now always fits on your screen, top to bottom.")},
    {"arrow.left.and.right", Tint::Sky, QT_TR_NOOP("Put the icon where you like"),
     QT_TR_NOOP("Move the icon anywhere in the menu bar and the panel follows it.")},
};
// No count is kept anywhere: the span takes its length from the array, so an item can be added or
// removed here alone.
const ItemText k0_3_13Items[] = {
    {"leaf.fill", Tint::Mint, QT_TR_NOOP("No more background battery use"),
     QT_TR_NOOP("While the panel is closed, Brightwell rests instead of redrawing what no one sees.")},
    {"arrow.uturn.backward", Tint::Sky, QT_TR_NOOP("Always opens on the Mac tab"),
     QT_TR_NOOP("The panel starts on the Mac tab every time, so your battery comes first.")},
};
// The key of a split literal is the joined sentence, here with a single space between "draining"
// and "battery".
const ItemText k0_3_14Items[] = {
    {"clock.badge.checkmark", Tint::Mint, QT_TR_NOOP("No more absurd time estimates"),
     QT_TR_NOOP("Time remaining waits until the reading settles, so you never see days left on a draining "
                "battery.")},
    {"bell.badge.fill", Tint::Sky, QT_TR_NOOP("Sharper low-battery warnings"),
     QT_TR_NOOP("Warnings now follow how fast you’re really draining, not a single moment’s spike.")},
};
// The sentences are shown as written: build() fills in no placeholders, so a %1 in a text would
// reach the screen.
const ItemText k0_3_15Items[] = {
    {"cursorarrow.click.2", Tint::Mint, QT_TR_NOOP("The panel closes when you tell it to"),
     QT_TR_NOOP("Click the icon again, press Escape or click elsewhere, and the panel is gone.")},
    {"square.on.square", Tint::Sky, QT_TR_NOOP("No more blank panel"),
     QT_TR_NOOP("The panel now opens with its content in place, every time.")},
};
const ItemText k0_3_16Items[] = {
    {"gearshape.2.fill", Tint::Mint, QT_TR_NOOP("The menu-bar panel was rebuilt from the ground up"),
     QT_TR_NOOP("It looks and works the same, but it’s sturdier underneath.")},
    {"clock.arrow.circlepath", Tint::Sky, QT_TR_NOOP("A note for macOS 27 beta testers"),
     QT_TR_NOOP("If the panel misbehaves on the beta, restarting Brightwell sets it right while we finish "
                "the fix.")},
};
// The last-seen value is compared with the version, not with these texts, so rewording them after
// a user has closed the notes does not bring the notes back.
const ItemText k0_3_17Items[] = {
    {"checkmark.seal.fill", Tint::Mint, QT_TR_NOOP("Battery health now matches System Settings"),
     QT_TR_NOOP("Brightwell now reads health the same way macOS does, so the two numbers agree.")},
    {"paintpalette.fill", Tint::Sky, QT_TR_NOOP("The low-battery red is now optional"),
     QT_TR_NOOP("Prefer a calmer menu bar? Turn the red low-battery colour off in Settings.")},
};
// A single item is enough. It gets no gap, and whatever the content lacks to the 560-point minimum
// is shared between the two spacers.
const ItemText k0_3_18Items[] = {
    {"iphone.gen3", Tint::Mint, QT_TR_NOOP("Your iPhone stops flickering in and out"),
     QT_TR_NOOP("A brief hiccup in the connection no longer makes your iPhone vanish from the list.")},
};
// One item still needs to be an array, because the table's span is made from one.
const ItemText k0_3_19Items[] = {
    {"iphone.gen3", Tint::Mint, QT_TR_NOOP("Health and Cycle Count stop blinking"),
     QT_TR_NOOP("Your iPhone’s health and cycle count now stay on screen between readings.")},
};
// Symbol names reach Symbols::size() unchanged from layOut(), and tileSymbolBox() then narrows a
// symbol wider than 26 points to keep it inside its tile.
const ItemText k0_3_20Items[] = {
    {"magicmouse", Tint::Mint, QT_TR_NOOP("Bluetooth mice and keyboards now show battery"),
     QT_TR_NOOP("Your mouse, keyboard and trackpad appear in the Devices tab with their charge.")},
    {"keyboard", Tint::Sky, QT_TR_NOOP("The right icon for the right device"),
     QT_TR_NOOP("Each device now shows an icon that matches what it is.")},
};
const ItemText k0_3_21Items[] = {
    {"macwindow", Tint::Mint, QT_TR_NOOP("The panel opens whole on the macOS 27 beta"),
     QT_TR_NOOP("No more half-drawn panel on the beta — it appears complete from the first frame.")},
    {"checkmark.shield.fill", Tint::Sky, QT_TR_NOOP("Exactly the same app on macOS 14 to 26"),
     QT_TR_NOOP("If you’re not on the beta, nothing changes for you.")},
    {"leaf.fill", Tint::Lavender, QT_TR_NOOP("Silent when closed, on the beta too"),
     QT_TR_NOOP("With the panel closed, Brightwell stays idle on every version of macOS.")},
};
// The next row in the table is 0.3.25. Someone who updates from here straight to 0.3.27 sees the
// notes of 0.3.27 alone, since lookup() goes by the running version and does not gather those in
// between.
const ItemText k0_3_22Items[] = {
    {"character.bubble.fill", Tint::Mint, QT_TR_NOOP("Now in Chinese, Korean and French"),
     QT_TR_NOOP("Every screen, alert and setting is translated, and the language switch in Settings offers "
                "them all.")},
    {"bell.slash.fill", Tint::Sky, QT_TR_NOOP("Fewer interruptions after updates"),
     QT_TR_NOOP("What’s new now shows only when there’s something worth telling you.")},
};
const ItemText k0_3_25Items[] = {
    {"battery.25percent", Tint::Honey, QT_TR_NOOP("Low battery stays on screen"),
     QT_TR_NOOP("The low-battery warning stays at the top of your screen until you plug in or dismiss it.")},
    {"bell.badge.fill", Tint::Sky, QT_TR_NOOP("In Notification Center too, if you like"),
     QT_TR_NOOP("Turn on a copy in Notification Center, so you can find it later.")},
    {"switch.2", Tint::Mint, QT_TR_NOOP("Switches you can read at a glance"),
     QT_TR_NOOP("Every switch in Settings now shows clearly whether it’s on or off.")},
};
// With no row for 0.3.26, a user who closed the 0.3.25 notes and passed through 0.3.26 still has
// 0.3.25 stored, and these notes are due.
const ItemText k0_3_27Items[] = {
    {"checkmark.seal.fill", Tint::Mint, QT_TR_NOOP("The same number as System Settings"),
     QT_TR_NOOP("Battery health now shows the very figure macOS shows, rounded the same way.")},
};
const ItemText k0_3_28Items[] = {
    {"battery.75percent", Tint::Mint, QT_TR_NOOP("The number inside the battery"),
     QT_TR_NOOP("Show your charge right inside the menu-bar battery icon.")},
    {"pause.circle.fill", Tint::Honey, QT_TR_NOOP("Know when charging is on hold"),
     QT_TR_NOOP("When your Mac pauses charging to protect the battery, Brightwell tells you why.")},
    {"clock.arrow.circlepath", Tint::Sky, QT_TR_NOOP("Let backups finish with the lid closed"),
     QT_TR_NOOP("Wide Awake keeps your Mac up until a running backup is done.")},
};
// Has the star banner like 0.3.28, so the height is four rows plus the banner's; windowSize() lets
// a list grow without a cap.
const ItemText k0_3_29Items[] = {
    {"airpods.pro", Tint::Sky, QT_TR_NOOP("AirPods, even on your iPhone"),
     QT_TR_NOOP("See your AirPods’ battery even while they’re connected to your iPhone.")},
    {"square.grid.2x2.fill", Tint::Mint, QT_TR_NOOP("A battery widget for your desktop"),
     QT_TR_NOOP("Put your Mac’s and your devices’ batteries on the desktop with the new widget.")},
    {"bell.badge.fill", Tint::Honey, QT_TR_NOOP("Device warnings that stay"),
     QT_TR_NOOP("Low warnings for your devices now stay on screen until you act.")},
    {"sparkles", Tint::Lavender, QT_TR_NOOP("A clearer look, health at a glance"),
     QT_TR_NOOP("A cleaner design puts your battery’s health right where you look first.")},
};
// The star banner is off again from here on, so closing these notes calls the star prompt's hook
// instead of marking the request done.
const ItemText k0_3_30Items[] = {
    {"chart.xyaxis.line", Tint::Sky, QT_TR_NOOP("Your battery, hour by hour"),
     QT_TR_NOOP("A new timeline shows how your charge rose and fell through the day.")},
    {"iphone", Tint::Mint, QT_TR_NOOP("iPhone battery you can trust"),
     QT_TR_NOOP("Your iPhone’s level now matches what the iPhone itself shows.")},
};
// The newest release with a list; the 0.4.0 row passes an empty span instead, for which build()
// adds no items.
const ItemText k0_3_31Items[] = {
    {"bolt.fill", Tint::Mint, QT_TR_NOOP("Watts, second by second"),
     QT_TR_NOOP("The power reading now updates every second while the panel is open.")},
};

// The first row with an equal version wins, so a second row for the same version would never be
// reached. The order is otherwise free: nothing searches for the newest release or takes the last
// row.
const ReleaseText kReleases[] = {
    {"0.2.1", Texts::Fixed, false, false,
     "You told us the app felt heavy on your battery. You were right, and we listened. This update changes "
     "how Brightwell works behind the scenes, so it stays out of your way until you actually need it.",
     k0_2_1Items, "Thanks for telling us — it made Brightwell better."},
    {"0.2.2", Texts::Fixed, false, false,
     "A little magic, and a lot of polish. Plug in to see the new flourish, on top of a top-to-bottom "
     "reliability pass.",
     k0_2_2Items, "Plug in and enjoy the show."},
    {"0.2.3", Texts::Fixed, false, false,
     "You told us a heat alert at 35°C wasn’t right — and you were spot on. So we rethought how Brightwell "
     "reads temperature, and handed you the controls.",
     k0_2_3Items, "Keep the feedback coming — it’s exactly how Brightwell gets better."},
    {"0.2.4", Texts::Fixed, false, false,
     "Sometimes you just need your Mac to stay awake. Now it can, with a single tap.", k0_2_4Items,
     "Thanks for using Brightwell."},
    {"0.3.0", Texts::Fixed, false, false,
     "Our biggest update yet. Brightwell can now tell you what drained your Mac while it slept, show you "
     "which open apps are quietly costing you, and hand you a report you can share, all without ever "
     "weighing your battery down.",
     k0_3_0Items, "Thanks for using Brightwell."},
    {"0.3.1", Texts::Fixed, false, false,
     "A quick reliability update, so your battery numbers stay accurate on the newest macOS (the macOS 27 "
     "beta).",
     k0_3_1Items, "Thanks for using Brightwell."},
    {"0.3.2", Texts::Localized, false, false,
     QT_TR_NOOP("Guten Morgen! Brightwell can now speak German — a complete, hand-crafted translation, with "
                "a language switch built right in."),
     k0_3_2Items,
     QT_TR_NOOP("The first step toward Brightwell in your language. Thanks for using Brightwell.")},
    {"0.3.5", Texts::Localized, false, false,
     QT_TR_NOOP("Say hello to Wide Awake — keep your Mac working with the lid shut, with a safety net no "
                "other app has."),
     k0_3_5Items, QT_TR_NOOP("Find Wide Awake in Settings.")},
    {"0.3.6", Texts::Localized, false, false,
     QT_TR_NOOP("Make the Charging Comet yours — and find every setting faster."), k0_3_6Items,
     QT_TR_NOOP("Plug in to see your new comet.")},
    {"0.3.7", Texts::Localized, false, false,
     QT_TR_NOOP("A sharper, more truthful read on what your Mac is doing with power."), k0_3_7Items,
     QT_TR_NOOP("Keep the reports coming — this one came straight from your emails.")},
    {"0.3.8", Texts::Localized, false, false,
     QT_TR_NOOP("A cleaner, clearer read on your Mac — and one smart switch to keep it awake."), k0_3_8Items,
     QT_TR_NOOP("Thanks for all the ideas — keep them coming.")},
    {"0.3.9", Texts::Localized, false, false,
     QT_TR_NOOP("A premium visual pass — your Mac's power, reimagined."), k0_3_9Items,
     QT_TR_NOOP("Enjoy the new look.")},
    {"0.3.10", Texts::Localized, false, false, QT_TR_NOOP("A menu-bar icon that stays put."), k0_3_10Items,
     QT_TR_NOOP("Thanks to everyone who reported this.")},
    {"0.3.11", Texts::Localized, false, false, QT_TR_NOOP("Your menu bar, whole again."), k0_3_11Items,
     QT_TR_NOOP("Sorry for the bumpy ride, and thanks for your patience.")},
    {"0.3.12", Texts::Localized, false, false,
     QT_TR_NOOP("The menu now opens in full, wherever your icon sits."), k0_3_12Items,
     QT_TR_NOOP("Thanks for the reports that led to this fix.")},
    {"0.3.13", Texts::Localized, false, false,
     QT_TR_NOOP("Lighter on your battery, and it opens where you expect."), k0_3_13Items,
     QT_TR_NOOP("A lighter Brightwell means a longer-lasting battery.")},
    {"0.3.14", Texts::Localized, false, false, QT_TR_NOOP("Time remaining you can actually trust."),
     k0_3_14Items, QT_TR_NOOP("Thanks for using Brightwell.")},
    {"0.3.15", Texts::Localized, false, false, QT_TR_NOOP("One click opens it. One click closes it."),
     k0_3_15Items, QT_TR_NOOP("Thanks for your patience while we fixed this.")},
    {"0.3.16", Texts::Localized, false, false,
     QT_TR_NOOP("Rebuilt under the hood. Nothing changes for almost everyone."), k0_3_16Items,
     QT_TR_NOOP("Thanks for using Brightwell.")},
    {"0.3.17", Texts::Localized, false, false, QT_TR_NOOP("Your health percentage now agrees with macOS."),
     k0_3_17Items, QT_TR_NOOP("Thanks for pointing out the difference.")},
    {"0.3.18", Texts::Localized, false, false, QT_TR_NOOP("An iPhone reading that holds steady."),
     k0_3_18Items, QT_TR_NOOP("Thanks for the reports.")},
    {"0.3.19", Texts::Localized, false, false, QT_TR_NOOP("Your iPhone’s details, steady at last."),
     k0_3_19Items, QT_TR_NOOP("Thanks for using Brightwell.")},
    {"0.3.20", Texts::Localized, false, false,
     QT_TR_NOOP("Your mouse and keyboard finally show their battery."), k0_3_20Items,
     QT_TR_NOOP("Tell us which device we should support next.")},
    {"0.3.21", Texts::Localized, false, false,
     QT_TR_NOOP("Whole on the first frame. The macOS 27 beta fix, done properly."), k0_3_21Items,
     QT_TR_NOOP("Thanks, beta testers, for your help.")},
    {"0.3.22", Texts::Localized, false, false,
     QT_TR_NOOP("Brightwell now speaks Chinese, Korean and French. And it interrupts you less."),
     k0_3_22Items, QT_TR_NOOP("Want Brightwell in your language? Let us know.")},
    {"0.3.25", Texts::Localized, false, false,
     QT_TR_NOOP("The low-battery warning now stays until you plug in."), k0_3_25Items,
     QT_TR_NOOP("Thanks for telling us what you missed.")},
    {"0.3.27", Texts::Localized, false, false, QT_TR_NOOP("Battery health now matches System Settings."),
     k0_3_27Items, QT_TR_NOOP("Thanks for your sharp eyes.")},
    {"0.3.28", Texts::Localized, true, false, QT_TR_NOOP("Four ideas from you, now in the app."),
     k0_3_28Items, QT_TR_NOOP("Keep the ideas coming — this release is yours.")},
    {"0.3.29", Texts::Localized, true, false,
     QT_TR_NOOP("A fresh look, and your AirPods and iPhone a step closer to your Mac."), k0_3_29Items,
     QT_TR_NOOP("Thanks for using Brightwell.")},
    {"0.3.30", Texts::Localized, false, false,
     QT_TR_NOOP("See where your battery went, and an iPhone reading you can trust."), k0_3_30Items,
     QT_TR_NOOP("Thanks for your feedback.")},
    {"0.3.31", Texts::Localized, false, false, QT_TR_NOOP("Live watts that are really live."), k0_3_31Items,
     QT_TR_NOOP("Thanks for using Brightwell.")},
    {"0.4.0", Texts::Localized, false, true, QT_TR_NOOP("Every battery. One glance."), {}, ""},
};

// Works without a default case, so compilers that check switches over enums can point out a tint
// that was added but not handled.
QColor colorOf(Tint tint) {
    switch (tint) {
        case Tint::Mint:
            return Palette::whatsNewTintMint;
        case Tint::Sky:
            return Palette::whatsNewTintSky;
        case Tint::Lavender:
            return Palette::whatsNewTintLavender;
        case Tint::Honey:
            return Palette::whatsNewTintHoney;
        case Tint::Tangerine:
            return Palette::whatsNewTintTangerine;
        case Tint::Sunflower:
            return Palette::whatsNewTintSunflower;
        case Tint::Violet:
            return Palette::whatsNewTintViolet;
    }
    // Reached by a value that has no case above; without it the function could end with no colour
    // returned.
    return Palette::whatsNewTintMint;
}

WhatsNewRelease build(const ReleaseText& text) {
    const auto resolve = [&text](const char* english) {
        const QString sentence = QString::fromUtf8(english);
        // Fixed texts skip the string tables, and an empty sentence is returned as it is, so
        // localized() is never asked for an empty key.
        if (text.texts == Texts::Fixed || sentence.isEmpty()) return sentence;
        return localized(sentence);
    };
    WhatsNewRelease release;
    release.intro = resolve(text.intro);
    // A row without items leaves the list empty, which layOut() accepts: its loop then places
    // nothing.
    for (const ItemText& item : text.items)
        release.items.append(
            {QString::fromUtf8(item.symbol), colorOf(item.tint), resolve(item.title), resolve(item.detail)});
    release.footer = resolve(text.footer);
    release.starBanner = text.starBanner;
    release.showcase = text.showcase;
    return release;
}

}  // namespace

// Returns a shared pointer because ownership differs: a fixed release is also held by the cache,
// while a localized one belongs to the caller alone and is gone when the last copy is dropped.
// Callers that pass the release on by reference have to keep the pointer meanwhile, as show()
// does.
std::shared_ptr<const WhatsNewRelease> WhatsNewRelease::lookup(const QString& version) {
    // Built on first use and kept to the end of the process; main thread only.
    static QHash<QString, std::shared_ptr<const WhatsNewRelease>> fixedReleases;
    for (const ReleaseText& text : kReleases) {
        // The whole string has to match, so "0.3.1" does not find "0.3.10", and an unknown or
        // empty version runs through to the null at the end.
        if (version != QLatin1String(text.version)) continue;
        // Built anew on each call and not kept, so the notes follow the language localized() uses
        // at that time. shouldShow() thus builds a release just to learn that it exists, and
        // show() builds another.
        if (text.texts == Texts::Localized) return std::make_shared<const WhatsNewRelease>(build(text));
        // operator[] adds an empty pointer for a new key. It is reached after a row has matched,
        // so unknown versions leave nothing behind and the cache holds at most the six fixed
        // releases.
        auto& kept = fixedReleases[version];
        if (!kept) kept = std::make_shared<const WhatsNewRelease>(build(text));
        return kept;
    }
    return nullptr;
}
