/*
 * Checks the helper's line format without a socket or process: parsing a request line into a
 * selector, the table of operations, and the reply bytes. Parsing and knowing a selector are
 * tested apart, since a well-formed call to an undeclared operation still parses and only the
 * lookup in the table turns it down.
 */
#include "platform/helper_protocol.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(HelperProtocol, ReadsOneCallPerLineAndNothingElse) {
    const std::string padded = R"({"call":"pingWithReply:"})";
    // Pads inside the object, before its closing brace, so the line stays valid JSON and only its
    // length can decide. The unpadded call is 25 bytes, so 1024 takes 999 spaces; a length below
    // 25 would wrap the unsigned subtraction.
    const auto withSpaces = [&](std::size_t length) {
        std::string line = padded;
        line.insert(line.size() - 1, length - padded.size(), ' ');
        return line;
    };
    const struct {
        const char* name;
        std::string line;
        // No value means the line must be refused as a whole, which differs from an empty
        // selector.
        std::optional<std::string> selector;
    } cases[] = {
        {"version", R"({"call":"versionWithReply:"})", "versionWithReply:"},
        {"ping", R"({"call":"pingWithReply:"})", "pingWithReply:"},
        {"spaces and a carriage return", " { \"call\" : \"pingWithReply:\" }\r", "pingWithReply:"},
        {"escapes", R"({"call":"\u0070ing\/With\\Reply:"})", "ping/With\\Reply:"},
        {"unknown selector, read as such", R"({"call":"shutdown"})", "shutdown"},
        {"exactly 1 KiB", withSpaces(1024), "pingWithReply:"},
        {"over 1 KiB", withSpaces(1025), std::nullopt},
        {"empty line", "", std::nullopt},
        {"empty object", "{}", std::nullopt},
        {"not an object", R"(["call","pingWithReply:"])", std::nullopt},
        {"number", R"({"call":1})", std::nullopt},
        {"another key", R"({"Call":"pingWithReply:"})", std::nullopt},
        {"a second member", R"({"call":"pingWithReply:","id":1})", std::nullopt},
        {"trailing comma", R"({"call":"pingWithReply:",})", std::nullopt},
        {"unterminated object", R"({"call":"pingWithReply:")", std::nullopt},
        {"unterminated text", R"({"call":"pingWithReply:})", std::nullopt},
        {"trailing bytes", R"({"call":"pingWithReply:"}x)", std::nullopt},
        {"two objects", R"({"call":"pingWithReply:"}{"call":"pingWithReply:"})", std::nullopt},
        {"raw control character", "{\"call\":\"ping\tWithReply:\"}", std::nullopt},
        {"unknown escape", R"({"call":"\qing"})", std::nullopt},
        {"short unicode escape", R"({"call":"\u07"})", std::nullopt},
        {"escaped surrogate", R"({"call":"\ud800"})", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(HelperProtocol::parseCall(c.line), c.selector) << c.name;
}

TEST(HelperProtocol, DeclaresItsTwoOperationsInOrderWithTheirReplies) {
    // Asserted rather than expected, because the lines below index both entries.
    ASSERT_EQ(HelperProtocol::operations.size(), 2u);
    EXPECT_EQ(HelperProtocol::operations[0].selector, "versionWithReply:");
    EXPECT_EQ(HelperProtocol::operations[1].selector, "pingWithReply:");
    // The version goes out as a bare number and the ping answer as a quoted string, each ended by
    // a newline.
    EXPECT_EQ(HelperProtocol::replyLine(HelperProtocol::operations[0]), "{\"reply\":1}\n");
    EXPECT_EQ(HelperProtocol::replyLine(HelperProtocol::operations[1]), "{\"reply\":\"ok\"}\n");
    EXPECT_TRUE(HelperProtocol::declares("versionWithReply:"));
    EXPECT_TRUE(HelperProtocol::declares("pingWithReply:"));
    // The trailing colon is part of the selector, so a name without it does not match.
    EXPECT_FALSE(HelperProtocol::declares("versionWithReply"));
    EXPECT_FALSE(HelperProtocol::declares(""));
}

}  // namespace
