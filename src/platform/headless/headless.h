// The headless backend: no window, virtual time, for tests and benchmarks.
#pragma once

#include "platform/inside/backend.h"

namespace zuk {

extern const machinebackend headlessbackend;

} // namespace zuk
