#pragma once

#include <QList>
#include <QtGlobal>

// Value lists for the generated health histories of the forecast checks.
namespace SelfTest {

// n values evenly spaced from `first` to `last` (the last one exactly `last`); empty for n = 0.
QList<double> linearValues(int count, double first, double last);
// The cycle counts of a history whose battery was replaced at sample 100: 600 + 2 × index
// before, index − 100 from there on.
qint64 replacedBatteryCycles(int index);

}  // namespace SelfTest
