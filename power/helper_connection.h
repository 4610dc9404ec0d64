#pragma once

#include "platform/helper_registry.h"

#include <QObject>
#include <QString>

// The application's side of the helper service: the status of a connection this program never
// opens, and the requirement texts that pin a peer to its identifier and the signing team.
// Nothing here registers, starts or connects to the helper.
class HelperConnection : public QObject {
    Q_OBJECT

public:
    class Status {
    public:
        enum class Case { Unavailable, NotRegistered, RequiresApproval, Enabled };

        static Status unavailable(QString reason) { return {Case::Unavailable, std::move(reason)}; }
        static Status notRegistered() { return {Case::NotRegistered, {}}; }
        static Status requiresApproval() { return {Case::RequiresApproval, {}}; }
        static Status enabled() { return {Case::Enabled, {}}; }

        Case kind() const { return case_; }
        // Why the helper cannot be used; empty for every other case.
        const QString& reason() const { return reason_; }

        // Equal cases are equal statuses; two unavailable ones also need equal reasons.
        bool operator==(const Status& other) const;

    private:
        Status(Case kind, QString reason) : case_(kind), reason_(std::move(reason)) {}
        Case case_;
        QString reason_;
    };

    // The status follows the platform's answer to "is the helper registered", asked once here.
    explicit HelperConnection(QObject* parent = nullptr);
    explicit HelperConnection(HelperRegistry& registry, QObject* parent = nullptr);

    const Status& status() const { return status_; }

    static Status statusFor(HelperRegistration registration);
    // The requirement text a peer with the code-signing identifier `identifier` must meet.
    static QString requirement(const QString& identifier);
    // The signing team's ten-character identifier (a build setting).
    static QString teamIdentifier();

private:
    Status status_;
};
