/*
 * Runs the widget program in one of three modes chosen by its arguments: printing a timeline,
 * rendering a card to a file, or showing cards on the desktop. run() parses first, then settles
 * the Qt platform, creates the application and picks the language, in that order, before it hands
 * the options to one mode. The two developer modes do their work and return, while showCards()
 * stays in the event loop. The exit code is 2 for bad arguments and 1 for a failed render.
 */
#include "widget/widget_program.h"

#include "platform/decimal_text.h"
#include "platform/desktop_color_scheme.h"
#include "platform/localization.h"
#include "platform/platform.h"
#include "platform/power_events.h"
#include "platform/qt_platform_choice.h"
#include "platform/render.h"
#include "widget/widget_card.h"
#include "widget/widget_host.h"
#include "widget/widget_reload_service.h"

#include <QApplication>
#include <QDBusConnection>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QPalette>

#include <cmath>
#include <cstdio>
#include <variant>

namespace WidgetProgram {

namespace {

constexpr double kRenderScale = 2;

void printLine(const QByteArray& line, FILE* stream = stdout) {
    std::fputs(line.constData(), stream);
    std::fputc('\n', stream);
    // Flushed per line, so that a reader at the other end of a pipe gets each line at once.
    std::fflush(stream);
}

[[nodiscard]] int usage(const QString& problem) {
    printLine(("kestrin-widget: " + problem).toUtf8(), stderr);
    printLine("usage: kestrin-widget [--small] [--medium]\n"
              "       kestrin-widget --timeline [--family small|medium] [--now <seconds since 1970>]\n"
              "       kestrin-widget --render <out.png> [--family small|medium] [--light] [--entry 0-6]\n"
              "                      [--now <seconds since 1970>] [--placeholder]",
              stderr);
    return 2;
}

// What the command line asked for. `renderPath` doubles as the switch for render mode, `cards`
// matters only when showing windows, and `family` only in the two developer modes. An empty `now`
// means the system clock, read when the mode runs.
struct Options {
    bool timeline = false;
    std::optional<QString> renderPath;
    QList<WidgetFamily> cards;
    WidgetFamily family = WidgetFamily::Medium;
    bool light = false;
    int entry = 0;
    std::optional<Date> now;
    bool placeholder = false;
};

// The options in `arguments`, or the problem with them.
std::variant<Options, QString> parse(const QStringList& arguments) {
    Options options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& word = arguments[i];
        // Takes the next argument as the value of the current option and moves `i` past it, so the
        // loop does not read it again as an option. Gives nothing at the end of the list.
        auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= arguments.size()) return std::nullopt;
            return arguments[++i];
        };
        if (word == QLatin1String("--small") || word == QLatin1String("--medium")) {
            const WidgetFamily family = word == QLatin1String("--small") ? WidgetFamily::Small : WidgetFamily::Medium;
            // Repeats are dropped, so each family gets at most one card; the cards keep the order
            // of the arguments.
            if (!options.cards.contains(family)) options.cards.append(family);
        } else if (word == QLatin1String("--timeline")) {
            options.timeline = true;
        } else if (word == QLatin1String("--render")) {
            const std::optional<QString> path = value();
            if (!path || path->isEmpty()) return QStringLiteral("--render needs the output file");
            options.renderPath = path;
        } else if (word == QLatin1String("--family")) {
            const std::optional<QString> name = value();
            const std::optional<WidgetFamily> family = name ? familyNamed(*name) : std::nullopt;
            if (!family) return QStringLiteral("--family takes small or medium");
            options.family = *family;
        } else if (word == QLatin1String("--light")) {
            options.light = true;
        } else if (word == QLatin1String("--placeholder")) {
            options.placeholder = true;
        } else if (word == QLatin1String("--entry")) {
            const std::optional<QString> text = value();
            bool ok = false;
            const int index = text ? text->toInt(&ok) : -1;
            // This range is what lets renderCard() index the timeline without a check of its own.
            if (!ok || index < 0 || index >= BatteryProvider::kEntryCount)
                return QStringLiteral("--entry takes a number from 0 to 6");
            options.entry = index;
        } else if (word == QLatin1String("--now")) {
            const std::optional<QString> text = value();
            bool ok = false;
            const double seconds = text ? text->toDouble(&ok) : 0;
            if (!ok || !std::isfinite(seconds) || std::abs(seconds) > 1e12)
                return QStringLiteral("--now takes seconds since 1970");
            options.now = Date::fromUnixSeconds(seconds);
        } else {
            return QStringLiteral("unknown argument ") + word;
        }
    }
    if (options.timeline && options.renderPath) return QStringLiteral("--timeline and --render exclude each other");
    // Done after the loop, so the default medium card appears only when neither card option was
    // given.
    if (options.cards.isEmpty()) options.cards.append(WidgetFamily::Medium);
    return options;
}

void chooseLanguage() {
    Localization::setLanguage(tableLanguage(QLocale::system().uiLanguages(), Localization::availableLanguages()));
}

int printTimeline(const Options& options) {
    const Date now = options.now.value_or(Date::now());
    for (const BatteryEntry& entry : BatteryProvider::entries(options.family, now)) printLine(timelineLine(entry));
    return 0;
}

int renderCard(const Options& options) {
    // The clock is read once, so the placeholder or the whole timeline starts from a single
    // moment.
    const Date now = options.now.value_or(Date::now());
    const BatteryEntry entry = options.placeholder ? BatteryProvider::placeholder(options.family, now)
                                                   : BatteryProvider::entries(options.family, now)[options.entry];
    const QImage image = WidgetCard::render(entry, options.light ? Appearance::Light : Appearance::Dark, kRenderScale);
    // Covers both an image that could not be allocated and a file that could not be written.
    if (image.isNull() || !writePng(image, *options.renderPath)) {
        printLine("widget render failed");
        return 1;
    }
    const QSizeF points = WidgetCard::size(options.family);
    // The size is reported in points, so the file has twice as many pixels each way. Passing all
    // values to one arg() call fills them in a single pass, so a "%1" inside the path stays as it
    // is.
    printLine(QStringLiteral("rendered widget %1 (%2, %3) -> %4")
                  .arg(familyWord(options.family), shortestDecimal(points.width()), shortestDecimal(points.height()),
                       *options.renderPath)
                  .toUtf8());
    return 0;
}

Appearance desktopAppearance(const DesktopColorScheme* scheme) {
    if (scheme && scheme->prefersDark()) return *scheme->prefersDark() ? Appearance::Dark : Appearance::Light;
    // No stated preference: the colours the desktop gave Qt.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128 ? Appearance::Dark : Appearance::Light;
}

// Locals own everything here and live until the event loop ends. The service and the colour scheme
// are declared after the host they work with, so they are destroyed before it.
int showCards(const Options& options) {
    WidgetHost host(options.cards);
    WidgetReloadService service(host);
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Checked before any card is shown, so a second start ends without a window. It returns 0,
    // since the widget the user wanted is already there.
    if (service.registerOn(bus) == WidgetReloadService::Registration::AnotherServes) {
        printLine("kestrin-widget: the desktop widget is already running", stderr);
        return 0;
    }
    std::unique_ptr<DesktopColorScheme> scheme;
    // Without a session bus `scheme` stays null, and desktopAppearance() falls back to the
    // palette.
    if (bus.isConnected()) scheme = std::make_unique<DesktopColorScheme>(bus);
    auto follow = [&] { host.setAppearance(desktopAppearance(scheme.get())); };
    if (scheme) QObject::connect(scheme.get(), &DesktopColorScheme::changed, &host, follow);
    // Called once by hand, because the signal reports only later changes; doing it before show()
    // gives the first paint the right colours.
    follow();
    host.followWakes(Platform::makePowerEvents());
    host.show();
    return QApplication::exec();
}

}  // namespace

std::optional<WidgetFamily> familyNamed(const QString& word) {
    if (word == QLatin1String("small")) return WidgetFamily::Small;
    if (word == QLatin1String("medium")) return WidgetFamily::Medium;
    return std::nullopt;
}

QString familyWord(WidgetFamily family) {
    return family == WidgetFamily::Medium ? QStringLiteral("medium") : QStringLiteral("small");
}

QByteArray timelineLine(const BatteryEntry& entry) {
    QJsonObject line;
    // Floor rounds towards the past on both sides of 1970: 10.9 becomes 10 and -0.5 becomes -1.
    line.insert(QStringLiteral("date"), static_cast<qint64>(std::floor(entry.date.unixSeconds())));
    line.insert(QStringLiteral("family"), WidgetHost::familyName(entry.family));
    line.insert(QStringLiteral("snapshot"), entry.snapshot.has_value());
    if (entry.mac) {
        const WidgetSnapshot::Mac& mac = *entry.mac;
        QJsonObject fields{{QStringLiteral("percent"), mac.percent},
                           {QStringLiteral("charging"), mac.charging},
                           {QStringLiteral("plugged"), mac.plugged}};
        // An unknown time or health is left out of the object, whereas a missing Mac is written
        // below as an explicit null.
        if (mac.minutesToEmpty) fields.insert(QStringLiteral("minutesToEmpty"), *mac.minutesToEmpty);
        if (mac.minutesToFull) fields.insert(QStringLiteral("minutesToFull"), *mac.minutesToFull);
        if (mac.healthPercent) fields.insert(QStringLiteral("healthPercent"), *mac.healthPercent);
        line.insert(QStringLiteral("mac"), fields);
    } else {
        line.insert(QStringLiteral("mac"), QJsonValue::Null);
    }
    // The compact form holds no line breaks, which keeps printTimeline() at one entry per line.
    return QJsonDocument(line).toJson(QJsonDocument::Compact);
}

// Finds the table for the most preferred language, shortening each wanted code from the right
// until one matches. "zh_Hans_CN" is tried as "zh-Hans-CN", "zh-Hans" and "zh" before the next
// wanted language gets its turn. Case is ignored, the result is spelled as in `available`, and it
// is empty when nothing matches.
QString tableLanguage(const QStringList& wanted, const QStringList& available) {
    for (QString code : wanted) {
        code.replace(QLatin1Char('_'), QLatin1Char('-'));
        while (!code.isEmpty()) {
            for (const QString& table : available)
                if (table.compare(code, Qt::CaseInsensitive) == 0) return table;
            const qsizetype cut = code.lastIndexOf(QLatin1Char('-'));
            // Cutting only above position 0 makes the code shorter each time, or empty, so the
            // loop ends.
            code = cut > 0 ? code.left(cut) : QString();
        }
    }
    return {};
}

int run(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
    // Parsed before QApplication exists, so wrong arguments are reported even where no display can
    // be opened. Qt's own command-line options are therefore unknown arguments here.
    const std::variant<Options, QString> parsed = parse(arguments);
    if (const QString* problem = std::get_if<QString>(&parsed)) return usage(*problem);
    const Options& options = std::get<Options>(parsed);

    const bool developer = options.timeline || options.renderPath;
    if (developer) {
        // Qt reads this variable while QApplication is constructed, so it must be set before that.
        // The offscreen platform lets both developer modes run without a display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else {
        // The cards keep below other windows and place themselves, which Wayland windows cannot
        // do: with XWayland they take Qt's X11 platform, unless the user chose one.
        const QtPlatformChoice choice =
            QtPlatformChoice::choose(!qEnvironmentVariableIsEmpty("DISPLAY"),
                                     !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"),
                                     !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"));
        if (!choice.platform.isEmpty()) qputenv("QT_QPA_PLATFORM", choice.platform);
    }
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Brightwell Widget"));
    QCoreApplication::setOrganizationName(QStringLiteral("Kestrin"));
    // Has to come before the cards are made, since their constructor already looks up the
    // localized title and description.
    chooseLanguage();
    if (options.timeline) return printTimeline(options);
    if (options.renderPath) return renderCard(options);
    return showCards(options);
}

}  // namespace WidgetProgram
