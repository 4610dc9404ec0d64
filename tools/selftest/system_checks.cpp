#include "battery/system_info.h"
#include "platform/platform.h"
#include "platform/system_facts.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"

namespace SelfTest {

// The live system facts. The model and the system's name pass only when the system gave them: their
// fallbacks ("—", and "macOS" or "Linux") are texts for display, not readings. On the simulated Mac
// both must also read as a Mac's; on Linux they are the distribution's own.
void testSystemInfo() {
    const bool simulatedMac = Platform::backend() == Platform::Backend::Sim;
    const QString model = SystemInfo::model();
    const std::optional<QString> readModel = SystemInfo::sysctlString("hw.model");
    const bool modelRead = readModel && !readModel->trimmed().isEmpty();
    check("model identifier read", modelRead && (!simulatedMac || model.toLower().contains("mac")), model);
    check("chip read", SystemInfo::chip() != QString::fromUtf8("—"), SystemInfo::chip());
    check("cores read", SystemInfo::cores() != QString::fromUtf8("—"), SystemInfo::cores());
    check("memory read", SystemInfo::memory().contains("GB"), SystemInfo::memory());
    const bool systemRead = Platform::systemFacts().operatingSystem().read;
    const QString version = SystemInfo::macOSVersion();
    check("macOS version read", systemRead && (!simulatedMac || version.contains("macOS")), version);
    check("uptime read", !SystemInfo::uptimeText().isEmpty(), SystemInfo::uptimeText());
}

}  // namespace SelfTest
