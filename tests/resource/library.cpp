// The resource library: the generator, lookups, the password, lib2buf,
// and every fatal end with its text and exit code.
#include <cstring>

#include "helpers.h"
#include "platform/machine.h"
#include "zuksettings.h"

using namespace zuk;

namespace {

class resourcelibrary : public resourcetest {
  protected:
    // Three small members and a library holding them.
    std::string make(const std::string& password = "secretpassword", const std::string& extra = "")
    {
        writebytes(file("scene.spr"), {1, 2, 3});
        writebytes(file("krizel.map"), {3, 2, 1, 2, 3, 4, 5, 6});
        writebytes(file("expl1.voc"), bytes(100, 0x80));
        return pack({"scene.spr", "krizel.map", "expl1.voc"}, password, extra);
    }
    void name(const std::string& lib, const char* password)
    {
        setlibrary(lib.c_str());
        setpassword(password);
    }
};

TEST(resourcerandom, FollowsTheSignedGenerator)
{
    if (ZUK_LIBRANDOM_MULTIPLIER != 9821 || ZUK_LIBRANDOM_INCREMENT != 13849 ||
        ZUK_LIBRANDOM_MODULUS != 32749 || ZUK_LIBRANDOM_SCALE != 256.0f)
        GTEST_SKIP() << "values worked out for the default generator settings";
    // The second and third seeds wrap the product negative: the remainder
    // and so the outputs take the dividend's sign.
    struct {
        int32_t seed;
        int out[4];
        int32_t state;
    } cases[] = {{1, {185, 191, 192, 9}, 1212},
                 {0x7fffffff, {-230, -38, -235, -198}, -25345},
                 {-5, {-19, -100, -209, -164}, -21088}};
    for (const auto& c : cases) {
        librandomstate = c.seed;
        for (int k = 0; k < 4; k++)
            EXPECT_EQ(librandom(), c.out[k]) << "seed " << c.seed << " output " << k + 1;
        EXPECT_EQ(librandomstate, c.state);
    }
}

TEST_F(resourcelibrary, FindsNamesInAnyCaseAgainAndAgain)
{
    std::string lib = make();
    name(lib, "SecretPassword");
    for (const char* n : {"scene.spr", "Scene.Spr", "SCENE.SPR", "scene.spr"}) {
        uint8_t* b = lib2buf(n);
        ASSERT_NE(b, nullptr) << n;
        EXPECT_EQ(resourcesize, 3u);
        EXPECT_EQ(0, std::memcmp(b, "\1\2\3", 3));
        farfree(b);
    }
    // openresource leaves the stream at the entry's data.
    FILE* fp = openresource("krizel.MAP");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(resourcesize, 8u);
    EXPECT_EQ(std::getc(fp), 3);
    EXPECT_EQ(std::getc(fp), 2);
    std::fclose(fp);
    uint8_t* voc = lib2buf("EXPL1.VOC");
    ASSERT_NE(voc, nullptr);
    EXPECT_EQ(voc[99], 0x80);
    farfree(voc);
}

TEST_F(resourcelibrary, PasswordTest)
{
    std::string lib = make();
    struct {
        const char* password;
        bool opens;
    } cases[] = {
        {"secretpassword", true},
        {"SECRETPASSWORD", true},
        {"sEcReTpAsSwOrD", true},
        {"secret", false},
        {"secretpassword1", false},
        {"              ", false},
        {"", false},
        {"secretpasswordsecret", false},
    };
    for (const auto& c : cases) {
        name(lib, c.password);
        processend end = runtoend([] {
            uint8_t* b = lib2buf("scene.spr");
            std::printf("opened %d", b != nullptr);
            pcexit(0);
        });
        if (c.opens) {
            EXPECT_EQ(end.exitcode, 0) << c.password;
            EXPECT_EQ(end.output, "opened 1") << c.password;
        } else {
            EXPECT_EQ(end.exitcode, 1) << c.password;
            EXPECT_EQ(end.output, "Incorrect password") << c.password;
        }
    }
}

TEST_F(resourcelibrary, FifteenCharacterPasswordAndAScrambledZeroByte)
{
    // With seed 1 the first output is 185, so a password starting with
    // 'G' (71) is stored with a zero byte first.
    writebytes(file("a.bin"), {9});
    std::string lib = pack({"a.bin"}, "GAMEPASSWORDXYZ", "--seed 1");
    EXPECT_EQ(readbytes(lib)[6], 0);
    name(lib, "gamepasswordxyz");
    uint8_t* b = lib2buf("a.bin");
    ASSERT_NE(b, nullptr);
    farfree(b);
    name(lib, "gamepasswordxy");
    EXPECT_EQ(runtoend([] { lib2buf("a.bin"); }).output, "Incorrect password");
}

TEST_F(resourcelibrary, FatalEnds)
{
    std::string lib = make();
    writebytes(file("header.zuk"), bytes(libheadersize, 7));
    const std::string missing = file("nowhere.zuk");
    struct {
        std::string library;
        const char* password;
        const char* request;
        std::string output;
    } cases[] = {
        // The name is looked up before the password is tested.
        {lib, "wrong", "little.fnt", "File not found in library: LITTLE.FNT"},
        {lib, "wrong", "scene.spr", "Incorrect password"},
        // Before any entry is read the name is shown as the caller gave it.
        {file("header.zuk"), "secretpassword", "little.fnt",
         "File not found in library: little.fnt"},
        {missing, "secretpassword", "scene.spr", "\nCannot find library file: " + missing + "\n"},
    };
    for (const auto& c : cases) {
        name(c.library, c.password);
        const char* request = c.request;
        for (bool buffer : {false, true}) {
            processend end = runtoend([&] {
                if (buffer)
                    lib2buf(request);
                else
                    openresource(request);
            });
            EXPECT_EQ(end.exitcode, 1) << c.request;
            EXPECT_EQ(end.output, c.output) << c.request;
        }
    }
}

TEST_F(resourcelibrary, EntriesWithBadNameLengthsArePassedOver)
{
    std::string lib = make();
    bytes data = readbytes(lib);
    for (int length : {0, 13, -1, 127}) {
        data[libheadersize] = uint8_t(length); // the first entry, SCENE.SPR
        writebytes(lib, data);
        name(lib, "secretpassword");
        EXPECT_EQ(runtoend([] { lib2buf("scene.spr"); }).output,
                  "File not found in library: SCENE.SPR")
            << length;
        uint8_t* b = lib2buf("krizel.map");
        ASSERT_NE(b, nullptr) << length;
        EXPECT_EQ(b[0], 3);
        farfree(b);
    }
}

TEST_F(resourcelibrary, Lib2bufSizes)
{
    writebytes(file("empty.voc"), {});
    writebytes(file("limit.voc"), bytes(65532, 1));
    writebytes(file("over.voc"), bytes(65533, 2));
    writebytes(file("huge.voc"), bytes(70000, 3));
    std::string lib = pack({"empty.voc", "limit.voc", "over.voc", "huge.voc"}, "pw");
    name(lib, "pw");
    uint8_t* b = lib2buf("limit.voc");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b[65531], 1);
    farfree(b);
    EXPECT_EQ(lib2buf("over.voc"), nullptr);
    EXPECT_EQ(lib2buf("huge.voc"), nullptr);

    // The short read is reported with the graphics mode still on.
    processend end = runtoend([] {
        vgamode();
        pcatexit([] { std::printf("[mode %d]", videomode()); });
        lib2buf("empty.voc");
    });
    EXPECT_EQ(end.exitcode, 1);
    EXPECT_EQ(end.output, "Read Failed (lib2buf).\n[mode 19]");

    // The memory test comes first, whatever the size.
    end = runtoend([] {
        setfarbudget(0xffffffffu);
        setfarbudget(0xffffffffu - farcoreleft() + 1000); // 1000 bytes more than in use
        lib2buf("huge.voc");
    });
    EXPECT_EQ(end.exitcode, 1);
    EXPECT_EQ(end.output, "Out of memory while allocating in lib2buf!\nMemory required: 70000\n"
                          "Memory left: 1000\n");

    // A library cut inside an entry's data.
    bytes data = readbytes(lib);
    bytes cut(data.begin(), data.begin() + libheadersize + 2 * libentrysize + 65000);
    writebytes(lib, cut);
    end = runtoend([] { lib2buf("limit.voc"); });
    EXPECT_EQ(end.exitcode, 1);
    EXPECT_EQ(end.output, "Read Failed (lib2buf).\n");
}

TEST_F(resourcelibrary, WithoutALibrary)
{
    // lib2buf never tries the disk; openresource reads disk files.
    writebytes(file("scene.spr"), {5, 6, 7, 8});
    EXPECT_EQ(lib2buf(file("scene.spr").c_str()), nullptr);
    FILE* fp = openresource(file("scene.spr").c_str());
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(resourcesize, 4u);
    EXPECT_EQ(std::getc(fp), 5);
    std::fclose(fp);
    EXPECT_EQ(openresource(file("absent.spr").c_str()), nullptr);
}

TEST_F(resourcelibrary, NamingAnotherLibrary)
{
    std::string first = make("one");
    std::string second = file("second.zuk");
    std::filesystem::rename(first, second);
    writebytes(file("other.bin"), {42});
    first = pack({"other.bin"}, "two");
    name(second, "one");
    uint8_t* b = lib2buf("scene.spr");
    ASSERT_NE(b, nullptr);
    farfree(b);
    name(first, "two");
    b = lib2buf("other.bin");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b[0], 42);
    farfree(b);
    EXPECT_STREQ(libraryfile(), first.c_str());
    // Naming the library it already has keeps it.
    setlibrary(libraryfile());
    EXPECT_STREQ(libraryfile(), first.c_str());

    // The name's copy lives on the far heap and goes back when the
    // library is named again.
    setlibrary(nullptr);
    uint32_t before = farcoreleft();
    setlibrary("a-rather-long-library-name.zuk");
    EXPECT_LT(farcoreleft(), before);
    setlibrary(nullptr);
    EXPECT_EQ(farcoreleft(), before);

    processend end = runtoend([] {
        setfarbudget(0);
        setlibrary("star.zuk");
    });
    EXPECT_EQ(end.exitcode, 1);
    EXPECT_EQ(end.output, "Out of memory while allocating for the library name!\nMemory required: "
                          "9\nMemory left: 0\n");
}

} // namespace
