/*
 * Loads libplist and libimobiledevice at run time and fills a table of function pointers from
 * them. load() opens both libraries, looks up each symbol by name, then checks the ones the
 * program cannot do without; a caller gets either a table with those set or a null pointer. The
 * names to open come from the environment or from the built-in sonames, but load() does not look
 * them up itself, so the caller passes them in.
 */
#include "platform/linux/imobiledevice_library.h"

#include <dlfcn.h>

namespace {

// A variable set to an empty string counts as unset, since both read as an empty QString here; the
// fallback then applies.
QString environmentOr(const char* name, const char* fallback) {
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

// Binds `slot` to the symbol of its own name, or leaves it empty.
template <typename Function>
void bind(void* library, Function& slot, const char* symbol) {
    // dlsym gives null for a symbol the library lacks, and that null is what the completeness test
    // in load() and the has...() methods look for. The cast takes the slot's type on faith, so the
    // symbol's name must belong to the function the slot was declared from.
    slot = reinterpret_cast<Function>(dlsym(library, symbol));
}

}  // namespace

QString ImobiledeviceLibrary::deviceLibraryName() {
    return environmentOr("KESTRIN_IMOBILEDEVICE_LIBRARY", kDeviceLibrary);
}

QString ImobiledeviceLibrary::plistLibraryName() {
    return environmentOr("KESTRIN_PLIST_LIBRARY", kPlistLibrary);
}

std::shared_ptr<const ImobiledeviceLibrary> ImobiledeviceLibrary::load(const QString& deviceLibrary,
                                                                       const QString& plistLibrary) {
    // RTLD_NOW resolves the library's undefined functions here, so a broken installation fails at
    // this call and not in the middle of a device read. RTLD_LOCAL keeps its symbols out of the
    // lookups of libraries loaded later.
    void* plistHandle = dlopen(plistLibrary.toUtf8().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!plistHandle) return nullptr;
    void* deviceHandle = dlopen(deviceLibrary.toUtf8().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!deviceHandle) return nullptr;

    auto library = std::make_shared<ImobiledeviceLibrary>();
    PlistFunctions& plist = library->plist;
    bind(plistHandle, plist.nodeType, "plist_get_node_type");
    bind(plistHandle, plist.free, "plist_free");
    bind(plistHandle, plist.boolValue, "plist_get_bool_val");
    bind(plistHandle, plist.unsignedValue, "plist_get_uint_val");
    bind(plistHandle, plist.realValue, "plist_get_real_val");
    bind(plistHandle, plist.stringPointer, "plist_get_string_ptr");
    bind(plistHandle, plist.dataPointer, "plist_get_data_ptr");
    bind(plistHandle, plist.arraySize, "plist_array_get_size");
    bind(plistHandle, plist.arrayItem, "plist_array_get_item");
    bind(plistHandle, plist.dictionaryIterator, "plist_dict_new_iter");
    bind(plistHandle, plist.dictionaryNextItem, "plist_dict_next_item");

    ImobiledeviceLibrary& l = *library;
    bind(deviceHandle, l.eventSubscribe, "idevice_event_subscribe");
    bind(deviceHandle, l.eventUnsubscribe, "idevice_event_unsubscribe");
    bind(deviceHandle, l.deviceNew, "idevice_new_with_options");
    bind(deviceHandle, l.deviceFree, "idevice_free");
    bind(deviceHandle, l.lockdownNewWithHandshake, "lockdownd_client_new_with_handshake");
    bind(deviceHandle, l.lockdownFree, "lockdownd_client_free");
    bind(deviceHandle, l.lockdownGetValue, "lockdownd_get_value");
    bind(deviceHandle, l.lockdownNew, "lockdownd_client_new");
    bind(deviceHandle, l.lockdownPair, "lockdownd_pair");
    bind(deviceHandle, l.startService, "lockdownd_start_service");
    bind(deviceHandle, l.serviceDescriptorFree, "lockdownd_service_descriptor_free");
    bind(deviceHandle, l.diagnosticsNew, "diagnostics_relay_client_new");
    bind(deviceHandle, l.diagnosticsFree, "diagnostics_relay_client_free");
    bind(deviceHandle, l.diagnosticsQueryEntry, "diagnostics_relay_query_ioregistry_entry");
    bind(deviceHandle, l.diagnosticsGoodbye, "diagnostics_relay_goodbye");
    bind(deviceHandle, l.companionNew, "companion_proxy_client_new");
    bind(deviceHandle, l.companionFree, "companion_proxy_client_free");
    bind(deviceHandle, l.companionDeviceRegistry, "companion_proxy_get_device_registry");
    bind(deviceHandle, l.companionValue, "companion_proxy_get_value_from_registry");

    // Just the required functions decide the result. A missing optional one, such as
    // lockdownd_pair, leaves its slot null and makes hasPairing() false while the table is still
    // returned.
    const bool plistComplete = plist.nodeType && plist.free && plist.boolValue && plist.unsignedValue &&
                               plist.realValue && plist.stringPointer && plist.dataPointer && plist.arraySize &&
                               plist.arrayItem && plist.dictionaryIterator && plist.dictionaryNextItem;
    const bool deviceComplete = l.eventSubscribe && l.eventUnsubscribe && l.deviceNew && l.deviceFree && l.lockdownNewWithHandshake &&
                                l.lockdownFree && l.lockdownGetValue;
    if (!plistComplete || !deviceComplete) return nullptr;
    return library;
}
