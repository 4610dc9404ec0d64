/*
 * Checks that the bundle carries a usable descriptor for the privileged helper and that the code
 * agrees with it. The descriptor is parsed into a dictionary first, and its name, label, published
 * service and program are then compared with the HelperInfo constants. The requirement texts and
 * the protocol's operations are checked last, without the dictionary, but they too are reached
 * only when the descriptor could be read. The bundle folder is a parameter, so the same checks can
 * run on any bundle.
 */
#include "platform/app_bundle.h"
#include "platform/helper_protocol.h"
#include "platform/xml_property_list.h"
#include "power/helper_connection.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"
#include "tools/selftest/self_test_text.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace SelfTest {

namespace {

// The operations the helper must serve, in their declared order.
constexpr const char* kHelperSelectors[] = {"versionWithReply:", "pingWithReply:"};

// The descriptor as a dictionary; nothing when it is missing, unreadable or not a dictionary.
std::optional<PropertyDictionary> readDescriptor(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // Asking for one byte more than kMaxBytes bounds the memory used for a huge file, yet still
    // hands the parser a text that is over the limit instead of one cut to fit it.
    const auto value = XmlPropertyList::parse(file.read(XmlPropertyList::kMaxBytes + 1));
    if (!value || value->kind() != PropertyValue::Kind::Dictionary) return std::nullopt;
    return *value->asDictionary();
}

// A missing key and a value that is not text both come back as an empty string, so callers cannot
// tell them apart.
QString textOf(const PropertyDictionary& dictionary, const QString& key) {
    const PropertyValue* value = findProperty(dictionary, key);
    return value ? value->asText().value_or(QString()) : QString();
}

QStringList keysOf(const PropertyDictionary& dictionary) {
    QStringList keys;
    for (const auto& [key, value] : dictionary) keys.append(key);
    return keys;
}

// The quotes are part of the search: "a.b" in quotes is not found inside a quoted "a.b.helper", so
// a longer identifier with the same start does not count.
bool pinsIdentifierAndTeam(const QString& requirement, const QString& identifier) {
    return requirement.contains('"' + identifier + '"') &&
           requirement.contains(HelperConnection::teamIdentifier());
}

}  // namespace

void helperBundleChecks(const QString& bundle) {
    const QString path = AppBundle::helperDescriptorPath(bundle);
    const QString relativePath =
        QString::fromUtf8(HelperInfo::launchDaemonsFolder) + "/" + QString::fromUtf8(HelperInfo::plistName);
    const auto descriptor = readDescriptor(path);
    if (!descriptor) {
        check("helper: LaunchDaemon plist ships in the bundle", false, "expected " + relativePath);
        return;
    }
    const QString serviceName = QString::fromUtf8(HelperInfo::machServiceName);
    check("helper: LaunchDaemon plist ships in the bundle", true);

    const QString fileName = QFileInfo(path).fileName();
    check("helper: plist filename matches HelperInfo.plistName",
          fileName == QString::fromUtf8(HelperInfo::plistName), fileName);

    const PropertyValue* labelValue = findProperty(*descriptor, "Label");
    // An empty optional never equals a string, so a missing or non-text Label fails the check and
    // is reported as "nil".
    const std::optional<QString> label = labelValue ? labelValue->asText() : std::nullopt;
    check("helper: Label matches the Mach service name", label == serviceName, label.value_or("nil"));

    const PropertyValue* servicesValue = findProperty(*descriptor, "MachServices");
    const PropertyDictionary* services = servicesValue ? servicesValue->asDictionary() : nullptr;
    // Each lookup passes a null on to the next, so a missing MachServices fails the check below
    // with an empty list of names.
    const PropertyValue* published = services ? findProperty(*services, serviceName) : nullptr;
    check("helper: MachServices publishes that same name", published && published->asBoolean() == true,
          SelfTestText::quotedList(services ? keysOf(*services) : QStringList()));

    const QString program = textOf(*descriptor, "BundleProgram");
    check("helper: BundleProgram resolves to a real executable", AppBundle::holdsExecutable(bundle, program),
          program);

    const QString appIdentifier = QString::fromUtf8(HelperInfo::appIdentifier);
    const QString helperIdentifier = QString::fromUtf8(HelperInfo::helperIdentifier);
    const QString appRequirement = HelperConnection::requirement(appIdentifier);
    const QString helperRequirement = HelperConnection::requirement(helperIdentifier);
    check("helper: app requirement pins the app identifier + team",
          pinsIdentifierAndTeam(appRequirement, appIdentifier));
    check("helper: helper requirement pins the helper identifier + team",
          pinsIdentifierAndTeam(helperRequirement, helperIdentifier));
    // A single text naming both identifiers would pass the two checks above, hence this separate
    // comparison.
    check("helper: the two requirements are not the same string", appRequirement != helperRequirement);

    for (const char* selector : kHelperSelectors) {
        check("helper: exposes " + QString::fromUtf8(selector), HelperProtocol::declares(selector), selector);
    }
}

// The helper's descriptor in this program's bundle, the requirement texts and the protocol's
// operations. Reads files only.
void testHelperBundle() {
    helperBundleChecks(AppBundle::folder());
}

}  // namespace SelfTest
