/*
 * Compares a rendered picture with an approved PNG pixel by pixel and turns the result into a
 * googletest failure. expectMatchesApproved picks the mode from the environment, loads the
 * approved picture, asks approvalMismatch for a reason and, when there is one, saves the render
 * and the marked picture from approvalDifference for a person to look at. Both comparing functions
 * use the same pixel format and the same channel test, so the red pixels are the ones that were
 * counted.
 */
#include "approved_image.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <cstdlib>
#include <iostream>
#include "test_paths.h"

namespace {

QString approvedPath(const QString& name) {
    return testpaths::sourceDir() + "/tests/approved/" + name + ".png";
}

QString failurePath(const QString& name, const char* suffix) {
    return testpaths::buildDir() + "/approval-failures/" + name + suffix;
}

bool save(const QImage& image, const QString& path) {
    // QImage::save does not create missing folders, so a first run in a fresh build folder would
    // write nothing without this.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return image.save(path, "PNG");
}

bool channelsDiffer(QRgb a, QRgb b, int tolerance) {
    // The channels come out as int, so the subtraction may go negative before std::abs. The limit
    // itself still passes: with a tolerance of 24, a step from 100 to 124 is accepted and one to
    // 125 differs.
    return std::abs(qRed(a) - qRed(b)) > tolerance || std::abs(qGreen(a) - qGreen(b)) > tolerance ||
           std::abs(qBlue(a) - qBlue(b)) > tolerance || std::abs(qAlpha(a) - qAlpha(b)) > tolerance;
}

// Both pictures in one pixel format, so pixels compare as stored.
QImage comparable(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

QString approvalMismatch(const QImage& actual, const QImage& approved, const ApprovalTolerance& tolerance) {
    if (actual.isNull()) return "the render is empty";
    // The loops below walk both pictures with one set of bounds, so unequal sizes must leave here.
    if (actual.size() != approved.size()) {
        return QString("size %1×%2 instead of the approved %3×%4")
            .arg(actual.width())
            .arg(actual.height())
            .arg(approved.width())
            .arg(approved.height());
    }
    const QImage a = comparable(actual);
    const QImage b = comparable(approved);
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) differing += channelsDiffer(rowA[x], rowB[x], tolerance.channelTolerance);
    }
    // An empty render has been turned away, so the divisor is at least 1. With the default share
    // of 0.002 a 400×300 picture may have 240 differing pixels; 241 fail.
    const double share = static_cast<double>(differing) / (static_cast<double>(a.width()) * a.height());
    if (share <= tolerance.maxDifferingShare) return {};
    return QString("%1 pixels differ (%2 %, at most %3 % may)")
        .arg(differing)
        .arg(share * 100, 0, 'f', 3)
        .arg(tolerance.maxDifferingShare * 100, 0, 'f', 3);
}

QImage approvalDifference(const QImage& actual, const QImage& approved, int channelTolerance) {
    const QImage a = comparable(actual);
    const QImage b = comparable(approved);
    QImage picture = b;
    {
        // The painter lives in its own block so that painting has ended before scanLine writes to
        // the same pixels.
        QPainter painter(&picture);
        painter.fillRect(picture.rect(), QColor(255, 255, 255, 200));
    }
    const QRgb marked = qRgba(255, 0, 0, 255);
    for (int y = 0; y < picture.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (channelsDiffer(rowA[x], rowB[x], channelTolerance)) out[x] = marked;
        }
    }
    return picture;
}

void expectMatchesApproved(const QImage& actual, const QString& name, const ApprovalTolerance& tolerance) {
    const QString approved = approvedPath(name);
    if (qEnvironmentVariable("KESTRIN_APPROVE") == "1") {
        // A failed assertion returns from here, so an empty render cannot replace an approved
        // picture.
        ASSERT_FALSE(actual.isNull()) << name.toStdString() << ": the render is empty";
        EXPECT_TRUE(save(actual, approved)) << "cannot write " << approved.toStdString();
        std::cout << "[approved] " << approved.toStdString() << std::endl;
        return;
    }
    const QString actualPath = failurePath(name, ".actual.png");
    QImage expected(approved);
    if (expected.isNull()) {
        save(actual, actualPath);
        ADD_FAILURE() << name.toStdString() << ": no approved picture at " << approved.toStdString()
                      << " (the render is at " << actualPath.toStdString()
                      << "; run with KESTRIN_APPROVE=1 to approve it)";
        return;
    }
    // PNG keeps no scale: the approved picture is taken at the render's.
    expected.setDevicePixelRatio(actual.devicePixelRatio());
    const QString mismatch = approvalMismatch(actual, expected, tolerance);
    if (mismatch.isEmpty()) return;
    save(actual, actualPath);
    const QString differencePath = failurePath(name, ".difference.png");
    // Only pictures of one size can be marked, because approvalDifference reads both through the
    // bounds of the approved one.
    if (actual.size() == expected.size()) save(approvalDifference(actual, expected, tolerance.channelTolerance), differencePath);
    ADD_FAILURE() << name.toStdString() << ": " << mismatch.toStdString() << "; see " << actualPath.toStdString()
                  << (actual.size() == expected.size() ? " and " + differencePath.toStdString() : std::string());
}
