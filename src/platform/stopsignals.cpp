// The stop signals: noted by the handler, acted on at a pump point.
#include "platform/stopsignals.h"

#include <csignal>
#include <cstdio>

#include "host/safefile.h"
#include "platform/inside/backend.h"
#include "platform/machine.h"

namespace zuk {

namespace {

volatile std::sig_atomic_t pending = 0;

extern "C" void onstop(int sig)
{
    if (pending) {
        // Asked twice: the program is not reaching a pump point. What it
        // was writing is left unfinished, and its temporary files go.
        removetemporaries();
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    pending = sig;
}

} // namespace

void catchstopsignals()
{
    struct sigaction sa = {};
    sa.sa_handler = onstop;
    sigemptyset(&sa.sa_mask);
    // Restarted calls: a signal must not turn a file write into a failure.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // A closed terminal (or a session ending) is a request to stop too.
    sigaction(SIGHUP, &sa, nullptr);
}

void endonstopsignal()
{
    static bool acting = false;
    int sig = pending;
    if (!sig || acting) return;
    acting = true;
    // Any later signal goes straight to the default action: the exit below
    // may itself pump (an exit routine that waits), and must not recurse.
    std::signal(sig, SIG_DFL);
    setvideomode(3);
    std::fprintf(stderr, "%s: stopped by %s\n", settings().program.c_str(),
                 sig == SIGINT   ? "SIGINT"
                 : sig == SIGHUP ? "SIGHUP"
                                 : "SIGTERM");
    pcexit(128 + sig);
}

} // namespace zuk
