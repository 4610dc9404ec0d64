#pragma once

// The scenarios of the self-test, one function each, grouped by area in their own files.
namespace SelfTest {

void testBatteryReader();
void testPowerFlow();
void testSystemInfo();
void testLifetimeStats();
void testAppleHealthParse();

}  // namespace SelfTest
