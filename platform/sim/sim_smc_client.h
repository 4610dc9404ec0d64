#pragma once

#include "platform/smc_client.h"

#include <QString>

// The system management controller of a fixture folder, from "smc.json":
//   { "keys": { "TB0T": { "type": "flt ", "value": 29.8 },
//               "TB2T": { "type": "ioft", "value": 30.25 },
//               "B0AC": { "type": "si16", "bytes": "fb2e", "size": 2 } } }
// "value" is encoded for "flt " (4-byte single-precision real) and "ioft" (8-byte 48.16 fixed
// point), in host byte order; any other type gives its bytes as hexadecimal in "bytes". "size",
// when given, is the data size the key information reports (to simulate odd keys). Without the
// file there is no controller and open() gives nothing. The file is read afresh on every call.
//
// A call answers the two commands of the key-data record: 9 (key information: data size and type)
// and 5 (the key's bytes); an unknown key or command answers with a non-zero result code.
class SimSmcClient final : public SmcClient {
public:
    static constexpr std::uint32_t kConnection = 0x5AC;

    explicit SimSmcClient(QString folder);

    std::optional<std::uint32_t> open() override;
    std::optional<Record> call(std::uint32_t connection, std::uint32_t selector,
                               const Record& input) override;
    void close(std::uint32_t connection) override;

private:
    QString folder_;
};
