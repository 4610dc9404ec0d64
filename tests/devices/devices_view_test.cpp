/*
 * Pins down the texts and display rules of the devices tab by calling static functions with fixed
 * input and comparing what they return. One group covers wording, such as ages, power, subtitles
 * and chip descriptions; the other covers choices, such as which block, note, symbol, tone or
 * control is shown. Tests that compare translated words use the fixture, because the result
 * depends on the current language and locale. Ages are given in seconds or measured from one
 * shared moment, so results do not depend on the clock.
 */
#include "devices/devices_view.h"
#include "devices/devices_test_support.h"
#include "platform/localization.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The locale member is built before SetUp runs and destroyed after TearDown, so the English locale
// surrounds the whole test. A test may put another locale on top for its own scope.
class DevicesViewTexts : public ::testing::Test {
protected:
    void SetUp() override { Localization::setLanguage("en"); }
    void TearDown() override { Localization::setLanguage(QString()); }
    ScopedLocale locale{kEnglish};
};

// Seconds are cut down to whole minutes, with one minute as the floor: 119 gives 1m, and 3725 is
// 62 minutes, so 1h 2m. A full hour leaves the minutes out. Negative and NaN ages land on the same
// floor.
TEST_F(DevicesViewTexts, UpdatedAgoCountsWholeMinutesAndNeverZero) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {30, "Updated 1m ago"},
        {0, "Updated 1m ago"},
        {-90, "Updated 1m ago"},
        {119, "Updated 1m ago"},
        {120, "Updated 2m ago"},
        {600, "Updated 10m ago"},
        {3600, "Updated 1h ago"},
        {3725, "Updated 1h 2m ago"},
        {std::numeric_limits<double>::quiet_NaN(), "Updated 1m ago"},
    };
    for (const auto& c : cases) EXPECT_EQ(DevicesView::updatedAgoText(c.seconds), c.text) << c.seconds;
    // This value fits no integer type, and converting such a double to an integer is undefined in
    // C++, so the age has to be bounded before it is split into hours and minutes.
    EXPECT_FALSE(DevicesView::updatedAgoText(1e300).isEmpty()) << "an absurd age still reads";
}

TEST_F(DevicesViewTexts, TheAgeLineShowsFromTwoMinutes) {
    EXPECT_EQ(DevicesView::ageLine(std::nullopt, kNow), std::nullopt) << "no read time, no age line";
    // A tenth of a second below the limit still gives no line, so the age is not rounded up before
    // the comparison.
    EXPECT_EQ(DevicesView::ageLine(kNow.addingSeconds(-119.9), kNow), std::nullopt);
    EXPECT_EQ(DevicesView::ageLine(kNow.addingSeconds(-120), kNow), QString("Updated 2m ago"));
    EXPECT_EQ(DevicesView::ageLine(kNow.addingSeconds(60), kNow), std::nullopt)
        << "a reading from the future";
}

// The limit is 0.05 W and belongs to the active side. The sign picks the word and is then dropped
// from the figure. 5.25 is exact in binary, so it is a true tie between 5.2 and 5.3, and the
// expected text fixes the lower one.
TEST_F(DevicesViewTexts, PowerIsIdleBelowAFiftiethOfAWattEitherWay) {
    const struct {
        double watts;
        const char* text;
    } cases[] = {
        {0, "Idle"},
        {-0.04, "Idle"},
        {0.049, "Idle"},
        {-0.05, "Discharging 0.1 W"},
        {0.05, "Charging 0.1 W"},
        {-2.4, "Discharging 2.4 W"},
        {5.25, "Charging 5.2 W"},
    };
    for (const auto& c : cases) EXPECT_EQ(DevicesView::powerText(c.watts), c.text) << c.watts;

    // The expected German text has both translated words and a decimal comma, so locale and
    // language are switched together. This inner locale ends with the test body, before TearDown.
    ScopedLocale german(kGerman);
    Localization::setLanguage("de");
    EXPECT_EQ(DevicesView::powerText(-2.4), "Entlädt 2,4 W");
    EXPECT_EQ(DevicesView::powerText(0), "Leerlauf");
    EXPECT_EQ(DevicesView::updatedAgoText(600), "Vor 10 min aktualisiert");
}

using Tone = DevicesView::LevelTone;
using Chip = DevicesView::LevelChip;

// The id equals the name and the other fields keep their defaults. A device made here therefore
// reads as connected by USB until a test sets viaWiFi.
IOSDevice iosDevice(const QString& name, std::optional<QString> model) {
    IOSDevice device;
    device.id = name;
    device.name = name;
    device.model = std::move(model);
    return device;
}

// Headphones are the default because the listening note and the warning control depend on that
// kind.
BTDevice shownAccessory(const QString& name, BTDevice::Kind kind = BTDevice::Kind::headphones) {
    BTDevice device;
    device.id = name;
    device.name = name;
    device.kind = kind;
    return device;
}

// The left level is set so that a reading has a figure. A test for a single-battery model has to
// clear it first.
AirPodsReading airPods(const QString& name, Date seen = kNow) {
    AirPodsReading reading;
    reading.name = name;
    reading.left = 50;
    reading.seen = seen;
    return reading;
}

// The header looks at the model alone, and its match is case-sensitive: neither a device called a
// watch nor the model "watch6,1" changes it. For the block, one bridge device is enough to replace
// the USB rows.
TEST_F(DevicesViewTexts, HeaderNamesTheWatchOnlyForABridgeWatchModel) {
    using Block = DevicesView::DeviceBlock;
    const USBDevice usb{"s", "iPhone", std::nullopt, std::nullopt};
    const struct {
        const char* name;
        QList<IOSDevice> bridge;
        QList<USBDevice> usb;
        const char* header;
        Block block;
    } cases[] = {
        {"nothing", {}, {}, "iPhone & iPad", Block::empty},
        {"usb only", {}, {usb, usb}, "iPhone & iPad", Block::usbRows},
        {"a phone hides the usb rows",
         {iosDevice("P", "iPhone15,2")},
         {usb, usb},
         "iPhone & iPad",
         Block::iosCards},
        {"a watch model",
         {iosDevice("P", "iPhone15,2"), iosDevice("W", "Watch6,1")},
         {},
         "iPhone, iPad & Apple Watch",
         Block::iosCards},
        {"watch in the name only",
         {iosDevice("My Watch", std::nullopt)},
         {},
         "iPhone & iPad",
         Block::iosCards},
        {"lower-case model", {iosDevice("W", "watch6,1")}, {}, "iPhone & iPad", Block::iosCards},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DevicesView::deviceHeader(c.bridge), c.header) << c.name;
        EXPECT_EQ(DevicesView::deviceBlock(c.bridge, c.usb), c.block) << c.name;
    }
}

// QMap keeps its keys sorted, so the order in which the pairs are written here does not reach the
// function.
TEST(DevicesViewRules, AirPodsRowsSkipAccessoriesOfExactlyTheirNameAndSortByName) {
    const QMap<QString, AirPodsReading> readings{
        {"B", airPods("B")}, {"A", airPods("A")}, {"C", airPods("C")}};
    const auto names = [](const QList<AirPodsReading>& rows) {
        QStringList list;
        for (const AirPodsReading& row : rows) list << row.name;
        return list;
    };
    EXPECT_TRUE(DevicesView::airPodsRows(false, {}, readings).isEmpty()) << "listening off";
    EXPECT_EQ(names(DevicesView::airPodsRows(true, {}, readings)), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(names(DevicesView::airPodsRows(true, {shownAccessory("A"), shownAccessory("c")}, readings)),
              (QStringList{"B", "C"}))
        << "only an exact, case-sensitive name hides a pair";
}

// The conditions are checked in order: listening off gives no note, then missing authorization
// gives the notice even when rows exist. The listening note is left for the case with no rows and
// no headphones; a keyboard does not count as headphones.
TEST(DevicesViewRules, AirPodsCardShowsTheNoticeOrTheListeningNote) {
    using Note = DevicesView::AirPodsCardNote;
    const QList<BTDevice> keyboard{shownAccessory("K", BTDevice::Kind::keyboard)};
    const QList<BTDevice> headphones{shownAccessory("H")};
    const struct {
        const char* name;
        bool listening, authorized, hasRows;
        QList<BTDevice> accessories;
        Note note;
    } cases[] = {
        {"off, even unauthorized", false, false, false, {}, Note::none},
        {"off with rows", false, true, true, {}, Note::none},
        {"on, not authorized", true, false, false, {}, Note::accessNotice},
        {"not authorized with rows", true, false, true, headphones, Note::accessNotice},
        {"on, nothing heard", true, true, false, keyboard, Note::listeningNote},
        {"headphones listed", true, true, false, headphones, Note::none},
        {"a pair heard", true, true, true, {}, Note::none},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DevicesView::airPodsCardNote(c.listening, c.authorized, c.hasRows, c.accessories), c.note)
            << c.name;
    }
}

TEST_F(DevicesViewTexts, SubtitlesSymbolsAndTheTable) {
    // This name already contains "Watch", so the subtitle leaves out "Apple Watch"; the copy named
    // "Wrist" gets it.
    IOSDevice watch = iosDevice("Halvard's Watch", "Watch6,1");
    watch.iosVersion = "10.1";
    // A paired phone supplies the last part of the subtitle, "via P", which replaces "Wi-Fi"
    // although viaWiFi is set as well.
    watch.pairedPhoneName = "P";
    watch.viaWiFi = true;
    IOSDevice unnamedWatch = watch;
    unnamedWatch.name = "Wrist";
    IOSDevice phone = iosDevice("iPhone", "iPhone15,2");
    phone.iosVersion = "17.2";
    phone.viaWiFi = true;
    // A model of no known family is shown as its raw identifier.
    IOSDevice odd = iosDevice("Thing", "AudioAccessory5,1");
    const struct {
        IOSDevice device;
        const char* subtitle;
    } cases[] = {
        {watch, "watchOS 10.1 · via P"},       {unnamedWatch, "Apple Watch · watchOS 10.1 · via P"},
        {phone, "iPhone · iOS 17.2 · Wi-Fi"},  {odd, "AudioAccessory5,1 · USB"},
        {iosDevice("X", std::nullopt), "USB"}, {iosDevice("X", "iPad16,3"), "iPad · USB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DevicesView::deviceSubtitle(c.device), QString::fromUtf8(c.subtitle));

    // Without a model the name decides the symbol, and with neither to go by the result is the
    // iPhone symbol. In the second case the name says nothing and the model decides.
    EXPECT_EQ(DevicesView::mobileSymbol("Halvard's iPad", std::nullopt), "ipad");
    EXPECT_EQ(DevicesView::mobileSymbol("Music", "iPod9,1"), "ipodtouch");
    EXPECT_EQ(DevicesView::mobileSymbol("Apple Device", std::nullopt), "iphone");

    // Detail rows keep a fixed order, and one appears only when its value is present. The same
    // device is filled step by step to show this.
    IOSDevice diagnosed = phone;
    diagnosed.healthPercent = 87;
    EXPECT_EQ(DevicesView::detailRows(diagnosed), (QList<DevicesView::DetailRow>{{"Health", "87%"}}));
    diagnosed.cycleCount = 41;
    diagnosed.fullChargemAh = 3012;
    diagnosed.designCapacitymAh = 3279;
    diagnosed.powerW = -2.4;
    EXPECT_EQ(DevicesView::detailRows(diagnosed),
              (QList<DevicesView::DetailRow>{{"Health", "87%"},
                                             {"Cycle count", "41"},
                                             {"Capacity", "3012 / 3279 mAh"},
                                             {"Power", "Discharging 2.4 W"}}));
    // Dropping the design capacity removes the whole capacity row, which leaves health, cycle
    // count and power.
    diagnosed.designCapacitymAh.reset();
    EXPECT_EQ(DevicesView::detailRows(diagnosed).size(), 3) << "capacity needs both figures";
}

// Unlike the "Updated" text, this one has no one-minute floor: anything under 60 seconds,
// including a time in the future, reads as just now. From there on minutes are cut down in the
// same way.
TEST_F(DevicesViewTexts, SeenTextAndStaleness) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {{0, "Seen just now"},   {59, "Seen just now"},    {60, "Seen 1m ago"},
                 {1800, "Seen 30m ago"}, {3725, "Seen 1h 2m ago"}, {-30, "Seen just now"}};
    for (const auto& c : cases) EXPECT_EQ(DevicesView::seenText(c.seconds), c.text) << c.seconds;
    EXPECT_FALSE(DevicesView::isStale(1799));
    // The limit itself counts as stale, so fading starts at exactly 30 minutes.
    EXPECT_TRUE(DevicesView::isStale(1800));
    IOSDevice unread = iosDevice("P", std::nullopt);
    EXPECT_EQ(DevicesView::readingAge(unread, kNow), 0) << "no read time is never faded";
}

// Both upper bounds are inclusive: 10 is still red and 20 still amber. Dimming overrides the
// level, so 5 turns secondary instead of red.
TEST(DevicesViewRules, FiguresAreRedToTenAmberToTwentyAndSecondaryWhenDimmed) {
    const std::pair<qint64, Tone> cases[] = {{0, Tone::red},    {10, Tone::red},     {11, Tone::amber},
                                             {20, Tone::amber}, {21, Tone::primary}, {100, Tone::primary}};
    for (const auto& [percent, tone] : cases) EXPECT_EQ(DevicesView::levelTone(percent), tone) << percent;
    EXPECT_EQ(DevicesView::levelTone(5, true), Tone::secondary);
}

TEST_F(DevicesViewTexts, AccessoryChipsAndRing) {
    BTDevice buds = shownAccessory("Buds");
    buds.left = 40;
    buds.right = 90;
    // With no battery figure of its own, the accessory takes the lower bud, here 40 of 40 and 90.
    // Once battery is set it wins, even though 70 is above the left bud.
    EXPECT_EQ(DevicesView::accessoryPercent(buds), 40);
    EXPECT_EQ(DevicesView::accessoryChips(buds),
              (QList<Chip>{{"L", false, 40, false, {}}, {"R", false, 90, false, {}}}));
    buds.battery = 70;
    EXPECT_EQ(DevicesView::accessoryPercent(buds), 70);
    EXPECT_EQ(DevicesView::accessoryChips(buds).size(), 2) << "the battery chip only without a left bud";

    // With no left bud the overall battery gets a chip too. It comes last and has no label, which
    // is why the description below ends in a bare "55%".
    BTDevice rightOnly = shownAccessory("Half");
    rightOnly.right = 30;
    rightOnly.battery = 55;
    rightOnly.caseLevel = 80;
    EXPECT_EQ(DevicesView::accessoryChips(rightOnly), (QList<Chip>{{"R", false, 30, false, {}},
                                                                   {"Case", false, 80, false, {}},
                                                                   {std::nullopt, false, 55, false, {}}}));
    EXPECT_EQ(DevicesView::accessoryPercent(shownAccessory("Mute")), std::nullopt);

    // The control needs both the switch in the second argument and an accessory of the headphones
    // kind.
    EXPECT_TRUE(DevicesView::accessoryShowsWarnControl(buds, true));
    EXPECT_FALSE(DevicesView::accessoryShowsWarnControl(buds, false));
    EXPECT_FALSE(DevicesView::accessoryShowsWarnControl(shownAccessory("K", BTDevice::Kind::keyboard), true));
    EXPECT_EQ(DevicesView::airPodsWarnID("Buds"), "airpods:Buds");
    EXPECT_EQ(DevicesView::chipsDescription(DevicesView::accessoryChips(rightOnly)), "R 30%, Case 80%, 55%");
    // The second chip field is the charging flag, which the description spells out after the
    // figure.
    EXPECT_EQ(DevicesView::chipsDescription({{"L", true, 72, false, {}}}), "L 72% Charging");
}

TEST_F(DevicesViewTexts, AirPodsChipsDimTheCaseFromTwoMinutes) {
    AirPodsReading reading = airPods("Pods", kNow);
    reading.left = 10;
    reading.right = 21;
    reading.rightCharging = true;
    reading.caseLevel = 60;
    // The case carries its own time because its level can be older than the buds'. At 119 seconds
    // it is still shown at full strength.
    reading.caseSeen = kNow.addingSeconds(-119);
    QList<Chip> chips = DevicesView::airPodsChips(reading, kNow);
    EXPECT_EQ(chips,
              (QList<Chip>{
                  {"L", false, 10, false, {}}, {"R", true, 21, false, {}}, {"Case", false, 60, false, {}}}));

    // One second later the chip is dimmed and gains the age text as its last field, while the
    // level stays 60.
    reading.caseSeen = kNow.addingSeconds(-120);
    EXPECT_EQ(DevicesView::airPodsChips(reading, kNow).last(),
              (Chip{"Case", false, 60, true, "Updated 2m ago"}));

    reading.caseSeen.reset();
    // With the case time cleared, the age is taken from the reading, here 300 seconds and so past
    // the two-minute limit.
    reading.seen = kNow.addingSeconds(-300);
    EXPECT_TRUE(DevicesView::airPodsChips(reading, kNow).last().dimmed)
        << "without its own time the reading's decides";

    // A single-battery model gives one chip without a label. Its level comes from single, and
    // leftCharging supplies the charging flag.
    AirPodsReading max = airPods("Max");
    max.left.reset();
    max.model = AirPodsReading::kSingleBatteryModels[0];
    max.single = 80;
    max.leftCharging = true;
    EXPECT_EQ(DevicesView::airPodsChips(max, kNow), (QList<Chip>{{std::nullopt, true, 80, false, {}}}));
    EXPECT_EQ(DevicesView::airPodsSymbol(max), "airpodsmax");
    reading.model = AirPodsReading::kProModels[3];
    EXPECT_EQ(DevicesView::airPodsSymbol(reading), "airpods.pro");
    reading.model = 0x2019;
    EXPECT_EQ(DevicesView::airPodsSymbol(reading), "airpods");
}

// The first two arguments must both be true for anything to show. The third only chooses between
// the menu and the plain label, so it cannot bring back a hidden control.
TEST_F(DevicesViewTexts, WarnControlShowsOnlyWithBothSwitchesAndAsALabelInPictures) {
    using Form = DevicesView::WarnControlForm;
    EXPECT_EQ(DevicesView::warnControlForm(true, true, false), Form::menu);
    EXPECT_EQ(DevicesView::warnControlForm(true, true, true), Form::labelOnly);
    EXPECT_EQ(DevicesView::warnControlForm(true, false, false), Form::hidden);
    EXPECT_EQ(DevicesView::warnControlForm(false, true, true), Form::hidden);

    // Zero is the value for no warning, and text, symbol and help must all treat it so; otherwise
    // a row could show a struck-out bell beside "Warns at 0%".
    const struct {
        qint64 percent;
        const char* text;
        const char* symbol;
        const char* help;
    } cases[] = {
        {20, "20%", "bell", "Warns at 20%"},
        {0, "Never", "bell.slash", "No low-battery warning"},
        {25, "25%", "bell", "Warns at 25%"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DevicesView::warnLevelText(c.percent), c.text);
        EXPECT_EQ(DevicesView::warnSymbol(c.percent), c.symbol);
        EXPECT_EQ(DevicesView::warnHelpText(c.percent), c.help);
    }
}

}  // namespace
