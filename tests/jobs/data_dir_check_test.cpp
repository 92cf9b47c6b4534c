// Guards: the program folder, the root or the other data folder taken as a data folder, a folder inside or around the other refused (a scan never enters a sub-folder), or a full one taken without asking.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "jobs/DataDirCheck.h"

namespace fs = std::filesystem;

namespace {

// Builds a fresh tree under the temp folder for each test: prog (the program folder, with a
// sub-folder), empty (holding only a sub-folder), full (holding one file), and link, a symlink to
// prog.
class DataDirs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the name keeps two runs at once from sharing, or removing, each
        // other's tree.
        root_ = fs::temp_directory_path() / ("datadir_" + std::to_string(::getpid()));
        fs::create_directories(root_ / "prog" / "sub");
        fs::create_directories(root_ / "empty" / "inner");
        fs::create_directories(root_ / "full");
        std::ofstream(root_ / "full" / "a.plt") << "IN;";
        fs::create_directory_symlink(root_ / "prog", root_ / "link");
        // prog_ ends in a slash; the first test also tries it with that slash cut off.
        prog_ = (root_ / "prog").string() + "/";
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_;
    std::string prog_;
};

TEST_F(DataDirs, ProgramFolderInAnySpellingAndTheRootAreRefused)
{
    // Every spelling here names prog or the root (no trailing slash, a "." or ".." segment, the
    // symlink, "/" and "/./"), plus the empty string, and each must be Refused.
    for (const std::string& p : {prog_, prog_.substr(0, prog_.size() - 1), (root_ / "prog" / "." / "").string(),
                                (root_ / "prog" / "sub" / "..").string(), (root_ / "link").string(),
                                std::string("/"), std::string("/./"), std::string("")}) {
        // Names the spelling that failed, which the loop alone would not show.
        SCOPED_TRACE(p);
        EXPECT_EQ(CheckDataDir(p, prog_).verdict, DataDirVerdict::Refused);
    }
}

TEST_F(DataDirs, EmptyTakenFullAskedTrailingSlashAdded)
{
    const DataDirChoice e = CheckDataDir((root_ / "empty").string(), prog_);
    EXPECT_EQ(e.verdict, DataDirVerdict::Take);  // a sub-folder does not count
    // The returned path gains a trailing slash, so ".../empty" comes back as ".../empty/".
    EXPECT_EQ(e.path, (root_ / "empty").string() + "/");
    const DataDirChoice f = CheckDataDir((root_ / "full").string() + "/", prog_);
    EXPECT_EQ(f.verdict, DataDirVerdict::AskFirst);
    EXPECT_EQ(f.path, (root_ / "full").string() + "/");
    // A folder inside the program folder is taken, so only the program folder itself is refused.
    EXPECT_EQ(CheckDataDir((root_ / "prog" / "sub").string(), prog_).verdict, DataDirVerdict::Take);
    // A folder that does not exist counts as empty.
    EXPECT_TRUE(IsFolderEmpty((root_ / "nowhere").string()));
    EXPECT_FALSE(IsFolderEmpty((root_ / "full").string()));
}
TEST_F(DataDirs, TheOtherDataFolderIsRefusedAndOneInsideEitherTaken)
{
    fs::create_directories(root_ / "mm" / "inner");
    fs::create_directories(root_ / "mmx");
    fs::create_directory_symlink(root_ / "mm", root_ / "mmlink");
    const std::string mm = (root_ / "mm").string() + "/";
    const struct {
        std::string chosen;
        bool refused;
    } cases[] = {
        {mm, true},
        {(root_ / "mm").string(), true},
        {(root_ / "mm" / "inner" / "..").string(), true},
        {(root_ / "mmlink").string(), true},
        {(root_ / "mm" / "inner").string(), false},  // inside the other: never entered by its scan
        {root_.string(), false},                      // the other inside it
        {(root_ / "mmx").string(), false},           // a name that only starts alike
        {(root_ / "empty").string(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        const DataDirChoice d = CheckDataDir(c.chosen, prog_, mm);
        EXPECT_EQ(d.verdict == DataDirVerdict::Refused, c.refused);
        EXPECT_EQ(d.refusal, c.refused ? DataDirRefusal::OtherDataDir : DataDirRefusal::None);
    }
    // Given the program folder while another data folder is also passed, the reason reported is
    // ProgramFolder.
    EXPECT_EQ(CheckDataDir(prog_, prog_, mm).refusal, DataDirRefusal::ProgramFolder);
    // With an empty other data folder, that check is off and mm itself is taken.
    EXPECT_EQ(CheckDataDir(mm, prog_, "").verdict, DataDirVerdict::Take);

    EXPECT_TRUE(SameFolder(mm, (root_ / "mmlink").string()));
    // Paths that do not exist still match: ".../nowhere/b/../a/" resolves to ".../nowhere/a".
    EXPECT_TRUE(SameFolder((root_ / "nowhere" / "a").string(), (root_ / "nowhere" / "b" / ".." / "a/").string()));
    EXPECT_FALSE(SameFolder(mm, (root_ / "mm" / "inner").string()));
    EXPECT_FALSE(SameFolder(mm, ""));
}
}  // namespace
