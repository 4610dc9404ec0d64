#include "platform/process_end.h"

#include "platform/write_gate.h"

#include <unistd.h>

#include <cstdio>

namespace ProcessEnd {

void now(int status) {
    WriteGate::process().close();
    std::fflush(nullptr);
    ::_exit(status);
}

}  // namespace ProcessEnd
