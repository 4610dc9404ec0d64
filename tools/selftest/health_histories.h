#pragma once

#include "battery/health_sample.h"

#include <QList>
#include <QtGlobal>

// The health histories of the insight checks: generated value lists, and the user's own.
namespace SelfTest {

// n values evenly spaced from `first` to `last` (the last one exactly `last`); empty for n = 0.
QList<double> linearValues(int count, double first, double last);
// The cycle counts of a history whose battery was replaced at sample 100: 600 + 2 × index
// before, index − 100 from there on.
qint64 replacedBatteryCycles(int index);

// The user's own health history, oldest first, read where the history store keeps it but strictly
// read only: no folder is made, a damaged file is neither set aside nor replaced (it reads as an
// empty history), and nothing is written.
QList<HealthSample> userHistoryReadOnly();

}  // namespace SelfTest
