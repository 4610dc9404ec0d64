#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What every render command shares: finding its words on the command line, the text forms of
// sizes and numbers, and the steps from a drawn image to a written file, a printed line and the
// exit status.
namespace RenderFrame {

// The words after the first whole-word occurrence of `switchWord`: `required` words that must be
// there, then up to `optional` more (taken verbatim, also when they look like switches). Nothing
// when the switch is absent or a required word is missing.
std::optional<QStringList> commandWords(const QStringList& commandLine, const QString& switchWord,
                                        int required, int optional = 0);
// An optional word by position, or nothing past the end.
std::optional<QString> wordAt(const QStringList& words, qsizetype index);

// A real word: the whole word must read as a number (C locale), else nothing.
std::optional<double> realWord(const QString& word);
// An integer word: an optional "+" or "-" and decimal digits that fit 64 bits, else nothing.
std::optional<qint64> integerWord(const QString& word);

// "(400.0, 622.5)": width and height in points, each in its shortest decimal form with at least
// one fraction digit.
QString sizeText(const QSizeF& size);

// The image as PNG data; nothing when it cannot be encoded.
std::optional<QByteArray> encodePNG(const QImage& image);

struct Outcome {
    QString line;
    int exitStatus = 0;
};
// Encodes and writes `image` to `path` (relative to the working directory; an existing file is
// replaced). The success line when the file was written; the failure line, status 1, when there
// is no image, no PNG data, or the file cannot be written, so a build pipeline sees the missing
// file.
Outcome writeRendered(const QImage& image, const QString& path, const QString& successLine,
                      const QString& failureLine);

// Prints the outcome's line and ends the process with its status.
[[noreturn]] void finish(const Outcome& outcome);

// The size of an image in points (pixels over its device pixel ratio).
QSizeF pointSize(const QImage& image);

}  // namespace RenderFrame
