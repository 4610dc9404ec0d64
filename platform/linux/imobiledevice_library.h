#pragma once

#include <QString>

#include <libimobiledevice/companion_proxy.h>
#include <libimobiledevice/diagnostics_relay.h>
#include <libimobiledevice/libimobiledevice.h>
#include <libimobiledevice/lockdown.h>
#include <plist/plist.h>

#include <memory>

// The functions of libplist that turn a property list into our values.
struct PlistFunctions {
    decltype(&::plist_get_node_type) nodeType = nullptr;
    decltype(&::plist_free) free = nullptr;
    decltype(&::plist_get_bool_val) boolValue = nullptr;
    decltype(&::plist_get_uint_val) unsignedValue = nullptr;
    decltype(&::plist_get_real_val) realValue = nullptr;
    decltype(&::plist_get_string_ptr) stringPointer = nullptr;
    decltype(&::plist_get_data_ptr) dataPointer = nullptr;
    decltype(&::plist_array_get_size) arraySize = nullptr;
    decltype(&::plist_array_get_item) arrayItem = nullptr;
    decltype(&::plist_dict_new_iter) dictionaryIterator = nullptr;
    decltype(&::plist_dict_next_item) dictionaryNextItem = nullptr;
};

// libimobiledevice 1.3 and libplist 2.2, loaded at run time by soname so the program runs (without
// iOS devices) where they are not installed. The declarations come from their development headers;
// the addresses from dlsym. A function marked optional may be missing: the step that uses it is
// then left out, as on a device that does not answer it.
struct ImobiledeviceLibrary {
    static constexpr const char* kDeviceLibrary = "libimobiledevice-1.0.so.6";
    static constexpr const char* kPlistLibrary = "libplist-2.0.so.3";

    // Required.
    decltype(&::idevice_event_subscribe) eventSubscribe = nullptr;
    decltype(&::idevice_event_unsubscribe) eventUnsubscribe = nullptr;
    decltype(&::idevice_new_with_options) deviceNew = nullptr;
    decltype(&::idevice_free) deviceFree = nullptr;
    decltype(&::lockdownd_client_new_with_handshake) lockdownNewWithHandshake = nullptr;
    decltype(&::lockdownd_client_free) lockdownFree = nullptr;
    decltype(&::lockdownd_get_value) lockdownGetValue = nullptr;
    PlistFunctions plist;

    // Optional: the pairing request.
    decltype(&::lockdownd_client_new) lockdownNew = nullptr;
    decltype(&::lockdownd_pair) lockdownPair = nullptr;
    // Optional: services (both the diagnostics relay and the companion proxy need these two).
    decltype(&::lockdownd_start_service) startService = nullptr;
    decltype(&::lockdownd_service_descriptor_free) serviceDescriptorFree = nullptr;
    // Optional: the diagnostics relay.
    decltype(&::diagnostics_relay_client_new) diagnosticsNew = nullptr;
    decltype(&::diagnostics_relay_client_free) diagnosticsFree = nullptr;
    decltype(&::diagnostics_relay_query_ioregistry_entry) diagnosticsQueryEntry = nullptr;
    decltype(&::diagnostics_relay_goodbye) diagnosticsGoodbye = nullptr;
    // Optional: the companion proxy.
    decltype(&::companion_proxy_client_new) companionNew = nullptr;
    decltype(&::companion_proxy_client_free) companionFree = nullptr;
    decltype(&::companion_proxy_get_device_registry) companionDeviceRegistry = nullptr;
    decltype(&::companion_proxy_get_value_from_registry) companionValue = nullptr;

    bool hasPairing() const { return lockdownNew && lockdownPair; }
    bool hasDiagnostics() const {
        return startService && serviceDescriptorFree && diagnosticsNew && diagnosticsFree && diagnosticsQueryEntry;
    }
    bool hasCompanion() const {
        return startService && serviceDescriptorFree && companionNew && companionFree && companionDeviceRegistry &&
               companionValue;
    }

    // Loads both libraries (never unloaded) and binds every function; none when either library
    // cannot be loaded or a required function is missing.
    static std::shared_ptr<const ImobiledeviceLibrary> load(const QString& deviceLibrary, const QString& plistLibrary);
    // The names to load: KESTRIN_IMOBILEDEVICE_LIBRARY and KESTRIN_PLIST_LIBRARY when set, else the
    // sonames above.
    static QString deviceLibraryName();
    static QString plistLibraryName();
};
