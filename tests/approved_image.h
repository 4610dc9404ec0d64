#pragma once

#include <QImage>
#include <QString>

// Render tests compare a view's picture with an approved one, tests/approved/<name>.png.
//
// Two pictures match when they have the same size in pixels and at most `maxDifferingShare` of
// their pixels differ by more than `channelTolerance` (0-255) in any channel: font hinting and
// antialiasing may move a few edge pixels between machines, a changed layout moves many. On a
// mismatch the test fails and writes <name>.actual.png and <name>.difference.png (differing
// pixels red over a faded copy of the approved picture) under approval-failures/ in the build
// folder. With KESTRIN_APPROVE=1 in the environment the render is written as the new approved
// picture instead, to be looked at before it is committed.
struct ApprovalTolerance {
    int channelTolerance = 24;
    double maxDifferingShare = 0.002;
};

// The comparison on its own (no files): empty when the pictures match, else why not.
QString approvalMismatch(const QImage& actual, const QImage& approved, const ApprovalTolerance& tolerance = {});
// The picture marking where two pictures of the same size differ.
QImage approvalDifference(const QImage& actual, const QImage& approved, int channelTolerance);

void expectMatchesApproved(const QImage& actual, const QString& name, const ApprovalTolerance& tolerance = {});
