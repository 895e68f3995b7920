// zuktool against crafted input and awkward output targets: each case ends
// in bounded time and memory, with its message and exit code, and leaves
// no partial output.
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <climits>
#include <cstdint>
#include <functional>

#include "run.h"

namespace {

using bytes = std::string;

// Low byte first, as VOC and RIFF want it: le16(0x010A) gives 0A 01. The brace list keeps zero
// bytes, which a plain C string would end at. Bits above the low 16 are dropped.
bytes le16(unsigned v)
{
    return {char(v & 0xFF), char(v >> 8 & 0xFF)};
}
// Low half first, built on le16(), so le32(16) gives 10 00 00 00.
bytes le32(uint32_t v)
{
    return le16(v & 0xFFFF) + le16(v >> 16);
}
// One VOC block: a type byte, a 24-bit length with its low byte first, then the data. The length
// counts the data alone, not these four bytes, and holds at most 0xFFFFFF.
bytes block(int type, const bytes& data)
{
    uint32_t n = uint32_t(data.size());
    return bytes{char(type), char(n & 0xFF), char(n >> 8 & 0xFF), char(n >> 16 & 0xFF)} + data;
}
// The explicit length 20 covers the text and its 1A byte. The 26 is where the blocks begin: 20 + 2
// + 2 + 2. The third word is a check on the version, ~0x010A + 0x1234 cut to 16 bits = 0x1129, so
// the two must change together. The single zero byte at the end is the terminator block.
bytes voc(const bytes& blocks)
{
    return bytes("Creative Voice File\x1A", 20) + le16(26) + le16(0x010A) + le16(0x1129) + blocks +
           bytes(1, '\0');
}
// A type-9 block of 8-bit mono PCM at `rate`.
bytes pcm9(uint32_t rate, size_t samples, char fill = '\x80')
{
    // Twelve header bytes come before the samples: rate (4), bits, channels, a codec word and four
    // reserved bytes. The default fill 0x80 is the midpoint of unsigned 8-bit sound, so it is
    // silence.
    return block(9, le32(rate) + bytes{8, 1} + le16(0) + le32(0) + bytes(samples, fill));
}
// A type 6 block opens the loop and a type 7 block closes it. A count of 0xFFFF means endless in
// this format, so the 0xFFFE used below is the largest count that still ends.
bytes repeat(unsigned count, const bytes& body)
{
    return block(6, le16(count)) + body + block(7, {});
}

const std::string zuktool = ZUK_BIN_DIR "/zuktool";

// High byte first, the order of lengths in a MIDI file, the reverse of le32().
bytes be32(uint32_t v)
{
    return {char(v >> 24), char(v >> 16 & 0xFF), char(v >> 8 & 0xFF), char(v & 0xFF)};
}
// A type 0 Standard MIDI File of one track holding `events` (delta times
// and all), then its end.
bytes midi(const bytes& events)
{
    // The end-of-track event (delta 0, FF 2F 00) is added before the length is taken, so the
    // length in the track header covers it. The six header bytes are format 0, one track and 96
    // ticks to the quarter note.
    bytes track = events + bytes{0, char(0xFF), 0x2F, 0};
    return "MThd" + be32(6) + bytes{0, 0, 0, 1, 0, 96} + "MTrk" + be32(uint32_t(track.size())) +
           track;
}
// A Tiled map of width x height around `inside` (the layer and all).
bytes tmx(const std::string& size, const bytes& inside)
{
    // `size` goes into the map tag as raw text, so a case can pass a malformed width or thousands
    // of further attributes. The tag stands on the second line of the file, which a message that
    // gives a line number relies on.
    return "<?xml version=\"1.0\"?>\n<map orientation=\"orthogonal\" " + size +
           " tilewidth=\"16\" tileheight=\"16\">\n<tileset firstgid=\"1\" "
           "source=\"scene.tsx\"/>\n" +
           inside + "</map>\n";
}
// The shell's own lookup answers, with its output discarded; `program` is put into the command
// unquoted, so it must be a plain word.
bool have(const char* program)
{
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

class toolstest : public hostile::scratch {
  protected:
    // A library of one 3-byte file whose stored name, 11 characters, is
    // changed after packing to `name` (the scrambling adds a key to each
    // byte, so adding the difference to the stored byte changes the name).
    void library(const std::string& path, const std::string& name)
    {
        // Eleven bytes are overwritten in place, so a name of another length would not fit the
        // stored one.
        ASSERT_EQ(name.size(), 11u);
        hostile::spit(file("AAAAAAAAAAA"), "abc");
        auto r = hostile::run({zuktool, "pack", path, file("AAAAAAAAAAA")}, dir);
        ASSERT_EQ(r.code, 0) << r.out;
        std::string lib = hostile::slurp(path);
        // The stored name begins at byte 22. Each byte holds 'A' plus its key, so adding name[i] -
        // 'A' leaves the new letter plus the same key: 'P' adds 15. The sum is cut to a byte, so
        // '.', which is 19 below 'A', works as well. The key itself need not be known here.
        for (size_t i = 0; i < 11; i++)
            lib[22 + i] = char(uint8_t(lib[22 + i]) + uint8_t(name[i]) - uint8_t('A'));
        hostile::spit(path, lib);
    }
};

TEST_F(toolstest, HostileInputsEndQuicklyWithTheirMessage)
{
    // Inside a loop of 0xFFFE repeats these 3000 markers make about 197 million blocks to step
    // over, with a single sample in each pass.
    bytes markers;
    for (int i = 0; i < 3000; i++)
        markers += block(4, le16(1));
    // The loops follow one another and hold nothing: 2000 x 65,534 is about 131 million passes
    // that yield no sample, so walking them one by one would break the time limit.
    bytes emptyloops;
    for (int i = 0; i < 2000; i++)
        emptyloops += repeat(0xFFFE, {});
    bytes tone;
    for (int i = 0; i < 1040; i++)
        tone += char(128 + (i % 16) * 8);

    // `setup` is run just before its case, so the large inputs are built one at a time. `memorykb`
    // is the peak allowed to the child, 64 MiB unless a case names its own.
    struct hostilecase {
        const char* name;
        std::function<void()> setup; // writes `in` (and whatever else)
        std::vector<std::string> args;
        int code;
        const char* message;
        long memorykb = 64 * 1024;
    };
    std::string in = file("in"), out = file("out");
    const hostilecase cases[] = {
        {"voc to-wav: thousands of empty repeat loops",
         [&] { hostile::spit(in, voc(emptyloops)); },
         {"voc", "to-wav", in, out},
         1,
         "no sound data"},
        {"voc to-wav: one sample repeated among thousands of markers",
         [&] { hostile::spit(in, voc(repeat(0xFFFE, pcm9(8000, 1) + markers))); },
         {"voc", "to-wav", in, out},
         0,
         "cut short"},
        {"voc to-wav: rates a million times apart",
         [&] { hostile::spit(in, voc(pcm9(1, 100) + pcm9(1000000, 100))); },
         {"voc", "to-wav", in, out},
         1,
         "too far apart to resample"},
        {"voc to-wav: a long 4 kHz stretch beside a 1 MHz one",
         [&] { hostile::spit(in, voc(pcm9(4000, 60000) + pcm9(1000000, 10))); },
         {"voc", "to-wav", in, out},
         1,
         "more than the limit"},
        {"voc to-wav: repeats that fill the output limit",
         [&] { hostile::spit(in, voc(repeat(1000, pcm9(8000, 1040, 0)) + pcm9(16000, 10))); },
         {"voc", "to-wav", in, out},
         0,
         ""},
        {"voc to-wav: loops over two one-sample blocks of different rates",
         [&] {
             // The rate changes at every sample, between 8000 and 10000 Hz. Six loops of 65,534
             // passes over two blocks come to some 786,000 blocks, so work done per block or per
             // change of rate adds up quickly.
             bytes loops;
             for (int i = 0; i < 6; i++)
                 loops += repeat(0xFFFE, pcm9(8000, 1) + pcm9(10000, 1));
             hostile::spit(in, voc(loops));
         },
         {"voc", "to-wav", in, out},
         0,
         "cut short"},
        {"voc from-wav: a data chunk that claims 4 GB",
         [&] {
             // Both the RIFF and the data length claim almost 4 GB, but 60,000 bytes follow. The
             // case expects success within 64 MiB, so the claimed length must not be used as a
             // size to allocate.
             hostile::spit(in, "RIFF" + le32(0xFFFFFFF0) + "WAVEfmt " + le32(16) + le16(1) +
                                   le16(1) + le32(1000) + le32(2000) + le16(2) + le16(16) + "data" +
                                   le32(0xFFFFFFF0) + bytes(60000, '\x11'));
         },
         {"voc", "from-wav", in, out},
         0,
         ""},
        {"voc from-wav: a chunk whose length wraps the step to the next to 0",
         [&] {
             // The step to the next chunk is the 8-byte header, the length and a pad byte for an
             // odd length: 8 + 0xFFFFFFF7 + 1 is 2^32, which is 0 in 32 bits. A reader that wraps
             // would meet this same chunk for ever.
             hostile::spit(in, "RIFF" + le32(100) + "WAVE" + "junk" + le32(0xFFFFFFF7) +
                                   bytes(64, '\0'));
         },
         {"voc", "from-wav", in, out},
         1,
         "no fmt chunk"},
        {"list: an endless input",
         [] {},
         {"list", "/dev/zero"},
         1,
         "larger than 64 MiB",
         200 * 1024},
        {"fnt from-text: one glyph of 800 rows of 72 pixels",
         [&] {
             bytes rows;
             for (int i = 0; i < 800; i++)
                 rows += bytes(72, '#') + "\n";
             hostile::spit(in, "glyph 65\n" + rows);
         },
         {"fnt", "from-text", in, out},
         0,
         ""},
        {"map from-text: 60,000 empty lines",
         [&] { hostile::spit(in, bytes(60000, '\n')); },
         {"map", "from-text", in, out},
         1,
         "holds no map rows"},
        {"voc from-audio: an hour of silence",
         [&] {
             // An hour at 8000 Hz is 28.8 million samples, yet silence packs into a small FLAC
             // file, so the input's size gives no warning. Without sox nothing is written, and the
             // loop below passes over the case.
             if (have("sox"))
                 std::system(("sox -n -r 8000 -c 1 '" + in + ".flac' trim 0 3600").c_str());
         },
         {"voc", "from-audio", in + ".flac", out},
         1,
         "a voice file holds at most"},
        {"voc from-wav: 40 minutes at 24 kHz",
         [&] {
             // 40 x 60 x 24,000 = 57,600,000 one-byte samples. The 36 in the RIFF length is "WAVE"
             // (4), the fmt chunk (24) and the data header (8). The input alone is about 55 MiB,
             // so this case has a higher memory limit.
             hostile::spit(in, "RIFF" + le32(36 + 57600000) + "WAVEfmt " + le32(16) + le16(1) +
                                   le16(1) + le32(24000) + le32(24000) + le16(1) + le16(8) +
                                   "data" + le32(57600000) + bytes(57600000, '\x80'));
         },
         {"voc", "from-wav", in, out},
         1,
         "a voice file holds at most",
         128 * 1024},
        {"cmf from-midi: 100,000 tempo changes among 100,000 notes",
         [&] {
             // The low byte of each tempo differs from the one before, so no tempo event is a
             // plain repeat. The notes alternate between velocity 100 and 0, and a note-on of
             // velocity 0 is a release.
             bytes events;
             for (int i = 0; i < 100000; i++)
                 events += bytes{0, char(0xFF), 0x51, 3, 7, char(0xA1), char(i & 0xFF)} +
                           bytes{1, char(0x90), 60, char(i & 1 ? 0 : 100)};
             hostile::spit(in, midi(events));
         },
         {"cmf", "from-midi", in, out},
         1,
         "the game loads at most 65,532"},
        {"cmf from-midi: 300,000 pitch bends",
         [&] {
             // Each bend is to 0x2000, the centre, and so alters no pitch, but it still counts as
             // an event: 300,000 of them pass the limit of 262,144.
             bytes events;
             for (int i = 0; i < 300000; i++)
                 events += bytes{1, char(0xE0), 0, 64};
             hostile::spit(in, midi(bytes{0, char(0x90), 60, 100} + events));
         },
         {"cmf", "from-midi", in, out},
         1,
         "more than 262144 events"},
        {"cmf from-midi: a --sbi that is not PROGRAM=FILE",
         [&] {
             // The MIDI input is well formed, so the failure can come only from the option. Exit
             // code 2 sets a wrong command line apart from the 1 of bad content.
             hostile::spit(in, midi(bytes{0, char(0x90), 60, 100}));
         },
         {"cmf", "from-midi", in, out, "--sbi", "piano.sbi"},
         2,
         "is not PROGRAM=FILE.sbi"},
        {"cmf from-midi: a --sbi of an unknown program",
         [&] {
             hostile::spit(in, midi(bytes{0, char(0x90), 60, 100}));
         },
         {"cmf", "from-midi", in, out, "--sbi", "200=piano.sbi"},
         2,
         "PROGRAM is 0..127"},
        {"map from-tmx: one tag of 40,000 attributes",
         [&] {
             // The names a0, a1 and so on are all different, so the tag is not refused for a
             // duplicate attribute before the limit on their number is reached.
             bytes many;
             for (int i = 0; i < 40000; i++)
                 many += " a" + std::to_string(i) + "=\"1\"";
             hostile::spit(in, tmx("width=\"1\" height=\"1\"" + many, ""));
         },
         {"map", "from-tmx", in, out},
         1,
         "more than 64 attributes (line 2)"},
        {"map from-tmx: 300,000 <tile> elements",
         [&] {
             bytes tiles;
             for (int i = 0; i < 300000; i++)
                 tiles += "<tile gid=\"1\"/>\n";
             hostile::spit(
                 in, tmx("width=\"2\" height=\"2\"",
                         "<layer width=\"2\" height=\"2\"><data>" + tiles + "</data></layer>"));
         },
         {"map", "from-tmx", in, out},
         1,
         "XML elements; a level of at most 255 x 255 cells"},
        {"map from-tmx: 7 MB of base64 for four cells",
         [&] {
             // Four base64 characters carry three bytes, so 7,000,000 of them decode to 5,250,000
             // bytes, or 1,312,500 tiles of four bytes. The file stays below the 8 MiB limit that
             // the next case exceeds, so the tile count is what gets refused.
             hostile::spit(in, tmx("width=\"2\" height=\"2\"",
                                   "<layer width=\"2\" height=\"2\"><data encoding=\"base64\">" +
                                       bytes(7000000, 'A') + "</data></layer>"));
         },
         {"map", "from-tmx", in, out},
         1,
         "the layer holds 5 or more tiles; 2 x 2 needs 4"},
        {"map from-tmx: 20 MB",
         [&] { hostile::spit(in, tmx("width=\"2\" height=\"2\"", bytes(20000000, ' '))); },
         {"map", "from-tmx", in, out},
         1,
         "larger than 8 MiB"},
        {"map from-tmx: a width of 1e3",
         [&] { hostile::spit(in, tmx("width=\"1e3\" height=\"1\"", "")); },
         {"map", "from-tmx", in, out},
         1,
         "no whole-number 'width' attribute ('1e3')"},
    };
    for (const auto& c : cases) {
        c.setup();
        // setup() cannot skip a case by itself, so the test for sox is repeated here. The size is
        // checked first because the list case has only two arguments.
        if (c.args.size() > 2 && c.args[2].ends_with(".flac") && !have("sox")) {
            std::printf("skipped '%s': sox is not installed\n", c.name);
            continue;
        }
        std::vector<std::string> args = {zuktool};
        args.insert(args.end(), c.args.begin(), c.args.end());
        hostile::result r = hostile::run(args, dir);
        // These are EXPECT and not ASSERT, so a failing case still reaches the clean-up below and
        // the remaining cases run.
        EXPECT_EQ(r.code, c.code) << c.name << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.name << "\n" << r.out;
        // Well above a second, for a machine busy with other work; the
        // faults these cases catch took minutes and gigabytes.
        EXPECT_LT(r.seconds, 4.0 * hostile::slowdown) << c.name;
        EXPECT_LT(r.maxrsskb, c.memorykb + hostile::extramemorykb) << c.name;
        // A run that fails must leave neither its target nor a temporary file. rfind with position
        // 0 matches only at the start of a name, so a name that merely contains ".zuk" is not
        // counted.
        if (c.code != 0) {
            for (const std::string& n : names(dir))
                EXPECT_NE(n.rfind(".zuk", 0), 0u) << c.name << ": left behind: " << n;
            struct stat st;
            EXPECT_NE(stat(out.c_str(), &st), 0) << c.name << ": output left behind";
        }
        // Both go before the next case: an `out` left by a case that succeeds would be taken for
        // the partial output of a later one that fails.
        std::remove(in.c_str());
        std::remove(out.c_str());
    }
}

TEST_F(toolstest, StoredNamesAreDataNotPaths)
{
    std::string lib = file("evil.zuk");
    // Extraction runs inside this folder, so a stored name that begins with "../" would land in
    // `dir`, where the listing below would show it.
    ASSERT_EQ(mkdir(file("work").c_str(), 0755), 0);
    struct namecase {
        const char* stored;
        const char* listed;
        const char* why;
    } cases[] = {
        {"../EVIL.TXT", "../EVIL.TXT 3\n", "it holds a path separator"},
        {"/TMP/EVIL.X", "/TMP/EVIL.X 3\n", "it holds a path separator"},
        {"\x1B[2JEVIL.XX", "\\x1B[2JEVIL.XX 3\n", "it holds a control or non-ASCII byte"},
        {"..EVIL.TXTX", "..EVIL.TXTX 3\n", "it holds \"..\""},
    };
    for (const auto& c : cases) {
        library(lib, c.stored);
        hostile::result r = hostile::run({zuktool, "list", lib}, dir);
        EXPECT_EQ(r.code, 0) << c.stored << r.out;
        // The whole output is compared, so the escape byte must be printed as the four characters
        // \x1B and never reach a terminal raw.
        EXPECT_EQ(r.out, c.listed);

        std::string lower = c.stored;
        for (char& ch : lower)
            if (ch >= 'A' && ch <= 'Z') ch = char(ch + 32);
        // Without -o the stored name would have to serve as the path, so the tool refuses it and
        // its message points to -o.
        r = hostile::run({zuktool, "extract", lib, c.stored}, file("work"));
        EXPECT_EQ(r.code, 1) << c.stored;
        EXPECT_NE(r.out.find(c.why), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("-o FILE"), std::string::npos) << r.out;
        EXPECT_TRUE(names(file("work")).empty()) << c.stored;
        // Only the packed source file, the library and the work folder may be here; anything more
        // was written outside the current folder.
        EXPECT_EQ(names(dir), (std::vector<std::string>{"AAAAAAAAAAA", "evil.zuk", "work"}));

        // Named by the user, the same member is written where asked.
        r = hostile::run({zuktool, "extract", lib, c.stored, "-o", file("work/named")}, dir);
        EXPECT_EQ(r.code, 0) << r.out;
        EXPECT_EQ(hostile::slurp(file("work/named")), "abc");
        // Removed so that the next pass can again expect an empty work folder.
        std::remove(file("work/named").c_str());
    }
    // A plain name goes into the current folder, and "-" is standard output.
    library(lib, "PLAIN.TXTAB");
    // The member is stored in capitals and asked for in small letters, so the lookup ignores case;
    // the file made has the small letters.
    hostile::result r = hostile::run({zuktool, "extract", lib, "plain.txtab"}, file("work"));
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(hostile::slurp(file("work/plain.txtab")), "abc");
    r = hostile::run({zuktool, "extract", lib, "plain.txtab", "-o", "-"}, dir);
    EXPECT_EQ(r.code, 0);
    // run() joins standard output and standard error, so this also requires that no message is
    // printed beside the bytes.
    EXPECT_EQ(r.out, "abc");
}

TEST_F(toolstest, OutputTargetsThatAreNotPlainFiles)
{
    std::string lib = file("lib.zuk");
    library(lib, "PLAIN.TXTAB");
    auto extract = [&](const std::string& target) {
        return hostile::run({zuktool, "extract", lib, "plain.txtab", "-o", target}, dir);
    };
    // The longest name the system allows, and one past it.
    std::string longest = file(std::string(NAME_MAX, 'n'));
    // A temporary file named by adding to the target's name would be too long here, so success
    // shows that the name is not built that way.
    hostile::result r = extract(longest);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(hostile::slurp(longest), "abc");
    r = extract(file(std::string(NAME_MAX + 1, 'n')));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("File name too long"), std::string::npos) << r.out;
    // A link to a file that is not there yet is followed as the shell's
    // '>' follows it: the file is made, the link stays.
    ASSERT_EQ(symlink("made.txt", file("dangling").c_str()), 0);
    // The link's target is relative and is resolved from the folder of the link, so the file
    // appears in `dir`.
    r = extract(file("dangling"));
    EXPECT_EQ(r.code, 0) << r.out;
    struct stat lst;
    // lstat looks at the link itself; stat would follow it and report the new file.
    ASSERT_EQ(lstat(file("dangling").c_str(), &lst), 0);
    EXPECT_TRUE(S_ISLNK(lst.st_mode)) << "the link is replaced by a file";
    EXPECT_EQ(hostile::slurp(file("made.txt")), "abc");
    // A FIFO gets the bytes; it is not replaced by a file.
    ASSERT_EQ(mkfifo(file("fifo").c_str(), 0600), 0);
    std::string got;
    // Opening a FIFO blocks until the other end is opened too, so the reading has to happen while
    // the child runs. Read after run(), the child would wait for a reader until its alarm ended
    // it.
    r = hostile::run({zuktool, "extract", lib, "plain.txtab", "-o", file("fifo")}, dir,
                     [&](pid_t) { got = hostile::slurp(file("fifo")); });
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(got, "abc");
    struct stat st;
    ASSERT_EQ(lstat(file("fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // Device nodes of our own, never /dev: written in place, and a full
    // device is a failure with its reason, not a success.
    if (mknod(file("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
        // Making a device node takes privileges that an ordinary account lacks. The case is the
        // last in this test, so returning here leaves out nothing else.
        std::printf("skipped the device case: cannot make a device node here\n");
        return;
    }
    r = extract(file("full"));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("cannot write " + file("full") + ": No space left on device"),
              std::string::npos)
        << r.out;
    ASSERT_EQ(lstat(file("full").c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(toolstest, ASpriteFolderAppearsWholeOrNotAtAll)
{
    // Three sprites; the second one's name is taken by a folder, so its
    // write fails after the first was made.
    bytes spr = bytes(2, '\0') + " Sprite File ";
    // 768 bytes are room for 256 colours of three components, and i % 64 keeps each within 0..63,
    // the range of a VGA palette.
    for (int i = 0; i < 768; i++)
        spr += char(i % 64);
    spr += le16(3);
    // Each sprite has a pixel value of its own, 1, 2 or 3, in all four of its bytes.
    for (int i = 0; i < 3; i++)
        spr += le16(1) + le16(2) + le16(2) + bytes(4, char(i + 1));
    hostile::spit(file("s.spr"), spr);
    ASSERT_EQ(mkdir(file("out").c_str(), 0755), 0);
    // A folder cannot be replaced by a plain file, which makes the second write fail whatever
    // account runs the test.
    ASSERT_EQ(mkdir(file("out/sprite_002.png").c_str(), 0755), 0);
    hostile::result r = hostile::run({zuktool, "spr", "to-png", file("s.spr"), file("out")}, dir);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("sprite_002.png: Is a directory"), std::string::npos) << r.out;
    // sprite_001.png has been taken back, while the folder that was there beforehand stays. The
    // listing includes hidden names, so a leftover temporary file would show as well.
    EXPECT_EQ(names(file("out")), std::vector<std::string>{"sprite_002.png"});

    // Into a folder that is not there yet: made, filled, and complete.
    r = hostile::run({zuktool, "spr", "to-png", file("s.spr"), file("new/sprites")}, dir);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(names(file("new/sprites")),
              (std::vector<std::string>{"sprite_001.png", "sprite_002.png", "sprite_003.png"}));
}

} // namespace
