/*
 * Checks when the star prompt is due, which release notes carry the star banner, how the round is
 * marked and how large the prompt's window is. Everything under check is reached through a
 * StarPromptCheckParts, which testStarPrompt fills with the program's own pieces. The rule checks
 * start from one set of inputs for which the prompt is due and change one input at a time, so a
 * failure points at that input. The banner check then writes the round to the settings, reads it
 * back, feeds it to the same rule and restores the stored value.
 */
#include "tools/selftest/star_prompt_checks.h"

#include "platform/clock.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"
#include "windows/launch_window.h"
#include "windows/star_prompt_controller.h"
#include "windows/whats_new_controller.h"

#include <memory>
#include <variant>

namespace SelfTest {

namespace {

const QString kPrevious = QStringLiteral("0.3.26");
const QString kCurrent = QStringLiteral("0.3.27");
const QString kBannerRelease = QStringLiteral("0.3.28");
// The same version as kCurrent in another role: its notes are looked up as the ones without the
// banner, while kCurrent is the running version in the rule's inputs.
const QString kEarlierRelease = QStringLiteral("0.3.27");

// 8 × 86,400 seconds; with the two days below (2 × 86,400 = 172,800) it puts one install date on
// each side of the first week.
constexpr double kEightDaysSeconds = 691200;
constexpr double kTwoDaysSeconds = 172800;
// Stored rounds given to the rule: with 1 the prompt is still expected, with 2 it is not.
constexpr qint64 kEarlierRound = 1;
constexpr qint64 kRoundTaken = 2;

// The window's floor: the content's 440 × 360 points and a title band above it.
constexpr int kLeastWidth = 440;
constexpr int kLeastHeight = 380;

// Whatever a key of the settings holds, of any kind, so it can be put back exactly.
class SavedSetting {
public:
    SavedSetting(const Defaults& settings, const QString& key) : key_(key) {
        // The stored kind picks the getter, and each getter's result is dereferenced unchecked, so
        // the key must not change between this call and the read. An absent key leaves value_ at
        // std::monostate.
        const std::optional<Defaults::Kind> kind = settings.kindOf(key);
        if (!kind) return;
        switch (*kind) {
            case Defaults::Kind::Boolean:
                value_ = *settings.boolean(key);
                break;
            case Defaults::Kind::Integer:
                value_ = *settings.integer(key);
                break;
            case Defaults::Kind::Real:
                value_ = *settings.real(key);
                break;
            case Defaults::Kind::Text:
                value_ = *settings.text(key);
                break;
            case Defaults::Kind::Data:
                value_ = Bytes{*settings.data(key)};
                break;
            case Defaults::Kind::Date:
                value_ = *settings.date(key);
                break;
            case Defaults::Kind::List:
                value_ = *settings.list(key);
                break;
            case Defaults::Kind::Dictionary:
                value_ = *settings.dictionary(key);
                break;
        }
    }

    // Writes through the setter of the kind that was read, so an integer 2 returns as an integer
    // and not as a real. No reference to the settings is kept: the caller passes the same ones
    // again, and must make this call itself.
    void restore(Defaults& settings) const {
        std::visit(
            [&](const auto& value) {
                using Value = std::decay_t<decltype(value)>;
                // The key was absent when saved, so it is removed; writing a default instead would
                // leave a value where there was none.
                if constexpr (std::is_same_v<Value, std::monostate>)
                    settings.remove(key_);
                else if constexpr (std::is_same_v<Value, bool>)
                    settings.setBoolean(key_, value);
                else if constexpr (std::is_same_v<Value, qint64>)
                    settings.setInteger(key_, value);
                else if constexpr (std::is_same_v<Value, double>)
                    settings.setReal(key_, value);
                else if constexpr (std::is_same_v<Value, QString>)
                    settings.setText(key_, value);
                else if constexpr (std::is_same_v<Value, Bytes>)
                    settings.setData(key_, value.bytes);
                else if constexpr (std::is_same_v<Value, Date>)
                    settings.setDate(key_, value);
                else if constexpr (std::is_same_v<Value, QVariantList>)
                    settings.setList(key_, value);
                else
                    settings.setDictionary(key_, value);
            },
            value_);
    }

private:
    // QByteArray converts implicitly to QString in a default Qt build, so a type of its own keeps
    // data from being taken for text when the variant is assigned or visited.
    struct Bytes {
        QByteArray bytes;  // kept apart from the text
    };
    QString key_;
    // std::monostate comes first so that a new object means "absent". A further kind needs an
    // alternative here, a case in the constructor and a branch in restore, whose last else treats
    // whatever is left as a dictionary.
    std::variant<std::monostate, bool, qint64, double, QString, Bytes, Date, QVariantList, QVariantMap>
        value_;
};

QString sizeDetail(const QSize& size) {
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

}  // namespace

// The values are matched to the fields of StarPromptCheckParts by position, so the order here must
// follow the struct.
StarPromptCheckParts programStarPromptParts() {
    return {
        starPromptVerdict,
        WhatsNewRelease::lookup,
        WhatsNewController::markStarRequestDone,
        StarPromptController::storedRound,
        [] {
            // Built and measured, never shown; deleted rather than closed, since a close is the
            // prompt's "Not now", which lowers the window count.
            const std::unique_ptr<LaunchWindow> window(StarPromptController::shared().makeWindow());
            return window->frameGeometry().size();
        },
        Defaults::standard(),
        Clock::system().now().unixSeconds(),
    };
}

void starPromptChecks(const StarPromptCheckParts& parts) {
    // The first launch of 0.3.27 after 0.3.26, installed eight days ago, opted in, not starred.
    StarPromptInputs update;
    update.currentVersion = kCurrent;
    update.previousVersion = kPrevious;
    update.whatsNewOptIn = true;
    update.round = 0;
    update.starred = false;
    // Dates are counted back from parts.now, so the outcome doesn't depend on the day of the run:
    // a now of 1,000,000 gives an install date of 308,800.
    update.installDate = parts.now - kEightDaysSeconds;
    update.now = parts.now;
    // Each call changes its own copy of the inputs, so no check affects the next. The change must
    // take its argument by reference, or the rule would see the unchanged inputs.
    const auto shows = [&](auto change) {
        StarPromptInputs inputs = update;
        change(inputs);
        return parts.rule(inputs) == StarPromptVerdict::due;
    };

    check("star prompt: shows after an update, a week in", shows([](StarPromptInputs&) {}));
    check("star prompt: a new round asks people who saw the last one",
          shows([](StarPromptInputs& in) { in.round = kEarlierRound; }));
    check("star prompt: never twice in one round",
          !shows([](StarPromptInputs& in) { in.round = kRoundTaken; }));
    check("star prompt: never again after starring", !shows([](StarPromptInputs& in) { in.starred = true; }));
    check("star prompt: not when post-update notes are off",
          !shows([](StarPromptInputs& in) { in.whatsNewOptIn = false; }));
    check("star prompt: not on a fresh install",
          !shows([](StarPromptInputs& in) { in.previousVersion = in.currentVersion; }));
    check("star prompt: not without a previous version",
          !shows([](StarPromptInputs& in) { in.previousVersion.reset(); }));
    check("star prompt: not in the first week",
          !shows([](StarPromptInputs& in) { in.installDate = in.now - kTwoDaysSeconds; }));
    check("star prompt: not without an install date",
          !shows([](StarPromptInputs& in) { in.installDate.reset(); }));

    const auto bannerNotes = parts.lookup(kBannerRelease);
    const auto earlierNotes = parts.lookup(kEarlierRelease);
    // Missing notes for 0.3.28 fail the check, but missing notes for 0.3.27 pass, since they can't
    // carry a banner.
    check("star banner: 0.3.28's notes carry it, earlier notes don't",
          bannerNotes && bannerNotes->starBanner && (!earlierNotes || !earlierNotes->starBanner));

    // The only write to the user's settings: the round, put back as it was found.
    Defaults settings = parts.settings;
    const QString roundKey = QString::fromLatin1(StarPromptController::kRoundKey);
    // Has to come before the write below, or the 0 would be saved in place of the user's value.
    const SavedSetting saved(settings, roundKey);
    // Starting at 0 makes the marking prove itself: a user's round that was already high enough
    // would pass even if markRound did nothing.
    settings.setInteger(roundKey, 0);
    parts.markRound(settings);
    const qint64 round = parts.readRound(settings);
    check("star banner: marks the round, so the dialog doesn't follow",
          round > kStarPromptLastRound && !shows([round](StarPromptInputs& in) { in.round = round; }));
    // SavedSetting doesn't restore on destruction, so a return added above this line would leave
    // the marked round in the settings.
    saved.restore(settings);

    const QSize frame = parts.windowFrame();
    check("star prompt window is visible-sized",
          frame.width() >= kLeastWidth && frame.height() >= kLeastHeight, sizeDetail(frame));
}

void testStarPrompt() {
    starPromptChecks(programStarPromptParts());
}

}  // namespace SelfTest
