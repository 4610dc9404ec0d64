/*
 * Turns raw Bluetooth advertisements into readings kept one per name, and signals when that set or
 * the Bluetooth permission changes. An advertisement passes through didDiscover, which filters and
 * decodes it, then merge, which fills in a remembered case level, then store, which enforces the
 * size limit. Scanning follows a wish flag, not the radio: scan and stop set and clear it, and a
 * radio that powers on later starts only while it is set. Nothing reaches the radio before the
 * first scan.
 */
#include "devices/airpods_broadcast_listener.h"

#include "platform/bluetooth_radio.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/scheduler.h"

#include <algorithm>

namespace {

// The least an advertisement must hold before it is decoded, and where its maker and type stand.
constexpr qsizetype kShortestAdvertisement = 11;
constexpr char kAppleCompanyLowByte = 0x4C;
constexpr char kProximityMessage = 0x07;

}  // namespace

AirPodsBroadcastListener::AirPodsBroadcastListener(QObject* parent)
    : AirPodsBroadcastListener(Platform::bluetoothAdvertisements(), Scheduler::main(), Clock::system(), parent) {}

// Only references to the radio, scheduler and clock are held, so all three must outlive the
// listener.
AirPodsBroadcastListener::AirPodsBroadcastListener(BluetoothAdvertisements& radio, Scheduler& scheduler,
                                                   const Clock& clock, QObject* parent)
    : QObject(parent), radio_(radio), scheduler_(scheduler), clock_(clock) {}

AirPodsBroadcastListener::~AirPodsBroadcastListener() = default;

void AirPodsBroadcastListener::setReadings(const QMap<QString, AirPodsReading>& readings) {
    if (readings == readings_) return;
    readings_ = readings;
    Q_EMIT readingsChanged();
}

void AirPodsBroadcastListener::scan(std::optional<double> durationSeconds, bool stopOnFirst) {
    stopOnFirst_ = stopOnFirst;
    wantScan_ = true;
    // The radio is connected once, on the first scan; connecting on each call would deliver every
    // advertisement several times.
    if (!hasCentral_) {
        hasCentral_ = true;
        connect(&radio_, &BluetoothAdvertisements::advertised, this, &AirPodsBroadcastListener::didDiscover);
        radio_.follow(this, [this] { stateDidChange(); });
    }
    startRadioScan();
    // Any earlier timed end is cancelled first, so a ten-second scan followed by one without a
    // duration runs on past the ten seconds.
    stopWork_.reset();
    if (!durationSeconds) return;
    stopWork_ = std::make_unique<QObject>();
    scheduler_.after(*durationSeconds, stopWork_.get(), [this] { stop(); });
}

void AirPodsBroadcastListener::stop() {
    // Cleared even when the radio is off, otherwise stateDidChange would start a scan nobody wants
    // any more once it powers on.
    wantScan_ = false;
    stopWork_.reset();
    if (hasCentral_ && radio_.state() == BluetoothRadioState::poweredOn) radio_.stopScan();
}

void AirPodsBroadcastListener::restartScan() {
    if (!wantScan_ || !hasCentral_ || radio_.state() != BluetoothRadioState::poweredOn) return;
    radio_.stopScan();
    radio_.startScan();
}

void AirPodsBroadcastListener::startRadioScan() {
    if (radio_.state() == BluetoothRadioState::poweredOn && !radio_.isScanning()) radio_.startScan();
}

void AirPodsBroadcastListener::stateDidChange() {
    const BluetoothRadioState state = radio_.state();
    const bool authorized = state != BluetoothRadioState::unauthorized;
    if (authorized != authorized_) {
        authorized_ = authorized;
        Q_EMIT authorizedChanged();
    }
    if (wantScan_) startRadioScan();
}

QString AirPodsBroadcastListener::cleanedName(const QString& name) {
    QString cleaned;
    for (const QChar character : name) {
        // Surrogate halves have a category of their own, so characters outside the basic plane
        // survive this test.
        if (character.category() != QChar::Other_Control) cleaned.append(character);
    }
    if (cleaned.size() <= kMaximumNameLength) return cleaned;
    // Never cut a character written as two code units in half.
    const qsizetype length = cleaned.at(kMaximumNameLength - 1).isHighSurrogate() ? kMaximumNameLength - 1
                                                                                   : kMaximumNameLength;
    return cleaned.left(length);
}

void AirPodsBroadcastListener::didDiscover(const QByteArray& data, const std::optional<QString>& name) {
    // Only what arrives while this listener wants a scan counts (the radio may scan for others).
    if (!wantScan_) return;
    // The length test must stand first, because the byte reads after it need those positions to
    // exist.
    if (data.size() < kShortestAdvertisement || data.at(0) != kAppleCompanyLowByte || data.at(2) != kProximityMessage)
        return;
    const std::optional<QString> cleaned = name ? std::optional<QString>(cleanedName(*name)) : std::nullopt;
    if (const auto reading = AirPodsReading::parse(data, cleaned, clock_.now())) merge(*reading);
}

void AirPodsBroadcastListener::merge(const AirPodsReading& reading) {
    const auto stored = readings_.constFind(reading.name);
    const std::optional<AirPodsReading> previous =
        stored == readings_.cend() ? std::nullopt : std::optional<AirPodsReading>(*stored);
    const AirPodsReading merged = reading.carryingCase(previous);
    if (previous != merged) store(merged);
    // This runs even when the reading equals the stored one, since hearing a known device again
    // also ends such a scan.
    if (stopOnFirst_) stop();
}

void AirPodsBroadcastListener::store(const AirPodsReading& reading) {
    // A known name only replaces its own entry, so room is needed just for a new one: with 64
    // stored, a 65th name pushes out the one with the smallest `seen`.
    if (!readings_.contains(reading.name) && readings_.size() >= kMaximumReadings) {
        const auto oldest = std::min_element(readings_.cbegin(), readings_.cend(),
                                             [](const AirPodsReading& a, const AirPodsReading& b) {
                                                 return a.seen < b.seen;
                                             });
        readings_.erase(oldest);
    }
    readings_.insert(reading.name, reading);
    Q_EMIT readingsChanged();
}

void AirPodsBroadcastListener::prune(Date now) {
    // A reading exactly 7200 s old goes too, and however many go, one signal follows.
    const qsizetype removed =
        readings_.removeIf([now](const auto& entry) { return now.secondsSince(entry.value().seen) >= kPruneSeconds; });
    if (removed > 0) Q_EMIT readingsChanged();
}

void AirPodsBroadcastListener::injectReadings(const QList<AirPodsReading>& readings) {
    // When a name occurs twice in the list, the later reading wins.
    for (const AirPodsReading& reading : readings) readings_.insert(reading.name, reading);
    Q_EMIT readingsChanged();
}
