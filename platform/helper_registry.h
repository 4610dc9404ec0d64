#pragma once

// What the system says of the helper service's registration, in the vocabulary of a service
// manager that may hold a registered helper back until the user approves it.
enum class HelperRegistration { NotRegistered, RequiresApproval, Enabled };

// The platform's answer to "is the helper registered". Asking starts, connects to and changes
// nothing.
class HelperRegistry {
public:
    virtual ~HelperRegistry() = default;
    virtual HelperRegistration registration() = 0;
};
