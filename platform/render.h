#pragma once

#include <QImage>
#include <QString>

class QWidget;

// Renders a widget offscreen at `scale` (pixels = points × scale), sized to its current size.
QImage renderToImage(QWidget* widget, double scale);
// Writes an image as PNG; false when the file cannot be written.
bool writePng(const QImage& image, const QString& path);
