#include "platform/linux/linux_mobile_devices.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QObject>

namespace {

using ImobiledeviceTranslation::openingOutcome;
using ImobiledeviceTranslation::toProperty;

// How this program names itself to the device's lockdown service.
constexpr const char* kClientLabel = "Brightwell";

// The library's device of one attachment, made at its first read (a read runs on a worker; the
// event thread only announces) and freed with the last holder of the attachment's handle.
class Device {
public:
    Device(std::shared_ptr<const ImobiledeviceLibrary> library, QString udid, bool viaWiFi)
        : library_(std::move(library)), udid_(std::move(udid)), viaWiFi_(viaWiFi) {}
    ~Device() {
        if (device_) library_->deviceFree(device_);
    }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // The device, or null when the daemon no longer lists it (tried again at the next read).
    idevice_t get() {
        // Two reads of one attachment may run at once: one abandoned past its deadline, one new.
        std::lock_guard lock(mutex_);
        if (!device_) {
            const auto options = viaWiFi_ ? IDEVICE_LOOKUP_NETWORK : IDEVICE_LOOKUP_USBMUX;
            if (library_->deviceNew(&device_, udid_.toUtf8().constData(), options) != IDEVICE_E_SUCCESS)
                device_ = nullptr;
        }
        return device_;
    }

private:
    std::shared_ptr<const ImobiledeviceLibrary> library_;
    QString udid_;
    bool viaWiFi_ = false;
    std::mutex mutex_;
    idevice_t device_ = nullptr;
};

class Session final : public MobileDeviceSession {
public:
    Session(std::shared_ptr<const ImobiledeviceLibrary> library, std::shared_ptr<Device> device,
            lockdownd_client_t client)
        : library_(std::move(library)), device_(std::move(device)), client_(client) {}
    ~Session() override { close(); }

    std::optional<PropertyValue> value(const QString& domain, const QString& key) override {
        if (!client_) return std::nullopt;
        const QByteArray domainBytes = domain.toUtf8();
        plist_t node = nullptr;
        const lockdownd_error_t result = library_->lockdownGetValue(
            client_, domain.isEmpty() ? nullptr : domainBytes.constData(), key.toUtf8().constData(), &node);
        return take(result == LOCKDOWN_E_SUCCESS, node);
    }

    std::optional<PropertyDictionary> powerSourceRegistry() override {
        if (!client_ || !library_->hasDiagnostics()) return std::nullopt;
        std::optional<PropertyValue> answer;
        withService(DIAGNOSTICS_RELAY_SERVICE_NAME, [&](lockdownd_service_descriptor_t service) {
            diagnostics_relay_client_t relay = nullptr;
            if (library_->diagnosticsNew(device_->get(), service, &relay) != DIAGNOSTICS_RELAY_E_SUCCESS) return;
            plist_t node = nullptr;
            const auto result = library_->diagnosticsQueryEntry(relay, nullptr, "IOPMPowerSource", &node);
            if (library_->diagnosticsGoodbye) library_->diagnosticsGoodbye(relay);
            library_->diagnosticsFree(relay);
            answer = take(result == DIAGNOSTICS_RELAY_E_SUCCESS, node);
        });
        if (!answer) return std::nullopt;
        return ImobiledeviceTranslation::powerSourceRegistry(*answer);
    }

    std::optional<PropertyValue> pairedDevices() override {
        std::optional<PropertyValue> answer;
        withCompanion([&](companion_proxy_client_t companion) {
            plist_t node = nullptr;
            const auto result = library_->companionDeviceRegistry(companion, &node);
            // The proxy answers "no paired watches" as an error; it is an empty list.
            if (result == COMPANION_PROXY_E_NO_DEVICES) {
                if (node) library_->plist.free(node);
                answer = PropertyValue::list({});
                return;
            }
            answer = take(result == COMPANION_PROXY_E_SUCCESS, node);
        });
        return answer;
    }

    std::optional<PropertyValue> pairedDeviceValue(const QString& watchID, const QString& key) override {
        std::optional<PropertyValue> answer;
        withCompanion([&](companion_proxy_client_t companion) {
            plist_t node = nullptr;
            const auto result = library_->companionValue(companion, watchID.toUtf8().constData(),
                                                         key.toUtf8().constData(), &node);
            answer = take(result == COMPANION_PROXY_E_SUCCESS, node);
        });
        if (!answer) return std::nullopt;
        return ImobiledeviceTranslation::retrievedValue(*answer, key);
    }

    void close() override {
        // Freeing the client ends its session and says goodbye to the lockdown service.
        if (client_) library_->lockdownFree(client_);
        client_ = nullptr;
    }

private:
    // Our value of an answered node, which is freed in every case.
    std::optional<PropertyValue> take(bool answered, plist_t node) const {
        std::optional<PropertyValue> value;
        if (answered && node) value = toProperty(library_->plist, node);
        if (node) library_->plist.free(node);
        return value;
    }

    // Starts a service of the device for `use`; its descriptor is freed after.
    template <typename Use>
    void withService(const char* name, Use use) {
        lockdownd_service_descriptor_t service = nullptr;
        if (library_->startService(client_, name, &service) == LOCKDOWN_E_SUCCESS && service) use(service);
        if (service) library_->serviceDescriptorFree(service);
    }

    // One connection to the companion proxy for `use`, closed after.
    template <typename Use>
    void withCompanion(Use use) {
        if (!client_ || !library_->hasCompanion()) return;
        withService(COMPANION_PROXY_SERVICE_NAME, [&](lockdownd_service_descriptor_t service) {
            companion_proxy_client_t companion = nullptr;
            if (library_->companionNew(device_->get(), service, &companion) != COMPANION_PROXY_E_SUCCESS) return;
            use(companion);
            library_->companionFree(companion);
        });
    }

    std::shared_ptr<const ImobiledeviceLibrary> library_;
    std::shared_ptr<Device> device_;
    lockdownd_client_t client_ = nullptr;
};

class Handle final : public MobileDeviceHandle {
public:
    Handle(std::shared_ptr<const ImobiledeviceLibrary> library, const QString& udid, bool viaWiFi)
        : library_(library), device_(std::make_shared<Device>(std::move(library), udid, viaWiFi)) {}

    MobileDeviceOpening openSession() override {
        using Outcome = MobileDeviceOpening::Outcome;
        idevice_t device = device_->get();
        if (!device) return {Outcome::connectionRefused, nullptr};
        Handshake first = handshake(device);
        if (first.outcome == Outcome::untrusted) {
            requestPairing(device);
            const Handshake second = handshake(device);
            first = {second.client, second.client ? Outcome::connected : Outcome::untrusted};
        }
        if (!first.client) return {first.outcome, nullptr};
        return {Outcome::connected, std::make_unique<Session>(library_, device_, first.client)};
    }

private:
    struct Handshake {
        lockdownd_client_t client = nullptr;  // with its session; null unless connected
        MobileDeviceOpening::Outcome outcome = MobileDeviceOpening::Outcome::connectionRefused;
    };

    Handshake handshake(idevice_t device) {
        lockdownd_client_t client = nullptr;
        const lockdownd_error_t result = library_->lockdownNewWithHandshake(device, &client, kClientLabel);
        if (result == LOCKDOWN_E_SUCCESS && client) return {client, MobileDeviceOpening::Outcome::connected};
        if (client) library_->lockdownFree(client);
        const auto outcome = openingOutcome(result);
        return {nullptr, outcome == MobileDeviceOpening::Outcome::connected
                             ? MobileDeviceOpening::Outcome::connectionRefused
                             : outcome};
    }

    // Asks the device, once, to trust this computer (it shows its question on its screen).
    void requestPairing(idevice_t device) {
        if (!library_->hasPairing()) return;
        lockdownd_client_t client = nullptr;
        if (library_->lockdownNew(device, &client, kClientLabel) == LOCKDOWN_E_SUCCESS && client)
            library_->lockdownPair(client, nullptr);
        if (client) library_->lockdownFree(client);
    }

    std::shared_ptr<const ImobiledeviceLibrary> library_;
    std::shared_ptr<Device> device_;
};

void onLibraryEvent(const idevice_event_t* event, void* context) {
    if (!event || !context) return;
    static_cast<LinuxMobileDevices*>(context)->handleEvent(event->event, event->udid, event->conn_type);
}

}  // namespace

LinuxMobileDevices::LinuxMobileDevices(std::shared_ptr<const ImobiledeviceLibrary> library, QString daemonSocket)
    : library_(std::move(library)), daemonSocket_(std::move(daemonSocket)) {}

LinuxMobileDevices::~LinuxMobileDevices() = default;

QString LinuxMobileDevices::standardDaemonSocket() {
    // The client library reads this variable for a socket elsewhere or a network address.
    if (!qEnvironmentVariableIsEmpty("USBMUXD_SOCKET_ADDRESS")) return {};
    return QStringLiteral("/var/run/usbmuxd");
}

bool LinuxMobileDevices::subscribe(Sink sink) {
    if (!library_) return false;
    if (!started_) {
        started_ = true;
        const QString folder = QFileInfo(daemonSocket_).absolutePath();
        if (!daemonSocket_.isEmpty() && QFileInfo(folder).isDir()) {
            // The folder's real path: inotify follows no link (/var/run is one to /run).
            daemonFolder_ = std::make_unique<QFileSystemWatcher>(QStringList{QFileInfo(folder).canonicalFilePath()});
            QObject::connect(daemonFolder_.get(), &QFileSystemWatcher::directoryChanged, daemonFolder_.get(),
                             [this] { followDaemon(); });
            followDaemon();
        } else {
            // The library calls back on a thread of its own, never inside this call.
            libraryOn_ = library_->eventSubscribe(&onLibraryEvent, this) == IDEVICE_E_SUCCESS;
            refused_ = !libraryOn_;
        }
    }
    if (refused_) return false;
    std::lock_guard lock(mutex_);
    for (const auto& [key, attached] : attached_)
        sink(MobileDeviceEvent{MobileDeviceEvent::Kind::attached, key, attached.viaWiFi, attached.device});
    sinks_.push_back(std::move(sink));
    return true;
}

void LinuxMobileDevices::followDaemon() {
    const bool daemonRuns = QFileInfo::exists(daemonSocket_);
    if (daemonRuns && !libraryOn_) {
        libraryOn_ = library_->eventSubscribe(&onLibraryEvent, this) == IDEVICE_E_SUCCESS;
    } else if (!daemonRuns && libraryOn_) {
        // Ends the library's event thread (it waits for a callback in progress), then forgets what
        // the library had no time to detach.
        library_->eventUnsubscribe();
        libraryOn_ = false;
        detachAll();
    }
}

void LinuxMobileDevices::detachAll() {
    std::lock_guard lock(mutex_);
    for (const auto& [key, attached] : attached_) {
        const MobileDeviceEvent event{MobileDeviceEvent::Kind::detached, key, attached.viaWiFi, nullptr};
        for (const Sink& sink : sinks_) sink(event);
    }
    attached_.clear();
    attachments_.clear();
}

void LinuxMobileDevices::handleEvent(int eventType, const char* udid, int connectionType) {
    std::lock_guard lock(mutex_);
    const auto change = attachments_.apply(eventType, udid, connectionType);
    if (!change) return;
    MobileDeviceEvent event{change->kind, change->key, change->viaWiFi, nullptr};
    if (change->kind == MobileDeviceEvent::Kind::attached) {
        event.device = std::make_shared<Handle>(library_, change->udid, change->viaWiFi);
        attached_.insert_or_assign(change->key, Attached{event.device, change->viaWiFi});
    } else {
        attached_.erase(change->key);
    }
    // Delivered under the lock, so a new subscriber's replay and later events never cross.
    for (const Sink& sink : sinks_) sink(event);
}
