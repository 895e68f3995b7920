// The modder's guide: every block of commands marked `sh` in
// docs/modding.md runs, in order and as written, in a scratch folder.
#include "modkit.h"

namespace {

using modkitguide = modkittest;

TEST_F(modkitguide, TheRecipesRunAsWritten)
{
    for (const char* program : {"tiled", "timidity", "sox", "python3"})
        if (!have(program))
            GTEST_SKIP() << program << " is not installed (scripts/install-deps test)";
    std::string guide = readtext(std::string(ZUK_SOURCE_DIR) + "/docs/modding.md");
    std::string script = "set -eu\nZ='" + std::string(ZUK_SOURCE_DIR) + "'\nB='" + bin + "'\n";
    int blocks = 0;
    for (std::size_t at = guide.find("\n```sh\n"); at != std::string::npos;
         at = guide.find("\n```sh\n", at + 1)) {
        std::size_t from = at + 7, to = guide.find("\n```", from);
        ASSERT_NE(to, std::string::npos) << "a block without its end";
        blocks++;
        script +=
            "echo '--- block " + std::to_string(blocks) + "'\n" + guide.substr(from, to - from + 1);
    }
    ASSERT_GT(blocks, 15);
    std::ofstream(file("guide.sh")) << script;
    std::string output;
    EXPECT_EQ(sh("bash guide.sh", &output), 0) << output;
    // What the recipes leave: the modded files, the library, the pictures.
    for (const char* made : {"data/star.zuk", "mod/krizel.map", "mod/wicked.cmf", "mod/shoot1.voc",
                             "level-after.png", "check.png", "krizel.tmx", "scene.tsx"})
        EXPECT_TRUE(std::filesystem::exists(file(made))) << made << "\n" << output;
}

} // namespace
