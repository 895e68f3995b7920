// The machine: the PC that the toolkit and the game are written for.
//
// Everything the toolkit takes from the VGA BIOS, DOS, the PC BIOS, the
// keyboard controller and the run-time library comes through this header.
// Two backends stand behind it (SDL2 for a window, headless for tests);
// nothing outside src/platform knows which one runs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/limits.h"

namespace zuk {

// ---------------------------------------------------------------- start-up

// Parses the machine's own options (--headless, --input, --shot, --seed,
// --wav, --max-ticks, --no-mouse, --no-audio, --memory, --data, --fps,
// --record, ...) and brings the chosen backend up. Bad options or an
// unreadable input script end the process with a message and exit code 2.
// `program` names the program in messages and the window. Tests call it
// with {"test", "--headless", ...} to get an in-process machine. A program
// with options of its own, or one that runs in its own folder, describes
// itself with a programinfo instead (platform/options.h).
void machinestart(int argc, char** argv, const char* program);

// Options that other parts of the program read (all empty / zero when unset).
struct machineoptions {
    bool headless;
    bool nomouse;
    bool noaudio;
    const char* wavpath; // --wav FILE, or nullptr
    int fps;             // display ticks a second; 0: no pacing
};
// machineconfig(): the options machinestart read from the command line;
// returns the same record for the whole run (all zero before machinestart).
const machineoptions& machineconfig();

// ---------------------------------------------------------------- video

inline constexpr int vgawidth = 320;          // mode 13h's width in pixels
inline constexpr int vgaheight = 200;         // mode 13h's height in pixels
inline constexpr std::size_t vgasize = 64000; // mode 13h's bytes: a palette index a pixel

// The 64,000 bytes of video memory at A000:0000.
extern uint8_t vgamemory[vgasize];

// INT 10h, AH = 00h. Mode 13h clears the video memory and loads the standard
// VGA default palette into the DAC; mode 3 ends the graphics display, and
// output from then on goes to the terminal.
void setvideomode(int mode);
int videomode();

// INT 10h, AX = 1012h / 1017h: a block of DAC registers, red-green-blue
// triples of 6-bit levels. `table` holds `count` triples from its start.
void dacwrite(int first, int count, const uint8_t* table);
void dacread(int first, int count, uint8_t* table);

// The whole DAC, 768 levels of 0..63 (what the display shows through).
const uint8_t* dacregisters();

// ---------------------------------------------------------------- display clock

// Presents the video memory and waits for the next tick of the display
// clock (70 a second unless --fps says otherwise).
void waitretrace();

// Ticks of the display clock since start-up.
uint32_t displaytick();

// Machine time in microseconds: virtual in the headless backend, the
// steady clock in the SDL backend. Audio is timestamped with it.
uint64_t machinemicros();

// Waits `ms` milliseconds (the run-time library's delay). Pumps events.
void delay(unsigned ms);

// ---------------------------------------------------------------- keyboard

// Interrupt vectors. Only vector 9 (the keyboard interrupt) is raised by
// the machine: once for every scan-code byte, with the byte in port 60h.
using interrupthandler = void (*)();
inline constexpr int keyboardvector = 9;
interrupthandler getvect(int vector);
void setvect(int vector, interrupthandler handler);

// The BIOS's own INT 9 work: reads port 60h, keeps the shift state and
// stores characters at the tail of the BIOS keyboard buffer. It is the
// vector 9 handler at start-up; chained handlers call it last.
void biosint9();

// I/O port read. Port 60h is the keyboard controller's data byte (the
// scan-code byte of the interrupt being served); other ports read 0.
uint8_t inportb(uint16_t port);
inline constexpr uint16_t keyboardport = 0x60;

// The BIOS data area, segment 40h. The keyboard buffer's head and tail
// words sit at 1Ah and 1Ch, its sixteen slots at 1Eh..3Dh.
extern uint8_t biosdataarea[256];
inline constexpr uint16_t bioskeyhead = 0x1A;  // word: offset of the next key to read
inline constexpr uint16_t bioskeytail = 0x1C;  // word: offset where the next key goes
inline constexpr uint16_t bioskeyfirst = 0x1E; // the first of the sixteen slots
inline constexpr uint16_t bioskeylast = 0x3C;  // the last slot
inline constexpr uint16_t bioskeystart = 0x80; // word: the buffer's first slot
inline constexpr uint16_t bioskeyend = 0x82;   // word: one past its last slot
// The shift state the BIOS keeps: bits 0 right Shift, 1 left Shift, 2 Ctrl,
// 3 Alt, 4 Scroll Lock, 5 Num Lock, 6 Caps Lock, 7 Insert (the last four
// toggle); in the second byte 0 left Ctrl, 1 left Alt, 4..6 the lock keys
// held; in the third 1 the last byte was E0, 2 right Ctrl, 3 right Alt.
inline constexpr uint16_t biosshiftflags = 0x17;
inline constexpr uint16_t biosshiftflags2 = 0x18;
inline constexpr uint16_t bioskeyflags3 = 0x96;
inline constexpr uint8_t biosnumlock = 0x20; // in biosshiftflags
uint16_t biosword(uint16_t offset);
void setbiosword(uint16_t offset, uint16_t value);

// DOS console status (INT 21h AH = 0Bh): non-zero when a key is waiting.
// An input poll: pumps events, presents when a tick has passed, yields.
int kbhit();

// DOS console input without echo (INT 21h AH = 07h): waits for a key and
// returns its character; an extended key gives 0, then its scan code on
// the next call. The name in parentheses: <curses.h> makes getch() a macro,
// which would otherwise rewrite this declaration.
int(getch)();

// BIOS keyboard read (INT 16h AH = 00h): waits and returns the character
// code, or 256 + the scan code when the character code is 0.
int bioskey();

// ---------------------------------------------------------------- mouse

// The register record of a software interrupt call.
struct registers {
    uint16_t ax, bx, cx, dx, bp, si, di, ds, es, flags;
};

// INT 33h, the mouse driver: ax = 0 reset (ax = FFFFh and bx = buttons when
// a mouse is there, ax = 0 when not), 1 show (undoes one hide), 2 hide
// (nesting), 3 read (bx buttons, cx x in 0..639, dx y in 0..199). With no
// mouse (--no-mouse) every call leaves the registers as they were, except
// that a reset answers ax = 0. An input poll, like kbhit().
void int33(registers& regs);

// ---------------------------------------------------------------- far heap

// Far memory against a budget (--memory BYTES; large by default). No single
// buffer is larger than maxfarbuffer (65,532 bytes, formats/limits.h):
// larger requests fail.
void* farmalloc(uint32_t size);
void farfree(void* p);
uint32_t farcoreleft();
// The most far memory allocated at once since start-up, in bytes
// (--far-peak prints it at the end of a run).
uint32_t farhighwater();
// The size of the live far block that starts at `block` (as farmalloc
// returned it); 0 for any other pointer. Lets code that is handed a buffer
// keep its reads inside it (the voice driver stand-in).
uint32_t farsize(const void* block);
// The bytes from `p` to the end of the live far block that holds it; 0 when
// no block holds it.
uint32_t farbytesfrom(const void* p);
void setfarbudget(uint32_t bytes);
// The budget without --memory.
inline constexpr uint32_t defaultfarbudget = 64u << 20;

// ---------------------------------------------------------------- run-time

// Pseudo-random numbers 0..32767, seeded from the time of day at start-up
// (or from --seed).
int pcrand();
void pcsrand(unsigned seed);

// Exit routines run, last registered first, by every exit path.
void pcatexit(void (*routine)());

// Ends the program with `code` after running the exit routines and
// closing the backend (window, audio, trace and wav files).
[[noreturn]] void pcexit(int code);

// The common fatal end: text mode 3, the message on standard output (as
// printf formats it), exit code 1.
[[noreturn]] void fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The same message and exit code with the screen left in the graphics mode
// (the short-read messages).
[[noreturn]] void fatalgraphics(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The three-line out-of-memory report: text mode 3, `firstline` (which
// carries its own line break), "Memory required: %u\n" with `required`,
// "Memory left: %u\n" with farcoreleft(), exit code 1.
[[noreturn]] void outofmemory(const char* firstline, uint32_t required);

// ---------------------------------------------------------------- tests

// Queues input as an --input script would, in the same grammar; @TICK is
// counted from the current tick. Malformed text is fatal (exit code 2).
// Lets in-process tests drive the keyboard and the mouse.
void machineinput(const char* script);

} // namespace zuk
