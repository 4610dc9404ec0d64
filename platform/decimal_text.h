#pragma once

#include <QString>

// The shortest decimal that reads back as the same number, with ".0" for whole numbers (20.6,
// 11.206, 400.0, -1.0); scientific form outside the plain range (1e-05, 1e+16). Always the C
// locale's digits and point: for developer output, never for the user.
QString shortestDecimal(double value);
// The same for a single-precision value, in its own shortest form (0.1f is "0.1", not its widened
// double 0.10000000149011612).
QString shortestFloatDecimal(float value);
