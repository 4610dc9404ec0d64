// png_compare A B [TOLERANCE]: exits 0 when the two pictures have the same size and every channel
// of every pixel (opacity included) differs by at most TOLERANCE levels (default 0), else 1 with a
// line saying where they differ most; 2 when a picture cannot be read.
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: png_compare A B [TOLERANCE]\n", stderr);
        return 2;
    }
    const int tolerance = argc > 3 ? std::atoi(argv[3]) : 0;
    const QImage a = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_ARGB32);
    const QImage b = QImage(QString::fromLocal8Bit(argv[2])).convertToFormat(QImage::Format_ARGB32);
    if (a.isNull() || b.isNull()) {
        std::fputs("png_compare: a picture cannot be read\n", stderr);
        return 2;
    }
    if (a.size() != b.size()) {
        std::fprintf(stderr, "png_compare: %dx%d against %dx%d\n", a.width(), a.height(), b.width(), b.height());
        return 1;
    }
    int worst = 0, worstX = 0, worstY = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int difference = std::max({std::abs(qRed(rowA[x]) - qRed(rowB[x])),
                                             std::abs(qGreen(rowA[x]) - qGreen(rowB[x])),
                                             std::abs(qBlue(rowA[x]) - qBlue(rowB[x])),
                                             std::abs(qAlpha(rowA[x]) - qAlpha(rowB[x]))});
            if (difference > worst) {
                worst = difference;
                worstX = x;
                worstY = y;
            }
        }
    }
    if (worst <= tolerance) return 0;
    std::fprintf(stderr, "png_compare: %d levels apart at (%d, %d)\n", worst, worstX, worstY);
    return 1;
}
