#pragma once

#include "platform/defaults.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

class QTemporaryDir;
class QWidget;

// One run of an asset set (film frames, promotional pictures, web shots): the folder the pictures
// go to, a private scratch folder for the run's stores, the run's settings suite, and the writer
// every picture of the run goes through.
//
// The scratch folder is made for the run alone (mode 0700, under the temporary folder) and removed
// at the run's end and before every failure exit; the output folder receives only the pictures, so
// nothing a user keeps there is read or removed. The suite is emptied at the start and at a
// successful end; a failure leaves it for the next run to empty.
class AssetRun {
public:
    // How a set words one picture's lines.
    struct Lines {
        // Printed when there is no image or it cannot be encoded.
        QString renderFailed;
        // Printed after the file was written; given the rendered image (its device pixel ratio is
        // the scale it was drawn at).
        std::function<QString(const QImage&)> written;
    };

    // Starts a run: the render flags of an asset run (final states, drawing into images, the
    // demo devices kept nowhere) and the dark appearance; the output folder made with its parents
    // (a failure is left to the first write); the suite `suiteName` emptied; the scratch folder
    // made.
    AssetRun(const QString& folder, const QString& suiteName);
    ~AssetRun();
    AssetRun(const AssetRun&) = delete;
    AssetRun& operator=(const AssetRun&) = delete;

    QString folder() const { return folder_; }
    // `fileName` in the run's scratch folder ("sleep.json"). When no scratch folder could be made,
    // a path under a name that is never a folder, so the store's writes fail instead of landing
    // somewhere shared.
    QString scratchFile(const QString& fileName) const;
    // The run's settings suite.
    Defaults suite() const { return Defaults::suite(suiteName_); }

    // Encodes `image` and writes it to `fileName` in the output folder (an existing file is
    // replaced), then prints `lines.written`. No image or no PNG data prints `lines.renderFailed`,
    // a file that cannot be written "write FAILED <name>: <error>"; either ends the run as a
    // failure.
    void write(const QImage& image, const QString& name, const QString& fileName, const Lines& lines);

    // Prints `line`, removes the scratch folder and ends the process with status 1. Pictures
    // already written stay.
    [[noreturn]] void fail(const QString& line);
    // Removes the scratch folder, empties the suite and ends the process with status 0.
    [[noreturn]] void finish();

    // Lays `scene` out at the size it asks for (its height for its width when it has one) without
    // showing it on a screen, and draws it at `scale`; opaque pictures carry no alpha channel.
    static QImage render(QWidget* scene, double scale, bool opaque);

    // The line printers share: whole points, fraction dropped ("364x170").
    static QString pointsText(const QImage& image);
    // Pixels of the picture ("800x1328").
    static QString pixelsText(const QImage& image);

private:
    void removeScratch();

    QString folder_;
    QString suiteName_;
    std::unique_ptr<QTemporaryDir> scratch_;
};
