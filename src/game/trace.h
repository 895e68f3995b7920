// The play trace (--trace FILE): one JSON object a line, one for every
// frame of a play and one for every sound effect.
#pragma once

#include <string>

// {"frame":N,"tick":T,"viewx":..,"viewy":..,"shipx":..,"shipy":..,
//  "energy":..,"bomb":..,"shots":..,"enemyshots":..,"enemies":..}
void traceframe();
// {"tick":T,"sound":CODE}; soundeffect() calls it for every code.
void tracesound(int code);
// Puts what has been written in place under the trace's name, whole; the
// trace goes on growing there.
void traceflush();
// The --trace option: the file of every play's trace (resolved already).
void settraceoption(const std::string& path);
// Sends the trace to `path` from now on (nullptr: the --trace option's file);
// the file is opened, empty, at the next write. For tests.
void settracepath(const char* path);
