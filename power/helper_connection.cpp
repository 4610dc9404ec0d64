/*
 * Maps the helper's registration to a Status at construction and builds the code-signing
 * requirement text for an identifier.
 */
#include "power/helper_connection.h"

#include "platform/platform.h"

// The reason counts only for Unavailable: two such values with different reasons differ, while
// other cases compare by case alone.
bool HelperConnection::Status::operator==(const Status& other) const {
    if (case_ != other.case_) return false;
    return case_ != Case::Unavailable || reason_ == other.reason_;
}

HelperConnection::HelperConnection(QObject* parent) : HelperConnection(Platform::helperRegistry(), parent) {}

HelperConnection::HelperConnection(HelperRegistry& registry, QObject* parent)
    : QObject(parent), status_(statusFor(registry.registration())) {}

HelperConnection::Status HelperConnection::statusFor(HelperRegistration registration) {
    switch (registration) {
        case HelperRegistration::Enabled:
            return Status::enabled();
        case HelperRegistration::RequiresApproval:
            return Status::requiresApproval();
        case HelperRegistration::NotRegistered:
            break;
    }
    return Status::notRegistered();
}

QString HelperConnection::requirement(const QString& identifier) {
    // The two-argument arg fills both places in one pass, so a "%2" inside the identifier stays as
    // it is.
    return QStringLiteral(
               "anchor apple generic and identifier \"%1\" and certificate leaf[subject.OU] = \"%2\"")
        .arg(identifier, teamIdentifier());
}

QString HelperConnection::teamIdentifier() {
    // The macro must expand to a string literal, which QStringLiteral needs at compile time.
    return QStringLiteral(KESTRIN_TEAM_IDENTIFIER);
}
