/*
 * Turns what the device libraries hand out into the program's own values: property list nodes,
 * hot-plug events, handshake codes and service answers. Node conversion is recursive and copies
 * the contents, so a result does not depend on the node it came from. The two answer helpers work
 * on values already converted and pick out the part the caller wants. Attachments alone keeps
 * state between calls, the map from a connected device to its key; the rest depends on the
 * arguments alone.
 */
#include "platform/linux/imobiledevice_translation.h"

#include <cstdlib>
#include <limits>

namespace ImobiledeviceTranslation {

namespace {

std::optional<PropertyValue> convert(const PlistFunctions& plist, plist_t node, int depth) {
    // The root has depth 0, so a node at depth 32 is still converted and one at depth 33 is
    // dropped. The bound keeps a deeply nested answer from exhausting the stack.
    if (!node || depth > kMaximumDepth) return std::nullopt;
    switch (plist.nodeType(node)) {
        case PLIST_BOOLEAN: {
            uint8_t value = 0;
            plist.boolValue(node, &value);
            return PropertyValue::boolean(value != 0);
        }
        case PLIST_UINT: {
            uint64_t value = 0;
            plist.unsignedValue(node, &value);
            // An amperage of -500 sent as its 64-bit pattern arrives as 18446744073709551116,
            // which is above the signed maximum and so stays unsigned; 500 becomes a signed
            // integer.
            if (value <= static_cast<uint64_t>(std::numeric_limits<qint64>::max()))
                return PropertyValue::signedInteger(static_cast<qint64>(value));
            return PropertyValue::unsignedInteger(value);
        }
        case PLIST_REAL: {
            double value = 0;
            plist.realValue(node, &value);
            return PropertyValue::real(value);
        }
        case PLIST_STRING: {
            uint64_t length = 0;
            // The text still belongs to the node; fromUtf8 copies it. Passing the length avoids
            // relying on a terminating zero.
            const char* text = plist.stringPointer(node, &length);
            if (!text) return std::nullopt;
            return PropertyValue::text(QString::fromUtf8(text, static_cast<qsizetype>(length)));
        }
        case PLIST_DATA: {
            uint64_t length = 0;
            const char* bytes = plist.dataPointer(node, &length);
            // Without bytes the result is an empty data value, whereas a string node without text
            // gives none.
            return PropertyValue::data(QByteArray(bytes, bytes ? static_cast<qsizetype>(length) : 0));
        }
        case PLIST_ARRAY: {
            PropertyValue::List items;
            const uint32_t count = plist.arraySize(node);
            for (uint32_t i = 0; i < count; ++i) {
                // A skipped item leaves no gap: a number, a date and a number become a list of
                // two, so positions may differ from those in the node.
                if (auto item = convert(plist, plist.arrayItem(node, i), depth + 1)) items.push_back(*item);
            }
            return PropertyValue::list(std::move(items));
        }
        case PLIST_DICT: {
            PropertyValue::Dictionary members;
            plist_dict_iter iterator = nullptr;
            plist.dictionaryIterator(node, &iterator);
            if (!iterator) return PropertyValue::dictionary({});
            while (true) {
                char* key = nullptr;
                plist_t item = nullptr;
                plist.dictionaryNextItem(node, iterator, &key, &item);
                // A null item marks the end of the dictionary. The key is freed on this path too,
                // and free accepts null.
                if (!item) {
                    std::free(key);
                    break;
                }
                // libplist 2.2 hands out the key and the iterator with malloc and has no free of its own.
                const QString name = key ? QString::fromUtf8(key) : QString();
                std::free(key);
                // When a key comes twice, the later value that can be converted wins. The item is
                // borrowed from the dictionary and is not freed here.
                if (auto value = convert(plist, item, depth + 1)) members.insert_or_assign(name, *value);
            }
            std::free(iterator);
            return PropertyValue::dictionary(std::move(members));
        }
        default:
            return std::nullopt;
    }
}

}  // namespace

// The identity pairs the udid with the kind of connection, so one device on both cable and Wi-Fi
// has two attachments. Added by cable it gets key 1, then over the network key 2; unplugging the
// cable detaches key 1 and leaves key 2.
std::optional<Attachments::Change> Attachments::apply(int eventType, const char* udid, int connectionType) {
    if (!udid || !*udid) return std::nullopt;
    const std::pair<QString, bool> identity{QString::fromUtf8(udid), connectionType == CONNECTION_NETWORK};
    const auto found = keys_.find(identity);
    if (eventType == IDEVICE_DEVICE_ADD) {
        if (found != keys_.end()) return std::nullopt;
        // The counter only moves forward, so a device that is unplugged and plugged in again gets
        // a new key, and work still holding the old one cannot mistake the new attachment for it.
        const MobileDeviceKey key = nextKey_++;
        keys_.emplace(identity, key);
        return Change{MobileDeviceEvent::Kind::attached, key, identity.first, identity.second};
    }
    if (eventType == IDEVICE_DEVICE_REMOVE) {
        if (found == keys_.end()) return std::nullopt;
        // The key is copied into the change before the erase, which invalidates the iterator.
        const Change change{MobileDeviceEvent::Kind::detached, found->second, identity.first, identity.second};
        keys_.erase(found);
        return change;
    }
    return std::nullopt;
}

MobileDeviceOpening::Outcome openingOutcome(int handshake) {
    using Outcome = MobileDeviceOpening::Outcome;
    switch (handshake) {
        case LOCKDOWN_E_SUCCESS:
            return Outcome::connected;
        // No answer from the device's lockdown service at all.
        case LOCKDOWN_E_INVALID_ARG:
        case LOCKDOWN_E_MUX_ERROR:
        case LOCKDOWN_E_RECEIVE_TIMEOUT:
        case LOCKDOWN_E_PLIST_ERROR:
        case LOCKDOWN_E_INVALID_RESPONSE:
        case LOCKDOWN_E_UNKNOWN_ERROR:
            return Outcome::connectionRefused;
        // The device does not (yet) trust this computer, or its pairing with it is gone.
        case LOCKDOWN_E_INVALID_CONF:
        case LOCKDOWN_E_PAIRING_FAILED:
        case LOCKDOWN_E_PASSWORD_PROTECTED:
        case LOCKDOWN_E_USER_DENIED_PAIRING:
        case LOCKDOWN_E_PAIRING_DIALOG_RESPONSE_PENDING:
        case LOCKDOWN_E_MISSING_HOST_ID:
        case LOCKDOWN_E_INVALID_HOST_ID:
        case LOCKDOWN_E_MISSING_PAIR_RECORD:
        case LOCKDOWN_E_SAVE_PAIR_RECORD_FAILED:
        case LOCKDOWN_E_INVALID_PAIR_RECORD:
        case LOCKDOWN_E_PAIRING_PROHIBITED_OVER_THIS_CONNECTION:
            return Outcome::untrusted;
        // Reached and trusted, but the session itself failed (its encryption, the session's state)
        // or the device refused for a reason of its own.
        default:
            return Outcome::noSession;
    }
}

std::optional<PropertyValue> toProperty(const PlistFunctions& plist, plist_t node) {
    return convert(plist, node, 0);
}

std::optional<PropertyDictionary> powerSourceRegistry(const PropertyValue& diagnostics) {
    const PropertyDictionary* level = diagnostics.asDictionary();
    if (!level) return std::nullopt;
    // Both shapes are accepted: "IORegistry" at the top, or inside "Diagnostics". If "Diagnostics"
    // is there but is no dictionary, the answer is none and the top level is not tried.
    if (const PropertyValue* inner = findProperty(*level, "Diagnostics")) {
        level = inner->asDictionary();
        if (!level) return std::nullopt;
    }
    const PropertyValue* registry = findProperty(*level, "IORegistry");
    if (!registry || !registry->asDictionary()) return std::nullopt;
    return *registry->asDictionary();
}

std::optional<PropertyValue> retrievedValue(const PropertyValue& answer, const QString& key) {
    const PropertyDictionary* values = answer.asDictionary();
    // An answer that is no dictionary is taken to be the value itself and returned whatever the
    // key; a dictionary without the key gives none.
    if (!values) return answer;
    const PropertyValue* value = findProperty(*values, key);
    if (!value) return std::nullopt;
    return *value;
}

}  // namespace ImobiledeviceTranslation
