// Each module's state put back between tests. Tests of a subsystem share
// one process, so whatever a test leaves behind (a key in the BIOS buffer,
// a library still named, a clip rectangle, an option changed) would reach
// the next one. The shared main takes a snapshot of every module right
// after the machine comes up and puts it back before each test; a module
// added to the toolkit adds its own pair here.
#pragma once

// Takes the snapshot (once, after machinestart()).
void savemodulestate();
// Puts every module back as the snapshot has it.
void resetmodules();
