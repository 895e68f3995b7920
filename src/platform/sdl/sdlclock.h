// The SDL backend's clocks: the wall (the display refreshes on it) and the
// machine's, which is the wall less the time the machine stood still. The
// display clock's ticks run on the machine's from an anchor, which the
// display's own refresh moves when the game ticks at the display's rate.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace zuk {

namespace sdl {

using steady = std::chrono::steady_clock;
extern steady::time_point started; // the wall clock's zero: the backend's start

uint64_t wallmicros();

// The machine stands still while it is paused, or while the window has
// lost its focus (with the focus pause on).
extern std::atomic<bool> focusheld;
bool held();
// Machine time: the wall less the time held.
uint64_t nowmicros();

int fps(); // display ticks a second; 0: no pacing

extern uint32_t countedticks; // --fps 0: one tick a waitretrace()
extern uint64_t anchormicros; // machine time at which the tick clock read anchortick
extern uint32_t anchortick;
uint32_t currenttick();
// Machine time at which `tick` begins.
uint64_t tickstart(uint64_t tick);

void sleepmicros(uint64_t us);

} // namespace sdl

} // namespace zuk
