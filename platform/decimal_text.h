#pragma once

#include <QString>

// The shortest decimal that reads back as the same number, with ".0" for whole numbers (20.6,
// 11.206, 400.0, -1.0); scientific form outside the plain range (1e-05, 1e+16). Always the C
// locale's digits and point: for developer output, never for the user.
QString shortestDecimal(double value);
