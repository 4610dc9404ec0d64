/*
 * Serves the screen layout and the reduced-motion setting from one fixture file, with a separate
 * watcher for each class. For each question the screen provider first tries to read the file: if
 * that works the file answers alone, otherwise the whole question goes to the fallback, so one
 * answer never mixes the two sources. Change signals follow the same choice.
 */
#include "platform/sim/sim_screen_provider.h"

#include "platform/sim/sim_fixture.h"
#include "platform/sim/sim_fixture_watcher.h"

#include <QJsonArray>

namespace {

constexpr qsizetype kRectNumbers = 4;

// [x, y, width, height] with a non-negative size.
std::optional<QRectF> rectFrom(const QJsonValue& value) {
    // toArray() gives an empty array for anything that is not an array, so the size check also
    // refuses a missing member.
    const QJsonArray numbers = value.toArray();
    if (numbers.size() != kRectNumbers) return std::nullopt;
    for (const QJsonValue& number : numbers)
        if (!number.isDouble()) return std::nullopt;
    const QRectF rect(numbers[0].toDouble(), numbers[1].toDouble(), numbers[2].toDouble(),
                      numbers[3].toDouble());
    if (rect.width() < 0 || rect.height() < 0) return std::nullopt;
    return rect;
}

// Only "frame" is required. A missing or malformed "available" becomes the whole frame, a negative
// "topInset" becomes 0, and a malformed auxiliary area is dropped while the others stay.
std::optional<ScreenInfo> screenFrom(const QJsonObject& object) {
    const std::optional<QRectF> frame = rectFrom(object.value("frame"));
    if (!frame) return std::nullopt;
    ScreenInfo info;
    info.id = object.value("id").toString();
    info.frame = *frame;
    info.availableFrame = rectFrom(object.value("available")).value_or(*frame);
    info.topSafeAreaInset = std::max(0.0, object.value("topInset").toDouble());
    for (const QJsonValue& area : object.value("auxiliaryTopAreas").toArray())
        if (const std::optional<QRectF> rect = rectFrom(area)) info.auxiliaryTopAreas.append(*rect);
    return info;
}

}  // namespace

// The watcher is built from folder_ because the parameter has already been moved from; this relies
// on folder_ being declared before watcher_. The fallback must not be null, since it is
// dereferenced when there is no file.
SimScreenProvider::SimScreenProvider(QString folder, std::unique_ptr<ScreenProvider> fallback,
                                     QObject* parent)
    : ScreenProvider(parent),
      folder_(std::move(folder)),
      fallback_(std::move(fallback)),
      watcher_(std::make_unique<SimFixtureWatcher>(folder_, QStringList{kScreensFile})) {
    connect(watcher_.get(), &SimFixtureWatcher::fileChanged, this, &ScreenProvider::changed);
    connect(fallback_.get(), &ScreenProvider::changed, this, [this] {
        // While the file can be read, the fallback's screens are not the ones reported, so its
        // changes are not passed on.
        if (!SimFixture::readObject(folder_, kScreensFile)) Q_EMIT changed();
    });
}

// Defined here because the header only declares SimFixtureWatcher, and destroying the unique_ptr
// needs the complete type.
SimScreenProvider::~SimScreenProvider() = default;

QList<ScreenInfo> SimScreenProvider::screensFrom(const QJsonObject& file) {
    QList<ScreenInfo> list;
    for (const QJsonValue& screen : file.value("screens").toArray())
        if (const std::optional<ScreenInfo> info = screenFrom(screen.toObject())) list.append(*info);
    return list;
}

// A malformed screen is skipped even if marked "primary". For A, B and C with B marked the result
// is B; with none marked it is A.
std::optional<ScreenInfo> SimScreenProvider::primaryFrom(const QJsonObject& file) {
    std::optional<ScreenInfo> first;
    for (const QJsonValue& screen : file.value("screens").toArray()) {
        const std::optional<ScreenInfo> info = screenFrom(screen.toObject());
        if (!info) continue;
        if (screen.toObject().value("primary").toBool()) return info;
        if (!first) first = info;
    }
    return first;
}

QList<ScreenInfo> SimScreenProvider::screens() const {
    const std::optional<QJsonObject> file = SimFixture::readObject(folder_, kScreensFile);
    // A readable file without a valid screen gives an empty list, not the fallback's screens.
    return file ? screensFrom(*file) : fallback_->screens();
}

std::optional<ScreenInfo> SimScreenProvider::primary() const {
    const std::optional<QJsonObject> file = SimFixture::readObject(folder_, kScreensFile);
    return file ? primaryFrom(*file) : fallback_->primary();
}

bool SimScreenProvider::compositorRunning() const {
    const std::optional<QJsonObject> file = SimFixture::readObject(folder_, kScreensFile);
    return file ? file->value("compositing").toBool(true) : fallback_->compositorRunning();
}

SimMotionPreference::SimMotionPreference(QString folder, QObject* parent)
    : MotionPreference(parent),
      folder_(std::move(folder)),
      watcher_(std::make_unique<SimFixtureWatcher>(folder_, QStringList{SimScreenProvider::kScreensFile})) {
    connect(watcher_.get(), &SimFixtureWatcher::fileChanged, this, &MotionPreference::changed);
}

SimMotionPreference::~SimMotionPreference() = default;

bool SimMotionPreference::reduceMotion() const {
    // The environment is asked first, so "reduceMotion": false in the file cannot undo it.
    if (forcedByEnvironment()) return true;
    const std::optional<QJsonObject> file = SimFixture::readObject(folder_, SimScreenProvider::kScreensFile);
    return file && file->value("reduceMotion").toBool(false);
}
