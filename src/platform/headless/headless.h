// The headless backend: no window, virtual time, for tests and benchmarks.
#pragma once

#include "platform/backend.h"

extern const machinebackend headlessbackend;
