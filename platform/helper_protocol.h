#pragma once

// The helper service's names and the protocol it speaks, shared by the helper program and the
// application. Plain C++ and nothing else: the helper links nothing of the application but this
// header.
//
// Wire form, on a stream Unix socket: one JSON object per line. A request names one operation,
// {"call":"pingWithReply:"}, and gets exactly one reply line, {"reply":"ok"}; a connection carries
// any number of calls. Anything else closes the connection without a reply.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace HelperInfo {

// The service's name: the descriptor's "Label" and "MachServices" key, the socket's file name in
// the user's runtime folder and the stem of the unit names.
inline constexpr std::string_view machServiceName = "app.brightwell.helper";
// The descriptor that ships in the bundle, at launchDaemonsFolder/plistName.
inline constexpr std::string_view plistName = "app.brightwell.helper.plist";
inline constexpr std::string_view launchDaemonsFolder = "Library/LaunchDaemons";
// The socket unit whose enabling makes the helper run (socket activation by the user's manager).
inline constexpr std::string_view socketUnitName = "app.brightwell.helper.socket";
// The environment variable naming the one executable the helper serves (an absolute path).
inline constexpr std::string_view clientVariable = "KESTRIN_HELPER_CLIENT";
// The identifiers the two sides' requirement texts pin.
inline constexpr std::string_view appIdentifier = "app.brightwell";
inline constexpr std::string_view helperIdentifier = "app.brightwell.helper";

}  // namespace HelperInfo

namespace HelperProtocol {

// What an operation answers: a 64-bit signed integer or a text.
using Reply = std::variant<std::int64_t, std::string_view>;

struct Operation {
    std::string_view selector;
    Reply reply;
};

// The operations in their declared order. The helper's dispatcher routes by this table and the
// self-test reads it, so what is checked is what is served.
inline constexpr std::array<Operation, 2> operations{{
    {"versionWithReply:", Reply{std::int64_t{1}}},
    {"pingWithReply:", Reply{std::string_view{"ok"}}},
}};

// A request line longer than this (without its newline) closes the connection.
inline constexpr std::size_t maxLineBytes = 1024;

constexpr const Operation* find(std::string_view selector) {
    for (const Operation& operation : operations) {
        if (operation.selector == selector) return &operation;
    }
    return nullptr;
}

constexpr bool declares(std::string_view selector) {
    return find(selector) != nullptr;
}

namespace detail {

constexpr bool isJsonSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

inline void skipSpace(std::string_view text, std::size_t& at) {
    while (at < text.size() && isJsonSpace(text[at])) ++at;
}

inline std::optional<unsigned> hexDigit(char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
    return std::nullopt;
}

// The character a one-letter escape stands for.
inline std::optional<char> unescaped(char letter) {
    constexpr std::pair<char, char> kEscapes[] = {{'"', '"'},  {'\\', '\\'}, {'/', '/'},  {'b', '\b'},
                                                  {'f', '\f'}, {'n', '\n'},  {'r', '\r'}, {'t', '\t'}};
    for (const auto& [escape, character] : kEscapes) {
        if (escape == letter) return character;
    }
    return std::nullopt;
}

inline void appendUtf8(std::string& out, unsigned codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// A JSON string starting at `at` (its opening quote). Escaped surrogates are refused: no
// selector needs one, and refusing fails closed.
inline std::optional<std::string> readString(std::string_view text, std::size_t& at) {
    if (at >= text.size() || text[at] != '"') return std::nullopt;
    ++at;
    std::string out;
    while (at < text.size()) {
        const char c = text[at++];
        if (c == '"') return out;
        if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (at >= text.size()) return std::nullopt;
        const char escaped = text[at++];
        if (escaped != 'u') {
            const auto character = unescaped(escaped);
            if (!character) return std::nullopt;
            out += *character;
            continue;
        }
        if (text.size() - at < 4) return std::nullopt;
        unsigned codePoint = 0;
        for (int i = 0; i < 4; ++i) {
            const auto digit = hexDigit(text[at++]);
            if (!digit) return std::nullopt;
            codePoint = codePoint * 16 + *digit;
        }
        if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return std::nullopt;
        appendUtf8(out, codePoint);
    }
    return std::nullopt;
}

inline std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\u00";
            out += kHex[(c >> 4) & 0xF];
            out += kHex[c & 0xF];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace detail

// The selector a request line calls. The line (without its newline) must be one JSON object whose
// only member is "call" with a text value, within maxLineBytes; nothing otherwise. The selector is
// not looked up here: an unknown one is the dispatcher's to refuse.
inline std::optional<std::string> parseCall(std::string_view line) {
    if (line.size() > maxLineBytes) return std::nullopt;
    std::size_t at = 0;
    detail::skipSpace(line, at);
    if (at >= line.size() || line[at] != '{') return std::nullopt;
    ++at;
    detail::skipSpace(line, at);
    const auto key = detail::readString(line, at);
    if (!key || *key != "call") return std::nullopt;
    detail::skipSpace(line, at);
    if (at >= line.size() || line[at] != ':') return std::nullopt;
    ++at;
    detail::skipSpace(line, at);
    auto selector = detail::readString(line, at);
    if (!selector) return std::nullopt;
    detail::skipSpace(line, at);
    if (at >= line.size() || line[at] != '}') return std::nullopt;
    ++at;
    detail::skipSpace(line, at);
    if (at != line.size()) return std::nullopt;
    return selector;
}

// The reply line of an operation, newline included: {"reply":1}, {"reply":"ok"}.
inline std::string replyLine(const Operation& operation) {
    std::string value;
    if (const auto* integer = std::get_if<std::int64_t>(&operation.reply)) {
        value = std::to_string(*integer);
    } else {
        value = detail::jsonString(std::get<std::string_view>(operation.reply));
    }
    return "{\"reply\":" + value + "}\n";
}

}  // namespace HelperProtocol
