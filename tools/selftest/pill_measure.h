#pragma once

#include <QImage>

// Where a selection pill lies in one pixel column of a rendered control: from the middle row, the
// first rows up and down where the luminance (0.3 R + 0.59 G + 0.11 B) jumps by kEdgeStep or more
// to the next row out; without a jump, the image's edge.
namespace PillMeasure {

inline constexpr double kEdgeStep = 0.06;

struct Span {
    int top = 0;     // the pill's first row
    int bottom = 0;  // the pill's last row
    int height = 0;  // the image's height in pixels

    int pill() const { return bottom - top + 1; }
    int upperGap() const { return top; }
    int lowerGap() const { return height - 1 - bottom; }

    bool operator==(const Span&) const = default;
};

// A pixel that cannot be read (outside the image) has luminance 0.
double luminance(const QImage& image, int column, int row);
Span measure(const QImage& image, int column);

}  // namespace PillMeasure
