// The bare machine: what a program gets without machinestart(), and what
// a program that never opens a display runs on. A real-time clock, no
// picture, and the terminal as its keyboard.
#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/inside/backend.h"
#include "platform/machine.h"
#include "platform/stopsignals.h"

namespace zuk {

namespace {

using steady = std::chrono::steady_clock;

uint64_t baremicros()
{
    static const steady::time_point start = steady::now();
    return uint64_t(
        std::chrono::duration_cast<std::chrono::microseconds>(steady::now() - start).count());
}

uint64_t barerate()
{
    int fps = machineconfig().fps;
    return fps > 0 ? uint64_t(fps) : 70;
}
uint32_t baretick()
{
    return uint32_t(baremicros() * barerate() / 1000000);
}
void baremode(int) {}

void barewaitretrace()
{
    deliverdue(baretick());
    uint64_t next = (uint64_t(baretick()) + 1) * 1000000 / barerate() + 1;
    uint64_t nowus = baremicros();
    if (machineconfig().fps > 0 && next > nowus)
        std::this_thread::sleep_for(std::chrono::microseconds(next - nowus));
}

void barepoll()
{
    deliverdue(baretick()); // machineinput() works here too
    std::this_thread::sleep_for(std::chrono::microseconds(500));
}

void barewaitkey()
{
    deliverdue(baretick());
    if (keywaiting()) return;
    // The terminal is read a byte at a time, unbuffered, so that a wait
    // for it can look at the stop signals between bytes: a blocked read
    // is restarted after a signal, and the program would wait for a key
    // that the user who pressed Ctrl-C will not give.
    static const bool unbuffered = std::setvbuf(stdin, nullptr, _IONBF, 0) == 0;
    (void)unbuffered;
    for (;;) {
        endonstopsignal();
        struct pollfd in = {0, POLLIN, 0};
        int r = ::poll(&in, 1, 100);
        if (r > 0 || (r < 0 && errno != EINTR)) break;
    }
    int c = std::getchar();
    if (c == EOF) {
        std::fprintf(stderr, "%s: waiting for a key at the end of the input\n",
                     settings().program.c_str());
        pcexit(3);
    }
    // A byte from the terminal as the BIOS would store it: Enter as 13.
    storekey(uint8_t(c == '\n' ? 13 : (c & 0xFF)), 0);
}

void baredelay(unsigned ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
void bareclose() {}

} // namespace

const machinebackend barebackend = {baremode,  barewaitretrace, barepoll, barewaitkey,
                                    baredelay, baremicros,      baretick, bareclose,
                                    nullptr,   nullptr,         nullptr};

} // namespace zuk
