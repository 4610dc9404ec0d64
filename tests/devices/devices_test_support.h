#pragma once

#include "platform/date.h"

#include <QByteArray>

// The moment the device tests take as now: readings and sightings are dated from it.
inline const Date kNow{780000000.0};

// A broadcast heard from AirPods Pro (0x2027): status bit 5 set, both 10 % fields 8, no case level,
// and both buds at 87 % in the 1 % bytes.
inline const QByteArray kReal = QByteArray::fromHex(
    "4C 00 07 19 01 27 20 21 88 8F 11 00 04 44 57 57 FF 7D 9A 84 00 00 00 01 1F 15 CF BB F6");
