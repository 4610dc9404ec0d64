// The libimobiledevice backend on a library of stand-in functions (libplist itself builds and reads
// the property lists), and its translation of the library's events, errors and values.
#include "platform/linux/linux_mobile_devices.h"

#include "event_wait.h"
#include "qt_printers.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <deque>
#include <limits>
#include <tuple>

namespace {

using ImobiledeviceTranslation::Attachments;
using Kind = MobileDeviceEvent::Kind;
using Outcome = MobileDeviceOpening::Outcome;

// libplist's own constructors, to build the nodes a device would send.
struct PlistMaker {
    // Must stay the first member: members are initialized in the order of their declaration, and
    // the lookups below read this handle. It is null when the library is missing, and it is not
    // closed again.
    void* library = dlopen(ImobiledeviceLibrary::kPlistLibrary, RTLD_NOW | RTLD_LOCAL);
    // Gives nullptr without a library or when the name is not exported, so a test has to check the
    // library before it calls one of these pointers.
    template <typename Function>
    Function get(const char* name) const {
        return library ? reinterpret_cast<Function>(dlsym(library, name)) : nullptr;
    }
    // decltype takes just the type from the header and does not use the function, so the tests
    // need not be linked with libplist for it.
    decltype(&::plist_new_dict) dict = get<decltype(&::plist_new_dict)>("plist_new_dict");
    decltype(&::plist_new_array) array = get<decltype(&::plist_new_array)>("plist_new_array");
    decltype(&::plist_new_uint) uint = get<decltype(&::plist_new_uint)>("plist_new_uint");
    decltype(&::plist_new_real) real = get<decltype(&::plist_new_real)>("plist_new_real");
    decltype(&::plist_new_bool) boolean = get<decltype(&::plist_new_bool)>("plist_new_bool");
    decltype(&::plist_new_string) string = get<decltype(&::plist_new_string)>("plist_new_string");
    decltype(&::plist_new_data) data = get<decltype(&::plist_new_data)>("plist_new_data");
    decltype(&::plist_new_date) date = get<decltype(&::plist_new_date)>("plist_new_date");
    decltype(&::plist_new_uid) uid = get<decltype(&::plist_new_uid)>("plist_new_uid");
    // A dictionary or list takes over the node put into it. Freeing the outermost node then frees
    // everything below, and an inner node must not be freed by itself.
    decltype(&::plist_dict_set_item) set = get<decltype(&::plist_dict_set_item)>("plist_dict_set_item");
    decltype(&::plist_array_append_item) append = get<decltype(&::plist_array_append_item)>("plist_array_append_item");
    decltype(&::plist_free) free = get<decltype(&::plist_free)>("plist_free");
};

// Opened at the first call and shared by all tests.
const PlistMaker& maker() {
    static const PlistMaker made;
    return made;
}

// The real libplist readers; none where the library is not installed.
std::shared_ptr<const ImobiledeviceLibrary> realLibrary() {
    // Tried once for the whole run. Both libraries are needed, so the result is also null where
    // libplist is there but libimobiledevice is not.
    static const auto library =
        ImobiledeviceLibrary::load(ImobiledeviceLibrary::kDeviceLibrary, ImobiledeviceLibrary::kPlistLibrary);
    return library;
}

// A macro because GTEST_SKIP returns from the function it stands in: within a helper function it
// would end the helper and let the test run on into null pointers.
#define REQUIRE_LIBPLIST()                                                   \
    if (!realLibrary() || !maker().library) GTEST_SKIP() << "libplist missing"

// Loading is all or nothing: if either library or a required function is missing, the result is
// null and not a half-filled table.
TEST(ImobiledeviceLibrary, AMissingLibraryLoadsNothing) {
    EXPECT_EQ(ImobiledeviceLibrary::load("libkestrin-no-such-library.so.0", ImobiledeviceLibrary::kPlistLibrary),
              nullptr);
    EXPECT_EQ(ImobiledeviceLibrary::load(ImobiledeviceLibrary::kDeviceLibrary, "libkestrin-no-such-plist.so.3"),
              nullptr);
    // A library without the required functions (libplist has none of libimobiledevice's).
    EXPECT_EQ(ImobiledeviceLibrary::load(ImobiledeviceLibrary::kPlistLibrary, ImobiledeviceLibrary::kPlistLibrary),
              nullptr);
    // A backend without a library can still be made, but subscribe returns false. With a library
    // and no daemon it returns true, since events may still come.
    LinuxMobileDevices backend(nullptr);
    EXPECT_FALSE(backend.subscribe([](const MobileDeviceEvent&) {}));
}

TEST(ImobiledeviceTranslation, EventsBecomeAttachAndDetachOfOurOwnKeys) {
    // The steps run in order on one Attachments, so each depends on those before it. Identifier
    // and connection together make an attachment: U1 over USB gets key 1 and the same U1 over the
    // network key 2. Removing the USB one leaves the network one alone, and plugging in again
    // gives key 3, not 1 once more.
    struct Step {
        const char* name;
        int type;
        const char* udid;
        int connection;
        // Empty where the event changes nothing and subscribers are not to hear of it.
        std::optional<Attachments::Change> change;
    } const steps[] = {
        {"add over USB", IDEVICE_DEVICE_ADD, "U1", CONNECTION_USBMUXD, Attachments::Change{Kind::attached, 1, "U1", false}},
        {"the same device over the network", IDEVICE_DEVICE_ADD, "U1", CONNECTION_NETWORK,
         Attachments::Change{Kind::attached, 2, "U1", true}},
        {"a second add of an attached device", IDEVICE_DEVICE_ADD, "U1", CONNECTION_USBMUXD, std::nullopt},
        {"pairing", IDEVICE_DEVICE_PAIRED, "U1", CONNECTION_USBMUXD, std::nullopt},
        {"an unknown kind", 42, "U1", CONNECTION_USBMUXD, std::nullopt},
        {"no identifier", IDEVICE_DEVICE_ADD, nullptr, CONNECTION_USBMUXD, std::nullopt},
        {"an empty identifier", IDEVICE_DEVICE_ADD, "", CONNECTION_USBMUXD, std::nullopt},
        {"removed from USB", IDEVICE_DEVICE_REMOVE, "U1", CONNECTION_USBMUXD,
         Attachments::Change{Kind::detached, 1, "U1", false}},
        {"removed again", IDEVICE_DEVICE_REMOVE, "U1", CONNECTION_USBMUXD, std::nullopt},
        {"an unknown device removed", IDEVICE_DEVICE_REMOVE, "U9", CONNECTION_NETWORK, std::nullopt},
        {"back on USB: a new key", IDEVICE_DEVICE_ADD, "U1", CONNECTION_USBMUXD,
         Attachments::Change{Kind::attached, 3, "U1", false}},
    };
    Attachments attachments;
    for (const Step& step : steps) EXPECT_EQ(attachments.apply(step.type, step.udid, step.connection), step.change) << step.name;
}

TEST(ImobiledeviceTranslation, EveryHandshakeErrorHasItsOutcome) {
    // The outcomes fall into three groups. Missing or refused pairing and a locked device are
    // untrusted, a failed transport or an unusable answer is connectionRefused, and the others are
    // noSession. A code that the library does not define, such as -999, also gives noSession,
    // unlike the library's own LOCKDOWN_E_UNKNOWN_ERROR.
    struct Case {
        int error;
        Outcome outcome;
    } const cases[] = {
        {LOCKDOWN_E_SUCCESS, Outcome::connected},
        {LOCKDOWN_E_INVALID_ARG, Outcome::connectionRefused},
        {LOCKDOWN_E_INVALID_CONF, Outcome::untrusted},
        {LOCKDOWN_E_PLIST_ERROR, Outcome::connectionRefused},
        {LOCKDOWN_E_PAIRING_FAILED, Outcome::untrusted},
        {LOCKDOWN_E_SSL_ERROR, Outcome::noSession},
        {LOCKDOWN_E_DICT_ERROR, Outcome::noSession},
        {LOCKDOWN_E_RECEIVE_TIMEOUT, Outcome::connectionRefused},
        {LOCKDOWN_E_MUX_ERROR, Outcome::connectionRefused},
        {LOCKDOWN_E_NO_RUNNING_SESSION, Outcome::noSession},
        {LOCKDOWN_E_INVALID_RESPONSE, Outcome::connectionRefused},
        {LOCKDOWN_E_MISSING_KEY, Outcome::noSession},
        {LOCKDOWN_E_MISSING_VALUE, Outcome::noSession},
        {LOCKDOWN_E_GET_PROHIBITED, Outcome::noSession},
        {LOCKDOWN_E_SET_PROHIBITED, Outcome::noSession},
        {LOCKDOWN_E_REMOVE_PROHIBITED, Outcome::noSession},
        {LOCKDOWN_E_IMMUTABLE_VALUE, Outcome::noSession},
        {LOCKDOWN_E_PASSWORD_PROTECTED, Outcome::untrusted},
        {LOCKDOWN_E_USER_DENIED_PAIRING, Outcome::untrusted},
        {LOCKDOWN_E_PAIRING_DIALOG_RESPONSE_PENDING, Outcome::untrusted},
        {LOCKDOWN_E_MISSING_HOST_ID, Outcome::untrusted},
        {LOCKDOWN_E_INVALID_HOST_ID, Outcome::untrusted},
        {LOCKDOWN_E_SESSION_ACTIVE, Outcome::noSession},
        {LOCKDOWN_E_SESSION_INACTIVE, Outcome::noSession},
        {LOCKDOWN_E_MISSING_SESSION_ID, Outcome::noSession},
        {LOCKDOWN_E_INVALID_SESSION_ID, Outcome::noSession},
        {LOCKDOWN_E_MISSING_SERVICE, Outcome::noSession},
        {LOCKDOWN_E_INVALID_SERVICE, Outcome::noSession},
        {LOCKDOWN_E_SERVICE_LIMIT, Outcome::noSession},
        {LOCKDOWN_E_MISSING_PAIR_RECORD, Outcome::untrusted},
        {LOCKDOWN_E_SAVE_PAIR_RECORD_FAILED, Outcome::untrusted},
        {LOCKDOWN_E_INVALID_PAIR_RECORD, Outcome::untrusted},
        {LOCKDOWN_E_INVALID_ACTIVATION_RECORD, Outcome::noSession},
        {LOCKDOWN_E_MISSING_ACTIVATION_RECORD, Outcome::noSession},
        {LOCKDOWN_E_SERVICE_PROHIBITED, Outcome::noSession},
        {LOCKDOWN_E_ESCROW_LOCKED, Outcome::noSession},
        {LOCKDOWN_E_PAIRING_PROHIBITED_OVER_THIS_CONNECTION, Outcome::untrusted},
        {LOCKDOWN_E_FMIP_PROTECTED, Outcome::noSession},
        {LOCKDOWN_E_MC_PROTECTED, Outcome::noSession},
        {LOCKDOWN_E_MC_CHALLENGE_REQUIRED, Outcome::noSession},
        {LOCKDOWN_E_UNKNOWN_ERROR, Outcome::connectionRefused},
        {-999, Outcome::noSession},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImobiledeviceTranslation::openingOutcome(c.error), c.outcome) << "error " << c.error;
}

TEST(ImobiledeviceTranslation, PropertyListsBecomeOurValues) {
    // Has to come before the first use of the maker, whose functions are null without the library.
    REQUIRE_LIBPLIST();
    const PlistMaker& m = maker();
    const PlistFunctions& plist = realLibrary()->plist;
    // As an unsigned number this is 2^64 - 1500 = 18446744073709550116, the form a negative
    // current takes in a node that has no sign.
    const quint64 minus1500 = static_cast<quint64>(qint64{-1500});

    plist_t inner = m.dict();
    m.set(inner, "Voltage", m.uint(3870));
    m.set(inner, "InstantAmperage", m.uint(minus1500));
    m.set(inner, "Temperature", m.real(31.25));
    m.set(inner, "Charging", m.boolean(1));
    // The length is passed along because data is bytes and not text that ends at a zero.
    m.set(inner, "Serial", m.data("\x01\x02", 2));
    m.set(inner, "Made", m.date(100, 0));
    plist_t list = m.array();
    m.append(list, m.string("Wätch"));
    // The identifier leaves no gap: of the three items two are expected, and the 7 moves up to
    // second place. The dictionary likewise loses its "Made" key altogether.
    m.append(list, m.uid(3));
    m.append(list, m.uint(7));
    plist_t root = m.dict();
    m.set(root, "IORegistry", inner);
    m.set(root, "Paired", list);

    const PropertyValue expected = PropertyValue::dictionary(
        {{"IORegistry", PropertyValue::dictionary({{"Voltage", PropertyValue::signedInteger(3870)},
                                                   {"InstantAmperage", PropertyValue::unsignedInteger(minus1500)},
                                                   {"Temperature", PropertyValue::real(31.25)},
                                                   {"Charging", PropertyValue::boolean(true)},
                                                   {"Serial", PropertyValue::data(QByteArray("\x01\x02", 2))}})},
         {"Paired", PropertyValue::list({PropertyValue::text("Wätch"), PropertyValue::signedInteger(7)})}});
    EXPECT_EQ(ImobiledeviceTranslation::toProperty(plist, root), expected)
        << "an unsigned integer above INT64_MAX stays whole; dates and identifiers are left out";

    // The largest value that still fits becomes a signed integer; the current above shows the
    // other side of that border.
    plist_t largestSigned = m.uint(static_cast<quint64>(std::numeric_limits<qint64>::max()));
    EXPECT_EQ(ImobiledeviceTranslation::toProperty(plist, largestSigned),
              PropertyValue::signedInteger(std::numeric_limits<qint64>::max()));
    // Inside a dictionary or list such a node is dropped and the rest kept; alone it leaves
    // nothing to return.
    plist_t date = m.date(0, 0);
    EXPECT_EQ(ImobiledeviceTranslation::toProperty(plist, date), std::nullopt) << "an unknown node is none";
    EXPECT_EQ(ImobiledeviceTranslation::toProperty(plist, nullptr), std::nullopt);

    plist_t deep = m.uint(1);
    // Because of <= the loop runs once more than kMaximumDepth, so the innermost 1 lies one list
    // deeper than allowed. With a limit of 2 it would lie under three lists.
    for (int level = 0; level <= ImobiledeviceTranslation::kMaximumDepth; ++level) {
        plist_t outer = m.array();
        m.append(outer, deep);
        deep = outer;
    }
    const auto shallow = ImobiledeviceTranslation::toProperty(plist, deep);
    ASSERT_TRUE(shallow) << "a list nested too deep loses its innermost value, not the whole";
    // Four calls are enough: inner and list went into root, and each list of the nest into the
    // next one out.
    for (plist_t node : {root, largestSigned, date, deep}) m.free(node);
}

TEST(ImobiledeviceTranslation, TheShapesTheLibraryHandsBack) {
    // The registry is accepted directly under "IORegistry" or one level further down under
    // "Diagnostics", and in both cases the inner dictionary comes back without its wrapping. An
    // "IORegistry" that is no dictionary gives nothing rather than an empty one.
    const PropertyValue registry = PropertyValue::dictionary({{"CycleCount", PropertyValue::signedInteger(412)}});
    const PropertyValue diagnostics = PropertyValue::dictionary({{"IORegistry", registry}});
    EXPECT_EQ(ImobiledeviceTranslation::powerSourceRegistry(diagnostics), *registry.asDictionary());
    EXPECT_EQ(ImobiledeviceTranslation::powerSourceRegistry(PropertyValue::dictionary({{"Diagnostics", diagnostics}})),
              *registry.asDictionary())
        << "a whole reply";
    EXPECT_EQ(ImobiledeviceTranslation::powerSourceRegistry(PropertyValue::dictionary({{"IORegistry", PropertyValue::text("x")}})),
              std::nullopt);
    EXPECT_EQ(ImobiledeviceTranslation::powerSourceRegistry(PropertyValue::text("x")), std::nullopt);

    // A value read from a watch arrives in a dictionary under the key that was asked for. It is
    // taken out here, and a reply without that key counts as no value.
    const PropertyValue retrieved =
        PropertyValue::dictionary({{"BatteryCurrentCapacity", PropertyValue::signedInteger(64)}});
    EXPECT_EQ(ImobiledeviceTranslation::retrievedValue(retrieved, "BatteryCurrentCapacity"),
              PropertyValue::signedInteger(64));
    EXPECT_EQ(ImobiledeviceTranslation::retrievedValue(retrieved, "ProductType"), std::nullopt);
}

// --- The backend on stand-in library functions ---

struct FakeLibrary {
    // Set while the backend is subscribed, and so also the sign that the single subscription is
    // taken.
    idevice_event_cb_t callback = nullptr;
    void* context = nullptr;
    // These counters only rise: a subscription that was dropped still counts, and making and
    // freeing are compared by their totals.
    int subscriptions = 0;
    int unsubscriptions = 0;
    int devicesMade = 0;
    int devicesFreed = 0;
    std::deque<lockdownd_error_t> handshakes;  // the results of the next handshakes
    int clientsMade = 0;
    int clientsFreed = 0;
    int pairingRequests = 0;
    // A node returned here passes to the caller, who frees it, so each call has to build a new
    // one. With no function set, every key is missing.
    std::function<plist_t(const char* domain, const char* key)> value;
    // Kept apart from the list below, so that a test can pair an error with no list at all.
    companion_proxy_error_t registryResult = COMPANION_PROXY_E_SUCCESS;
    std::function<plist_t()> registry;
    std::function<plist_t(const char* key)> watchValue;
};
FakeLibrary* fake = nullptr;

// The library's handles are pointers to types whose contents are hidden. One char from the heap
// gives each handle an address of its own, and nothing may look behind it.
template <typename Handle>
Handle makeHandle() {
    return reinterpret_cast<Handle>(new char);
}
// Goes back to char before deleting, because the type must match the one used with new.
template <typename Handle>
void freeHandle(Handle handle) {
    delete reinterpret_cast<char*>(handle);
}

std::shared_ptr<const ImobiledeviceLibrary> fakeLibrary() {
    auto library = std::make_shared<ImobiledeviceLibrary>();
    // Values are built and read by the real libplist, so conversion is tested along with the
    // backend. The pointer is used unchecked: the library must be known to be there before this
    // function is called.
    library->plist = realLibrary()->plist;
    library->eventSubscribe = [](idevice_event_cb_t callback, void* context) {
        // The library keeps one subscription: a second is refused.
        if (fake->callback) return IDEVICE_E_UNKNOWN_ERROR;
        ++fake->subscriptions;
        fake->callback = callback;
        fake->context = context;
        return IDEVICE_E_SUCCESS;
    };
    // Clearing the callback is what lets a later subscription succeed.
    library->eventUnsubscribe = [] {
        if (!fake->callback) return IDEVICE_E_UNKNOWN_ERROR;
        ++fake->unsubscriptions;
        fake->callback = nullptr;
        fake->context = nullptr;
        return IDEVICE_E_SUCCESS;
    };
    library->deviceNew = [](idevice_t* device, const char*, enum idevice_options) {
        ++fake->devicesMade;
        *device = makeHandle<idevice_t>();
        return IDEVICE_E_SUCCESS;
    };
    library->deviceFree = [](idevice_t device) {
        ++fake->devicesFreed;
        freeHandle(device);
        return IDEVICE_E_SUCCESS;
    };
    // Takes the next result from the queue, or success once the queue is empty. A client is made
    // on success only, so a failed handshake leaves nothing to free and the two client counters
    // can match.
    library->lockdownNewWithHandshake = [](idevice_t, lockdownd_client_t* client, const char*) {
        const lockdownd_error_t result = fake->handshakes.empty() ? LOCKDOWN_E_SUCCESS : fake->handshakes.front();
        if (!fake->handshakes.empty()) fake->handshakes.pop_front();
        if (result == LOCKDOWN_E_SUCCESS) {
            ++fake->clientsMade;
            *client = makeHandle<lockdownd_client_t>();
        }
        return result;
    };
    // Shares the counter with the handshake above, so a client opened without a handshake has to
    // be freed as well.
    library->lockdownNew = [](idevice_t, lockdownd_client_t* client, const char*) {
        ++fake->clientsMade;
        *client = makeHandle<lockdownd_client_t>();
        return LOCKDOWN_E_SUCCESS;
    };
    library->lockdownFree = [](lockdownd_client_t client) {
        ++fake->clientsFreed;
        freeHandle(client);
        return LOCKDOWN_E_SUCCESS;
    };
    // Asking never settles the matter by itself. Whether the device trusts this computer shows in
    // the next handshake result of the queue.
    library->lockdownPair = [](lockdownd_client_t, lockdownd_pair_record_t) {
        ++fake->pairingRequests;
        return LOCKDOWN_E_PAIRING_DIALOG_RESPONSE_PENDING;
    };
    // A null node is reported as a missing value, so success comes with a node to free.
    library->lockdownGetValue = [](lockdownd_client_t, const char* domain, const char* key, plist_t* value) {
        *value = fake->value ? fake->value(domain, key) : nullptr;
        return *value ? LOCKDOWN_E_SUCCESS : LOCKDOWN_E_MISSING_VALUE;
    };
    library->startService = [](lockdownd_client_t, const char*, lockdownd_service_descriptor_t* service) {
        *service = makeHandle<lockdownd_service_descriptor_t>();
        return LOCKDOWN_E_SUCCESS;
    };
    library->serviceDescriptorFree = [](lockdownd_service_descriptor_t service) {
        freeHandle(service);
        return LOCKDOWN_E_SUCCESS;
    };
    library->companionNew = [](idevice_t, lockdownd_service_descriptor_t, companion_proxy_client_t* client) {
        *client = makeHandle<companion_proxy_client_t>();
        return COMPANION_PROXY_E_SUCCESS;
    };
    library->companionFree = [](companion_proxy_client_t client) {
        freeHandle(client);
        return COMPANION_PROXY_E_SUCCESS;
    };
    library->companionDeviceRegistry = [](companion_proxy_client_t, plist_t* devices) {
        *devices = fake->registry ? fake->registry() : nullptr;
        return fake->registryResult;
    };
    library->companionValue = [](companion_proxy_client_t, const char*, const char* key, plist_t* value) {
        *value = fake->watchValue ? fake->watchValue(key) : nullptr;
        return *value ? COMPANION_PROXY_E_SUCCESS : COMPANION_PROXY_E_UNSUPPORTED_KEY;
    };
    return library;
}

class LinuxBackend : public ::testing::Test {
protected:
    void SetUp() override {
        // After a skip here googletest leaves out the test's body but still runs TearDown, which
        // copes with a backend that was never made.
        if (!realLibrary() || !maker().library) GTEST_SKIP() << "libplist missing";
        // Set before the backend exists, as its calls into the library go through this pointer.
        fake = &library;
        backend = std::make_unique<LinuxMobileDevices>(fakeLibrary());
    }
    void TearDown() override {
        // The backend goes first: while it is being destroyed it may still call library functions,
        // and these read fake.
        backend.reset();
        fake = nullptr;
    }
    // Calls the backend on the test's own thread, so the effects can be checked right afterwards.
    // The backend must be subscribed, or there is no callback to call. The event itself lives for
    // this one call.
    void announce(int type, const char* udid, int connection) {
        idevice_event_t event{static_cast<idevice_event_type>(type), udid,
                              static_cast<idevice_connection_type>(connection)};
        library.callback(&event, library.context);
    }
    std::shared_ptr<MobileDeviceHandle> attachOne() {
        std::shared_ptr<MobileDeviceHandle> handle;
        EXPECT_TRUE(backend->subscribe([&handle](const MobileDeviceEvent& event) { handle = event.device; }));
        announce(IDEVICE_DEVICE_ADD, "U1", CONNECTION_USBMUXD);
        return handle;
    }

    FakeLibrary library;
    std::unique_ptr<LinuxMobileDevices> backend;
};

TEST_F(LinuxBackend, SubscribersGetTheAttachmentsSoFarThenEveryChange) {
    QList<std::tuple<Kind, MobileDeviceKey, bool>> first;
    ASSERT_TRUE(backend->subscribe(
        [&first](const MobileDeviceEvent& event) { first.append({event.kind, event.key, event.viaWiFi}); }));
    announce(IDEVICE_DEVICE_ADD, "U1", CONNECTION_USBMUXD);
    announce(IDEVICE_DEVICE_ADD, "U2", CONNECTION_NETWORK);
    announce(IDEVICE_DEVICE_REMOVE, "U1", CONNECTION_USBMUXD);
    EXPECT_EQ(first, (QList<std::tuple<Kind, MobileDeviceKey, bool>>{
                         {Kind::attached, 1, false}, {Kind::attached, 2, true}, {Kind::detached, 1, false}}));

    QList<MobileDeviceKey> second;
    // The second subscriber hears of U2 alone, under the key 2 it already had: U1 is gone, and its
    // attaching and detaching are not replayed. This happens within subscribe, since nothing is
    // announced afterwards.
    ASSERT_TRUE(backend->subscribe([&second](const MobileDeviceEvent& event) {
        EXPECT_TRUE(event.device);
        second.append(event.key);
    }));
    EXPECT_EQ(second, QList<MobileDeviceKey>{2});
    EXPECT_EQ(library.devicesMade, 0) << "the library's device is made at the first read, not on its thread";
}

// The library's event thread retries a missing daemon every second: it runs only while the daemon's
// socket exists, and what it attached is detached when the daemon goes.
TEST_F(LinuxBackend, TheLibraryIsSubscribedToOnlyWhileTheDaemonsSocketExists) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString socket = folder.filePath("usbmuxd");
    // Replaces the fixture's backend by one that follows this path. The folder is there from the
    // start and only the socket is missing.
    backend = std::make_unique<LinuxMobileDevices>(fakeLibrary(), socket);
    QList<std::pair<Kind, MobileDeviceKey>> events;
    ASSERT_TRUE(backend->subscribe([&events](const MobileDeviceEvent& event) { events.append({event.kind, event.key}); }))
        << "events will come once the daemon starts";
    EXPECT_EQ(library.subscriptions, 0) << "no daemon, no library thread";

    // A plain file does for the socket, because its existence is what the backend follows. The
    // assertions end this lambda only, not the test.
    const auto daemon = [&socket](bool runs) {
        if (runs) {
            QFile file(socket);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        } else {
            ASSERT_TRUE(QFile::remove(socket));
        }
    };
    daemon(true);
    // The folder's watcher follows the daemon by itself.
    EXPECT_TRUE(waitFor([&] { return library.subscriptions == 1; }));
    announce(IDEVICE_DEVICE_ADD, "U1", CONNECTION_USBMUXD);
    announce(IDEVICE_DEVICE_ADD, "U2", CONNECTION_NETWORK);
    // U2 leaves before the daemon does, so that the daemon's end must detach U1 alone and not
    // report key 2 a second time.
    announce(IDEVICE_DEVICE_REMOVE, "U2", CONNECTION_NETWORK);

    daemon(false);
    // No removal is announced for U1: the backend itself has to produce the detach of key 1 when
    // it gives up the subscription.
    EXPECT_TRUE(waitFor([&] { return library.unsubscriptions == 1; }));
    EXPECT_EQ(events, (QList<std::pair<Kind, MobileDeviceKey>>{
                          {Kind::attached, 1}, {Kind::attached, 2}, {Kind::detached, 2}, {Kind::detached, 1}}))
        << "what was still attached is detached with the daemon";

    daemon(true);
    // Called directly, so the subscription can be checked without waiting for the watcher.
    backend->followDaemon();
    EXPECT_EQ(library.subscriptions, 2);
    announce(IDEVICE_DEVICE_ADD, "U1", CONNECTION_USBMUXD);
    // The count of keys goes on across subscriptions: 1 and 2 were used under the first, so this
    // attachment is 3.
    EXPECT_EQ(events.last(), std::make_pair(Kind::attached, MobileDeviceKey{3}))
        << "the device attaches again, under a new key";
    // A repeated call with the daemon still there must change nothing; the library would refuse a
    // second subscription anyway.
    backend->followDaemon();
    EXPECT_EQ(library.subscriptions, 2) << "one subscription while the daemon runs";
    EXPECT_EQ(library.unsubscriptions, 1);
}

TEST_F(LinuxBackend, AnUntrustedDeviceIsAskedOnceAndCheckedAgain) {
    // The first handshake decides whether the device is asked, and after asking there is one more.
    // In "still waiting for the user" the second fails with LOCKDOWN_E_MUX_ERROR, which alone
    // would mean connectionRefused, yet the outcome stays untrusted. "unreachable" and "no
    // session" end at the first result without asking.
    struct Case {
        const char* name;
        std::deque<lockdownd_error_t> handshakes;
        Outcome outcome;
        int pairingRequests;
    } const cases[] = {
        {"trusted", {LOCKDOWN_E_SUCCESS}, Outcome::connected, 0},
        {"trusts this computer once asked", {LOCKDOWN_E_INVALID_HOST_ID, LOCKDOWN_E_SUCCESS}, Outcome::connected, 1},
        {"still waiting for the user", {LOCKDOWN_E_PAIRING_DIALOG_RESPONSE_PENDING, LOCKDOWN_E_MUX_ERROR},
         Outcome::untrusted, 1},
        {"locked", {LOCKDOWN_E_PASSWORD_PROTECTED, LOCKDOWN_E_PASSWORD_PROTECTED}, Outcome::untrusted, 1},
        {"unreachable", {LOCKDOWN_E_MUX_ERROR}, Outcome::connectionRefused, 0},
        {"no session", {LOCKDOWN_E_SSL_ERROR}, Outcome::noSession, 0},
    };
    const std::shared_ptr<MobileDeviceHandle> device = attachOne();
    ASSERT_TRUE(device);
    for (const Case& c : cases) {
        // The whole queue is replaced, so a result left over from one case cannot reach the next.
        library.handshakes = c.handshakes;
        library.pairingRequests = 0;
        // Declared inside the loop, so its session is gone at the end of each turn and the count
        // of freed clients after the loop is complete.
        MobileDeviceOpening opening = device->openSession();
        EXPECT_EQ(opening.outcome, c.outcome) << c.name;
        EXPECT_EQ(opening.session != nullptr, c.outcome == Outcome::connected) << c.name;
        EXPECT_EQ(library.pairingRequests, c.pairingRequests) << c.name;
    }
    EXPECT_EQ(library.clientsFreed, library.clientsMade) << "every client is freed once its session closes";
}

TEST_F(LinuxBackend, ASessionReadsValuesAndThePairedWatchesThroughTheLibrary) {
    const PlistMaker& m = maker();
    // An empty domain has to reach the library as a null pointer: the device's name is given for
    // null only, and an empty string would find nothing.
    library.value = [&m](const char* domain, const char* key) -> plist_t {
        if (!domain && QByteArray(key) == "DeviceName") return m.string("Phone");
        if (domain && QByteArray(key) == "BatteryCurrentCapacity") return m.uint(80);
        return nullptr;
    };
    library.registry = [&m] {
        plist_t list = m.array();
        m.append(list, m.string("W1"));
        return list;
    };
    // Wraps the 64 in a dictionary under the key asked for, so the expected plain 64 shows that
    // the session unwraps it.
    library.watchValue = [&m](const char* key) -> plist_t {
        plist_t retrieved = m.dict();
        m.set(retrieved, key, m.uint(64));
        return retrieved;
    };
    std::shared_ptr<MobileDeviceHandle> device = attachOne();
    MobileDeviceOpening opening = device->openSession();
    // Stops here without a session, since the next line dereferences it.
    ASSERT_TRUE(opening.session);
    MobileDeviceSession& session = *opening.session;
    EXPECT_EQ(session.value({}, "DeviceName"), PropertyValue::text("Phone"));
    EXPECT_EQ(session.value("com.apple.mobile.battery", "BatteryCurrentCapacity"), PropertyValue::signedInteger(80));
    EXPECT_EQ(session.value({}, "SerialNumber"), std::nullopt);
    EXPECT_EQ(session.pairedDevices(), PropertyValue::list({PropertyValue::text("W1")}));
    EXPECT_EQ(session.pairedDeviceValue("W1", "BatteryCurrentCapacity"), PropertyValue::signedInteger(64));
    EXPECT_EQ(session.powerSourceRegistry(), std::nullopt) << "this library has no diagnostics relay";

    // "No devices" is an answer and gives an empty list, even though the library hands over no
    // node. Another error leaves the watches unknown, which is nothing at all, so callers can tell
    // the two apart.
    library.registryResult = COMPANION_PROXY_E_NO_DEVICES;
    library.registry = nullptr;
    EXPECT_EQ(session.pairedDevices(), PropertyValue::list({})) << "no paired watch is an empty list";
    library.registryResult = COMPANION_PROXY_E_MUX_ERROR;
    EXPECT_EQ(session.pairedDevices(), std::nullopt);

    // The session object is still there after closing, and a later read has to return nothing
    // instead of using the client it gave up.
    session.close();
    EXPECT_EQ(session.value({}, "DeviceName"), std::nullopt) << "nothing after closing";
}

TEST_F(LinuxBackend, TheLibrarysDeviceLivesAsLongAsTheLastReadHoldsItsHandle) {
    std::shared_ptr<MobileDeviceHandle> held;
    ASSERT_TRUE(backend->subscribe([&held](const MobileDeviceEvent& event) {
        // An event without a handle must not overwrite the one being held.
        if (event.device) held = event.device;
    }));
    announce(IDEVICE_DEVICE_ADD, "U1", CONNECTION_USBMUXD);
    // Passes the handle on and clears the first pointer, so that lateRead is the test's one
    // reference and its reset below can be the last.
    std::shared_ptr<MobileDeviceHandle> lateRead = held;
    held.reset();
    MobileDeviceOpening opening = lateRead->openSession();
    // The backend lets go of the device here, while lateRead and the open session still need it.
    announce(IDEVICE_DEVICE_REMOVE, "U1", CONNECTION_USBMUXD);
    EXPECT_EQ(library.devicesFreed, 0) << "detached while a read still holds the handle";
    // Session and handle both go before the count, and the device must then be freed exactly once,
    // with no further event or call.
    opening.session.reset();
    lateRead.reset();
    EXPECT_EQ(library.devicesMade, 1);
    EXPECT_EQ(library.devicesFreed, 1);
}

}  // namespace
