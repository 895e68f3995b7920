// The safe writer against what a hostile or unusual target can be: a link
// planted where a temporary name used to be, a device node, a FIFO, a full
// device, a name at the system's length limit, a folder of files that must
// not appear half-written.
#include "host/safefile.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "formats/pngfile.h"

using namespace zuk;

namespace {

class safefiletest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        char name[] = "/tmp/zuk-safefile-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    std::string file(const std::string& name) const { return dir + "/" + name; }
    static std::string slurp(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Every name in the folder, so that a left-over temporary file shows.
    std::vector<std::string> names(const std::string& folder = {}) const
    {
        std::vector<std::string> out;
        DIR* d = opendir((folder.empty() ? dir : folder).c_str());
        if (!d) return out;
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                out.push_back(e->d_name);
        closedir(d);
        std::sort(out.begin(), out.end());
        return out;
    }
    std::string dir;
};

TEST_F(safefiletest, ReplacesRegularFilesWholeAndKeepsTheirMode)
{
    std::string error;
    ASSERT_TRUE(writewholefile(file("a.bin"), "first", 5, error)) << error;
    ASSERT_EQ(chmod(file("a.bin").c_str(), 0640), 0);
    ASSERT_TRUE(writewholefile(file("a.bin"), "second", 6, error)) << error;
    EXPECT_EQ(slurp(file("a.bin")), "second");
    struct stat st;
    ASSERT_EQ(stat(file("a.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // An abandoned stream leaves the old file and no temporary file.
    {
        safefile out;
        ASSERT_TRUE(out.open(file("a.bin"), error)) << error;
        std::fputs("half", out.stream());
    }
    EXPECT_EQ(slurp(file("a.bin")), "second");
    EXPECT_EQ(names(), std::vector<std::string>{"a.bin"});
}

TEST_F(safefiletest, FollowsALinkToARegularFileAndKeepsTheLink)
{
    std::string error;
    ASSERT_TRUE(writewholefile(file("real.txt"), "old", 3, error)) << error;
    ASSERT_EQ(symlink("real.txt", file("link.txt").c_str()), 0);
    ASSERT_TRUE(writewholefile(file("link.txt"), "new", 3, error)) << error;
    struct stat st;
    ASSERT_EQ(lstat(file("link.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(slurp(file("real.txt")), "new");
}

TEST_F(safefiletest, APlantedLinkBesideTheTargetIsNotWrittenThrough)
{
    // The PNG and FLI writers once wrote PATH.tmp with fopen; a link
    // planted there led the picture into any file the user could write.
    std::string error;
    ASSERT_TRUE(writewholefile(file("victim"), "precious", 8, error)) << error;
    ASSERT_EQ(symlink(file("victim").c_str(), file("shot.png.tmp").c_str()), 0);
    uint8_t pixels[4] = {1, 2, 3, 4};
    uint8_t palette[768] = {};
    ASSERT_TRUE(writepngindexed(file("shot.png"), 2, 2, pixels, palette, error)) << error;
    EXPECT_EQ(slurp(file("victim")), "precious");
    pngimage image;
    ASSERT_TRUE(readpngindexed(file("shot.png"), image, error)) << error;
    EXPECT_EQ(image.pixels, std::vector<uint8_t>(pixels, pixels + 4));
}

TEST_F(safefiletest, NamesUpToTheSystemLimitWork)
{
    std::string error;
    for (std::size_t length : {std::size_t(NAME_MAX - 8), std::size_t(NAME_MAX)}) {
        std::string name(length, 'n');
        ASSERT_TRUE(writewholefile(file(name), "x", 1, error)) << length << ": " << error;
        EXPECT_EQ(slurp(file(name)), "x");
    }
    // One past the limit fails with the system's reason and leaves nothing.
    std::string toolong(NAME_MAX + 1, 'n');
    EXPECT_FALSE(writewholefile(file(toolong), "x", 1, error));
    EXPECT_NE(error.find("File name too long"), std::string::npos) << error;
    EXPECT_EQ(names().size(), 2u);
}

TEST_F(safefiletest, AFifoIsWrittenInPlace)
{
    ASSERT_EQ(mkfifo(file("pipe").c_str(), 0600), 0);
    std::string got;
    std::thread reader([&] { got = slurp(file("pipe")); });
    std::string error;
    safefile out;
    ASSERT_TRUE(out.open(file("pipe"), error)) << error;
    EXPECT_FALSE(out.seekable());
    std::fputs("through the pipe", out.stream());
    EXPECT_TRUE(out.commit(error)) << error;
    reader.join();
    EXPECT_EQ(got, "through the pipe");
    struct stat st;
    ASSERT_EQ(lstat(file("pipe").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(safefiletest, DeviceNodesAreWrittenInPlaceAndTheirErrorsReported)
{
    // Scratch copies of the null and full devices (as root; never /dev).
    if (mknod(file("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0 ||
        mknod(file("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        GTEST_SKIP() << "cannot make device nodes here (not root, or nodev)";
    std::string error;
    EXPECT_TRUE(writewholefile(file("null"), "gone", 4, error)) << error;
    EXPECT_FALSE(writewholefile(file("full"), "more", 4, error));
    EXPECT_EQ(error, "cannot write " + file("full") + ": No space left on device");
    for (const char* name : {"null", "full"}) {
        struct stat st;
        ASSERT_EQ(lstat(file(name).c_str(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode)) << name << " was replaced";
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"full", "null"}));
}

TEST_F(safefiletest, RefusalsNameTheTargetAndTheReasonOnce)
{
    std::string error;
    EXPECT_FALSE(writewholefile(dir, "x", 1, error));
    EXPECT_EQ(error, "cannot write " + dir + ": Is a directory");
    EXPECT_FALSE(writewholefile(file("no/such/folder"), "x", 1, error));
    EXPECT_EQ(error, "cannot write " + file("no/such/folder") + ": No such file or directory");
    uint8_t palette[768] = {};
    EXPECT_FALSE(writepngindexed(file("none/x.png"), 1, 1, palette, palette, error));
    EXPECT_EQ(error, "cannot write " + file("none/x.png") + ": No such file or directory");
}

TEST_F(safefiletest, AGrowingLogIsReadableOncePublished)
{
    std::string error;
    safefile log;
    ASSERT_TRUE(log.open(file("trace"), error)) << error;
    std::fputs("line 1\n", log.stream());
    EXPECT_FALSE(std::ifstream(file("trace")).good());
    ASSERT_TRUE(log.publish(error)) << error;
    EXPECT_EQ(slurp(file("trace")), "line 1\n");
    std::fputs("line 2\n", log.stream());
    log.discard(); // a published log is in place: it keeps what it got
    EXPECT_EQ(slurp(file("trace")), "line 1\nline 2\n");
    EXPECT_EQ(names(), std::vector<std::string>{"trace"});
}

TEST_F(safefiletest, ASetOfFilesAppearsWholeOrNotAtAll)
{
    std::string error;
    std::string folder = file("out/sprites");
    {
        safefileset set;
        ASSERT_TRUE(set.makefolder(folder, error)) << error;
        ASSERT_TRUE(set.add(folder + "/1.png", "a", 1, error)) << error;
        ASSERT_TRUE(set.add(folder + "/2.png", "b", 1, error)) << error;
        // Failing half way (the disk filled, a bad sprite): nothing stays,
        // not even the folders made for it.
    }
    EXPECT_EQ(names(), std::vector<std::string>{});

    safefileset set;
    ASSERT_TRUE(set.makefolder(folder, error)) << error;
    ASSERT_TRUE(set.add(folder + "/1.png", "a", 1, error)) << error;
    ASSERT_TRUE(set.add(folder + "/2.png", "b", 1, error)) << error;
    ASSERT_TRUE(set.commit(error)) << error;
    EXPECT_EQ(names(folder), (std::vector<std::string>{"1.png", "2.png"}));
}

} // namespace

namespace {

// libpng ends a damaged file with a long jump; the reader must come back
// with a reason and nothing leaked (the sanitizer build checks the leaks).
TEST(pngreader, DamagedFilesAreRefusedWithAReason)
{
    uint8_t pixels[16 * 16];
    for (int i = 0; i < 256; i++)
        pixels[i] = uint8_t(i * 7);
    uint8_t palette[768] = {};
    std::vector<uint8_t> good;
    std::string error;
    ASSERT_TRUE(encodepngindexed(16, 16, pixels, palette, good, error)) << error;
    pngimage image;
    ASSERT_TRUE(readpngmemory(good.data(), good.size(), image, error)) << error;
    EXPECT_EQ(image.pixels, std::vector<uint8_t>(pixels, pixels + 256));

    std::vector<uint8_t> cut(good.begin(), good.begin() + long(good.size() / 2));
    std::vector<uint8_t> flipped = good;
    flipped[flipped.size() - 20] ^= 0xFF; // inside the image data or its check
    std::vector<uint8_t> header(good.begin(), good.begin() + 8);
    for (const auto* bad : {&cut, &flipped, &header}) {
        image.width = 99;
        EXPECT_FALSE(readpngmemory(bad->data(), bad->size(), image, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(image.width, 0) << "a refused picture holds nothing";
    }
    EXPECT_FALSE(readpngmemory(good.data(), 4, image, error));
    EXPECT_EQ(error, "not a PNG file");
}

} // namespace
