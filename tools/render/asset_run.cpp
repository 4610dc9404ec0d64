/*
 * Draws widgets into images and stores them as PNG files, one run per process. Constructing the
 * run switches process-wide render flags and the dark appearance, which nothing here switches
 * back, and empties the settings suite. A scene then goes through render to become an image and
 * through write to become a file and a printed line. The run ends in fail or finish, which both
 * exit the process, so the scratch folder is removed there and not left to a destructor.
 */
#include "tools/render/asset_run.h"

#include "devices/mobile_device_bridge.h"
#include "platform/render.h"
#include "tools/render/render_frame.h"
#include "ui/app_appearance.h"
#include "ui/render_flags.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLayout>
#include <QTemporaryDir>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Layout passes run as posted events; each pass may post the next one up the tree.
constexpr int kLayoutPasses = 4;

void printLine(const QString& line) {
    const QByteArray bytes = (line + "\n").toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

}  // namespace

AssetRun::AssetRun(const QString& folder, const QString& suiteName)
    : folder_(folder),
      suiteName_(suiteName),
      scratch_(std::make_unique<QTemporaryDir>(QDir::tempPath() + "/brightwell-assets-XXXXXX")) {
    RenderFlags::assetRenderMode = true;
    RenderFlags::renderingImage = true;
    MobileDeviceBridge::persistenceDisabled = true;
    AppAppearance::setApplicationAppearance(Appearance::Dark);
    QDir().mkpath(folder_);
    Defaults::removePersistentDomain(suiteName_);
}

// Defined here because the header only declares QTemporaryDir, and unique_ptr needs the complete
// type to delete it.
AssetRun::~AssetRun() = default;

QString AssetRun::scratchFile(const QString& fileName) const {
    if (!scratch_->isValid()) return QDir::tempPath() + "/brightwell-assets-unavailable/" + fileName;
    return scratch_->filePath(fileName);
}

void AssetRun::write(const QImage& image, const QString& name, const QString& fileName, const Lines& lines) {
    const std::optional<QByteArray> png = RenderFrame::encodePNG(image);
    // fail does not return, so the image data can be dereferenced below without another check; the
    // same holds for writeFailed.
    if (!png) fail(lines.renderFailed);
    QFile file(QDir(folder_).filePath(fileName));
    const auto writeFailed = [&] { fail("write FAILED " + name + ": " + file.errorString()); };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) writeFailed();
    // The flush pushes buffered bytes out now, so a full disk is reported here and not after the
    // success line.
    if (file.write(*png) != png->size() || !file.flush()) writeFailed();
    file.close();
    if (file.error() != QFileDevice::NoError) writeFailed();
    printLine(lines.written(image));
}

void AssetRun::fail(const QString& line) {
    printLine(line);
    // std::exit does not unwind the stack, so a run held in a local variable would leave its
    // folder behind without this call.
    removeScratch();
    std::exit(1);
}

void AssetRun::finish() {
    removeScratch();
    Defaults::removePersistentDomain(suiteName_);
    std::exit(0);
}

void AssetRun::removeScratch() {
    if (scratch_->isValid()) scratch_->remove();
}

QImage AssetRun::render(QWidget* scene, double scale, bool opaque) {
    if (scene == nullptr) return {};
    // Laid out as if shown, without reaching a screen, so layouts and the views' own show-time
    // work run as on screen.
    scene->setAttribute(Qt::WA_DontShowOnScreen);
    scene->show();
    // A resize can change what the layout asks for, so the size is worked out again in each pass.
    // A fixed width or height wins over the size hint; otherwise a layout with height for width
    // decides the height. A scene fixed at 364 points wide gets the height its layout needs at
    // 364, not the hint's height.
    for (int pass = 0; pass < kLayoutPasses; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QSize size = scene->sizeHint();
        if (scene->minimumWidth() == scene->maximumWidth()) size.setWidth(scene->minimumWidth());
        if (scene->minimumHeight() == scene->maximumHeight()) {
            size.setHeight(scene->minimumHeight());
        } else if (scene->layout() != nullptr && scene->layout()->hasHeightForWidth()) {
            size.setHeight(scene->layout()->totalHeightForWidth(size.width()));
        }
        if (scene->size() != size) scene->resize(size);
    }
    QImage image = renderToImage(scene, scale);
    if (!opaque || image.isNull()) return image;
    QImage flat = image.convertToFormat(QImage::Format_RGB32);
    // Callers read the drawing scale from the image's ratio, so the flat copy has to carry it too.
    flat.setDevicePixelRatio(image.devicePixelRatio());
    return flat;
}

QString AssetRun::pointsText(const QImage& image) {
    const QSizeF points = RenderFrame::pointSize(image);
    return QString::number(static_cast<qint64>(std::trunc(points.width()))) + "x" +
           QString::number(static_cast<qint64>(std::trunc(points.height())));
}

QString AssetRun::pixelsText(const QImage& image) {
    return QString::number(image.width()) + "x" + QString::number(image.height());
}
