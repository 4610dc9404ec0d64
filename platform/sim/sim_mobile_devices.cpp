/*
 * Plays scripted iOS devices from a fixture file to subscribers. The first successful subscribe()
 * starts the watcher and runs reload(), which compares the file with the attachments held and
 * hands the sinks detach and attach events. An attach event carries a handle; its openSession()
 * follows the script's next behaviour and may return a session that answers from the device's
 * JSON. The counters are shared by pointer among the owner, handles and sessions, so they add up
 * over re-attachments of one udid.
 */
#include "platform/sim/sim_mobile_devices.h"

#include "platform/sim/sim_fixture.h"
#include "platform/sim/sim_fixture_watcher.h"
#include "platform/sim/sim_property_json.h"

#include <QFile>
#include <QJsonArray>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

constexpr double kDefaultHangSeconds = 30;
const QString kBatteryDomain = QStringLiteral("com.apple.mobile.battery");

bool isViaWiFi(const QJsonObject& device) {
    return device.value("transport").toString() == QLatin1String("wifi");
}

// The file's devices with an identifier, in file order.
std::vector<QJsonObject> scriptedDevices(const QString& folder) {
    std::vector<QJsonObject> devices;
    const auto file = SimFixture::readObject(folder, SimMobileDevices::kDevicesFile);
    if (!file) return devices;
    for (const QJsonValue& entry : file->value("devices").toArray()) {
        const QJsonObject device = entry.toObject();
        if (!device.value("udid").toString().isEmpty()) devices.push_back(device);
    }
    return devices;
}

std::optional<PropertyValue> member(const QJsonObject& object, const QString& key) {
    if (!object.contains(key)) return std::nullopt;
    return SimPropertyJson::toProperty(object.value(key));
}

// Works on a copy of the device's JSON taken at opening, so later edits of the file do not reach a
// running session. After close() each question gives nothing and is not counted.
class SimSession final : public MobileDeviceSession {
public:
    SimSession(QJsonObject device, bool withoutPercent, std::shared_ptr<SimMobileDevices::Counters> counters)
        : device_(std::move(device)), withoutPercent_(withoutPercent), counters_(std::move(counters)) {}

    std::optional<PropertyValue> value(const QString& domain, const QString& key) override {
        if (closed_) return std::nullopt;
        // An empty domain reads the "lockdown" object and the battery domain the "battery" object;
        // any other domain gives nothing.
        if (domain.isEmpty()) return member(device_.value("lockdown").toObject(), key);
        if (domain != kBatteryDomain) return std::nullopt;
        // The "nopercent" behaviour hides this one key, while the rest of the battery domain still
        // answers.
        if (withoutPercent_ && key == QLatin1String("BatteryCurrentCapacity")) return std::nullopt;
        return member(device_.value("battery").toObject(), key);
    }

    std::optional<PropertyDictionary> powerSourceRegistry() override {
        if (closed_) return std::nullopt;
        // Counted before the lookup, so a request to a device without a "registry" counts too.
        ++counters_->diagnosticsRequests;
        if (!device_.value("registry").isObject()) return std::nullopt;
        return SimPropertyJson::toDictionary(device_.value("registry").toObject());
    }

    std::optional<PropertyValue> pairedDevices() override {
        if (closed_) return std::nullopt;
        ++counters_->companionRequests;
        // A missing "watches" gives nothing, whereas an empty array gives an empty list.
        if (!device_.value("watches").isArray()) return std::nullopt;
        PropertyValue::List ids;
        for (const QJsonValue& watch : device_.value("watches").toArray())
            ids.push_back(PropertyValue::text(watch.toObject().value("id").toString()));
        return PropertyValue::list(std::move(ids));
    }

    std::optional<PropertyValue> pairedDeviceValue(const QString& watchID, const QString& key) override {
        if (closed_) return std::nullopt;
        // Each key asked for is a request of its own, even when no watch has the id.
        ++counters_->companionRequests;
        for (const QJsonValue& watch : device_.value("watches").toArray()) {
            const QJsonObject values = watch.toObject();
            if (values.value("id").toString() == watchID) return member(values, key);
        }
        return std::nullopt;
    }

    void close() override { closed_ = true; }

private:
    QJsonObject device_;
    bool withoutPercent_ = false;
    std::shared_ptr<SimMobileDevices::Counters> counters_;
    bool closed_ = false;
};

// Holds the device's identity rather than its data, and reads the file again at each opening. The
// position in the "reads" script belongs to the handle, so a device that was detached and comes
// back starts its script from the beginning.
class SimHandle final : public MobileDeviceHandle {
public:
    SimHandle(QString folder, QString udid, bool viaWiFi, std::shared_ptr<SimMobileDevices::Counters> counters)
        : folder_(std::move(folder)), udid_(std::move(udid)), viaWiFi_(viaWiFi), counters_(std::move(counters)) {}

    MobileDeviceOpening openSession() override {
        using Outcome = MobileDeviceOpening::Outcome;
        // The atomic increment gives each opening its own place in the script, even with several
        // threads. The place is used up even if the device turns out to be gone.
        const int read = reads_++;
        // The device as the file has it now; a device gone from the file cannot be reached.
        std::optional<QJsonObject> device;
        for (const QJsonObject& candidate : scriptedDevices(folder_)) {
            // The transport is part of the match: a handle for the cable does not open an entry
            // that is now on Wi-Fi.
            if (candidate.value("udid").toString() == udid_ && isViaWiFi(candidate) == viaWiFi_) device = candidate;
        }
        ++counters_->sessions;  // counted once the file is read, so a test may change it from here on
        if (!device) return {Outcome::connectionRefused, nullptr};
        const QJsonArray script = device->value("reads").toArray();
        // Openings past the end of the script behave as "ok": with ["refuse", "hang"], read 0 is
        // refused, read 1 waits, and read 2 onwards connects if the device is trusted.
        const QString behaviour = read < script.size() ? script.at(read).toString() : QStringLiteral("ok");
        if (behaviour == QLatin1String("hang")) {
            const double seconds = device->value("hangSeconds").toDouble(kDefaultHangSeconds);
            // Blocks the calling thread. Afterwards "hang" matches none of the behaviours below,
            // so the opening goes on to connect or, with "trusted" false, to report untrusted.
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        }
        if (behaviour == QLatin1String("refuse")) return {Outcome::connectionRefused, nullptr};
        if (behaviour == QLatin1String("nosession")) return {Outcome::noSession, nullptr};
        // A missing "trusted" means trusted. "refuse" and "nosession" have returned by now, so
        // they add no pairing request.
        if (behaviour == QLatin1String("untrusted") || !device->value("trusted").toBool(true)) {
            ++counters_->pairingRequests;
            return {Outcome::untrusted, nullptr};
        }
        return {Outcome::connected, std::make_unique<SimSession>(*device, behaviour == QLatin1String("nopercent"),
                                                                 counters_)};
    }

private:
    QString folder_;
    QString udid_;
    bool viaWiFi_ = false;
    std::shared_ptr<SimMobileDevices::Counters> counters_;
    std::atomic<int> reads_{0};
};

}  // namespace

SimMobileDevices::SimMobileDevices(QString folder, QObject* parent) : QObject(parent), folder_(std::move(folder)) {}

SimMobileDevices::~SimMobileDevices() = default;

bool SimMobileDevices::subscribe(Sink sink) {
    // Here the sink is not kept and nothing is started; a later call can still succeed once the
    // file exists.
    if (!QFile::exists(folder_ + "/" + kDevicesFile)) return false;
    if (!subscribed_) {
        subscribed_ = true;
        watcher_ = std::make_unique<SimFixtureWatcher>(folder_, QStringList{kDevicesFile});
        connect(watcher_.get(), &SimFixtureWatcher::fileChanged, this, &SimMobileDevices::reload);
        // Runs before the new sink joins the list, so the devices found here reach it once,
        // through the loop below. That loop also brings a later subscriber up to date.
        reload();
    }
    for (const auto& [identity, attachment] : attached_)
        sink(MobileDeviceEvent{MobileDeviceEvent::Kind::attached, attachment.first, identity.second, attachment.second});
    sinks_.push_back(std::move(sink));
    return true;
}

void SimMobileDevices::reload() {
    const auto file = SimFixture::readValue(folder_, kDevicesFile);
    // A file caught in the middle of a write is looked at again at its next change.
    if (!file && QFile::exists(folder_ + "/" + kDevicesFile)) return;
    // A missing file yields an empty list, so all attachments are then detached.
    std::vector<std::pair<QString, bool>> present;  // in file order
    for (const QJsonObject& device : scriptedDevices(folder_))
        present.emplace_back(device.value("udid").toString(), isViaWiFi(device));

    // Detaches are announced before attaches. As the transport is part of the identity, a device
    // moving from cable to Wi-Fi is detached and then attached under a new key.
    for (auto it = attached_.begin(); it != attached_.end();) {
        if (std::find(present.begin(), present.end(), it->first) != present.end()) {
            ++it;
            continue;
        }
        // The event is built before the erase, which invalidates the entry it reads from, and
        // delivered after it, when the map no longer holds the device.
        const MobileDeviceEvent detach{MobileDeviceEvent::Kind::detached, it->second.first, it->first.second, nullptr};
        it = attached_.erase(it);
        deliver(detach);
    }
    for (const auto& identity : present) {
        // Also skips a second entry with the same udid and transport, since the first was added to
        // the map in this same loop.
        if (attached_.contains(identity)) continue;
        std::shared_ptr<Counters>& counters = counters_[identity.first];
        if (!counters) counters = std::make_shared<Counters>();
        auto handle = std::make_shared<SimHandle>(folder_, identity.first, identity.second, counters);
        const MobileDeviceKey key = nextKey_++;
        attached_.emplace(identity, std::pair{key, handle});
        deliver(MobileDeviceEvent{MobileDeviceEvent::Kind::attached, key, identity.second, handle});
    }
}

// Asking about an unknown udid creates its counters, and a later attachment picks up the same
// ones. Entries are not removed, so the reference holds as long as this object lives.
const SimMobileDevices::Counters& SimMobileDevices::counters(const QString& udid) {
    std::shared_ptr<Counters>& counters = counters_[udid];
    if (!counters) counters = std::make_shared<Counters>();
    return *counters;
}

void SimMobileDevices::deliver(const MobileDeviceEvent& event) {
    for (const Sink& sink : sinks_) sink(event);
}
