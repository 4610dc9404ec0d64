#pragma once

#include <QtGlobal>

#include <array>
#include <cstdint>
#include <optional>

// The system management controller's user client: open a connection, exchange 80-byte key-data
// records with one structured call (selector 2), close it. Integers in the record are in the
// host's byte order; see the battery layer's SMC service for the record's layout.
class SmcClient {
public:
    using Record = std::array<std::uint8_t, 80>;
    static constexpr std::uint32_t kStructSelector = 2;

    virtual ~SmcClient() = default;
    // A non-zero connection handle; nothing when there is no controller or the open is refused.
    virtual std::optional<std::uint32_t> open() = 0;
    // The reply to one call; nothing when the call does not succeed.
    virtual std::optional<Record> call(std::uint32_t connection, std::uint32_t selector,
                                       const Record& input) = 0;
    virtual void close(std::uint32_t connection) = 0;
};
