#pragma once

#include "battery/charge_sample.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

// The text of "timeline.jsonl": one compact JSON object per sample, each followed by a line feed.
namespace TimelineLines {

// What a timeline's text holds: the samples of its lines in file order, and the lines that are not
// samples (not UTF-8, not JSON, not a complete sample), byte for byte without their line feeds.
// Empty lines are neither.
struct Decoded {
    QList<ChargeSample> samples;
    QList<QByteArray> damaged;
};

// One pass over the text. Lines in the form this program writes are read directly; any other
// line goes through the general JSON reader, so both accept exactly the same samples.
Decoded decode(QByteArrayView text);
// One line without its line feed; nothing when it is not a complete sample.
std::optional<ChargeSample> decodeLine(QByteArrayView line);
// One compact JSON line without its line feed; nothing when the sample holds a number JSON cannot
// carry.
std::optional<QByteArray> encodeLine(const ChargeSample& sample);

}  // namespace TimelineLines
