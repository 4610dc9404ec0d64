/*
 * Carries a finished image to a file and the process to its end. writeRendered encodes in memory
 * with encodePNG, which strips the optional chunks, and only then opens the target, so an image
 * that cannot be encoded leaves an existing file untouched. The result travels as an Outcome,
 * which finish prints before exiting. The word helpers pass straight through to CommandLine.
 */
#include "tools/render/render_frame.h"

#include "app/command_line.h"
#include "platform/decimal_text.h"

#include <QBuffer>
#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace RenderFrame {

std::optional<QStringList> commandWords(const QStringList& commandLine, const QString& switchWord,
                                        int required, int optional) {
    return CommandLine::wordsAfter(commandLine, switchWord, required, optional);
}

std::optional<QString> wordAt(const QStringList& words, qsizetype index) {
    return CommandLine::wordAt(words, index);
}

std::optional<double> realWord(const QString& word) {
    return CommandLine::realWord(word);
}

std::optional<qint64> integerWord(const QString& word) {
    return CommandLine::integerWord(word);
}

QString sizeText(const QSizeF& size) {
    return "(" + shortestDecimal(size.width()) + ", " + shortestDecimal(size.height()) + ")";
}

namespace {

constexpr qsizetype kPngSignatureBytes = 8;
constexpr qsizetype kChunkFrameBytes = 12;  // length, type and CRC around the chunk's data

// Needs four readable bytes from `at`. The cast through unsigned char stops bytes of 0x80 and
// above from sign-extending over the higher ones.
quint32 bigEndian32(const QByteArray& data, qsizetype at) {
    const auto byte = [&](qsizetype i) {
        return static_cast<quint32>(static_cast<unsigned char>(data[at + i]));
    };
    return (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
}

// Keeps only the critical chunks (header, palette, image data, end): the picture carries no
// properties of its own, such as the physical pixel density Qt records.
std::optional<QByteArray> criticalChunksOnly(const QByteArray& png) {
    if (png.size() < kPngSignatureBytes) return std::nullopt;
    QByteArray kept = png.left(kPngSignatureBytes);
    qsizetype at = kPngSignatureBytes;
    while (at + kChunkFrameBytes <= png.size()) {
        // A header chunk with 13 data bytes gives 12 + 13 = 25, so the walk goes from offset 8 to
        // 33. A wrapped sum or a chunk running past the end rejects the whole data.
        const qsizetype total = kChunkFrameBytes + static_cast<qsizetype>(bigEndian32(png, at));
        if (total < kChunkFrameBytes || at + total > png.size()) return std::nullopt;
        // PNG marks a chunk as critical by an upper-case first letter of its type: IHDR stays,
        // pHYs goes.
        const bool critical = png[at + 4] >= 'A' && png[at + 4] <= 'Z';
        if (critical) kept.append(png.mid(at, total));
        at += total;
    }
    if (at != png.size()) return std::nullopt;
    return kept;
}

}  // namespace

std::optional<QByteArray> encodePNG(const QImage& image) {
    if (image.isNull()) return std::nullopt;
    QByteArray data;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::WriteOnly)) return std::nullopt;
    if (!image.save(&buffer, "PNG") || data.isEmpty()) return std::nullopt;
    return criticalChunksOnly(data);
}

Outcome writeRendered(const QImage& image, const QString& path, const QString& successLine,
                      const QString& failureLine) {
    const std::optional<QByteArray> png = encodePNG(image);
    if (!png) return {failureLine, 1};
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {failureLine, 1};
    // Flushing here brings out a buffered write error while the failure line can still be
    // returned.
    if (file.write(*png) != png->size() || !file.flush()) {
        file.close();
        return {failureLine, 1};
    }
    file.close();
    if (file.error() != QFileDevice::NoError) return {failureLine, 1};
    return {successLine, 0};
}

// std::exit does not unwind the stack, so a caller's locals are not destroyed; whatever must clean
// up has to be gone before this call.
void finish(const Outcome& outcome) {
    const QByteArray bytes = (outcome.line + "\n").toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
    std::exit(outcome.exitStatus);
}

QSizeF pointSize(const QImage& image) {
    return image.deviceIndependentSize();
}

}  // namespace RenderFrame
