#include "battery/system_info.h"
#include "platform/platform.h"
#include "platform/system_facts.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"

namespace SelfTest {

// The live system facts. On the simulated Mac the model and version must read as a Mac's; on
// Linux the facts are the distribution's own, so any model name and a version that names the
// running system pass.
void testSystemInfo() {
    const bool simulatedMac = Platform::backend() == Platform::Backend::Sim;
    const QString model = SystemInfo::model();
    check("model identifier read",
          simulatedMac ? model.toLower().contains("mac") : !model.trimmed().isEmpty(), model);
    check("chip read", SystemInfo::chip() != QString::fromUtf8("—"), SystemInfo::chip());
    check("cores read", SystemInfo::cores() != QString::fromUtf8("—"), SystemInfo::cores());
    check("memory read", SystemInfo::memory().contains("GB"), SystemInfo::memory());
    const QString systemName =
        simulatedMac ? QString("macOS") : Platform::systemFacts().operatingSystem().name;
    const QString version = SystemInfo::macOSVersion();
    check("macOS version read", !systemName.isEmpty() && version.contains(systemName),
          SystemInfo::macOSVersion());
    check("uptime read", !SystemInfo::uptimeText().isEmpty(), SystemInfo::uptimeText());
}

}  // namespace SelfTest
