/*
 * Checks what a HelperConnection reports about the helper's registration, how two statuses
 * compare, and the text of the requirement it builds for an identifier. A registry with a preset
 * answer takes the platform's place, so the mapping to a status does not depend on the machine.
 * The default-constructed connection asks the backend of the running platform instead.
 */
#include "power/helper_connection.h"

#include "platform/platform.h"

#include <gtest/gtest.h>

namespace {

using Status = HelperConnection::Status;

class FixedRegistry final : public HelperRegistry {
public:
    explicit FixedRegistry(HelperRegistration answer) : answer_(answer) {}
    HelperRegistration registration() override { return answer_; }

private:
    HelperRegistration answer_;
};

TEST(HelperConnectionStatus, EqualByCaseAndForUnavailableByReason) {
    const struct {
        const char* name;
        Status a;
        Status b;
        bool equal;
    } cases[] = {
        {"same case", Status::enabled(), Status::enabled(), true},
        {"other case", Status::enabled(), Status::requiresApproval(), false},
        {"same reason", Status::unavailable("no bundle"), Status::unavailable("no bundle"), true},
        {"other reason", Status::unavailable("no bundle"), Status::unavailable("no socket"), false},
        {"unavailable against not registered", Status::unavailable(""), Status::notRegistered(), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.name;
        // Compared the other way round as well, so an operator that looks at its left side alone
        // would show up.
        EXPECT_EQ(c.b == c.a, c.equal) << c.name;
    }
}

TEST(HelperConnection, TakesItsStatusFromThePlatformsAnswer) {
    const struct {
        HelperRegistration answer;
        Status status;
    } cases[] = {
        {HelperRegistration::NotRegistered, Status::notRegistered()},
        {HelperRegistration::RequiresApproval, Status::requiresApproval()},
        {HelperRegistration::Enabled, Status::enabled()},
    };
    for (const auto& c : cases) {
        FixedRegistry registry(c.answer);
        EXPECT_EQ(HelperConnection(registry).status(), c.status) << static_cast<int>(c.answer);
    }
}

// The tests run on the linux backend in a fresh configuration folder: the units may be installed
// on this machine, but nothing enabled them for this user.
TEST(HelperConnection, ReportsNotRegisteredWhereNothingEnabledTheHelper) {
    EXPECT_EQ(HelperConnection().status(), Status::notRegistered());
}

TEST(HelperConnection, RequirementsPinTheirOwnIdentifierAndTheTeam) {
    const QString team = HelperConnection::teamIdentifier();
    // Both requirements are built with this same team, so a cut or empty one would still pass the
    // comparisons below; its length has to be settled first.
    ASSERT_EQ(team.size(), 10);
    const QString app = HelperConnection::requirement("app.brightwell");
    const QString helper = HelperConnection::requirement("app.brightwell.helper");
    EXPECT_EQ(app,
              "anchor apple generic and identifier \"app.brightwell\" and certificate leaf[subject.OU] = \"" +
                  team + "\"");
    // QString::replace changes the string it is called on, so it works on a copy and helper keeps
    // its own identifier for the checks that follow.
    EXPECT_EQ(QString(helper).replace("\"app.brightwell.helper\"", "\"app.brightwell\""), app)
        << "the two differ only in the identifier";
    // The quotes matter: without the closing one, app.brightwell would be found inside
    // app.brightwell.helper.
    EXPECT_FALSE(helper.contains("\"app.brightwell\""))
        << "the app's quoted identifier is no prefix of the helper's";
    EXPECT_NE(app, helper);
}

}  // namespace
