// Guards: data folders that do not follow the program folder, unusable ones kept, existing ones replaced.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "model/Settings.h"
#include "model/Text.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// A temporary program folder; each test starts from empty data directories.
class SettingsPaths : public ::testing::Test {
protected:
    // The program folder's name holds a space and a '%', so each expectation below holds only if
    // those characters pass through the settings unchanged; the trailing '/' matches how the tests
    // compare ProgramDir.
    void SetUp() override
    {
        program = folder.path() / "prog dir 100%";
        fs::create_directories(program);
        s.InitPathsFrom(FromUtf8(program.string() + "/"));
    }

    // The program folder as the settings keep it, ending in '/', the base every other expected
    // path is built on.
    std::u16string Dir() const { return s.Path(Slot::ProgramDir); }
    std::u16string U(const fs::path& p, const char* tail = "") const { return FromUtf8(p.string() + tail); }

    testsupport::TempFolder folder{"orlat_settings_"};
    // Bound to folder's path, so folder must stay declared above it: members start in declaration
    // order.
    const fs::path& root = folder.path();
    fs::path program;
    // Each test gets a new fixture, so these paths start unset and the data directories empty.
    CSettings s;
};

}  // namespace

TEST_F(SettingsPaths, PathsFollowTheProgramFolder)
{
    EXPECT_EQ(Dir(), U(program, "/"));
    EXPECT_EQ(s.Path(Slot::LastTaskPath), U(program, "/last2107.orlattask"));
    EXPECT_EQ(s.Path(Slot::FontHzPath), U(program, "/fon_hz.bin"));
    EXPECT_EQ(s.Path(Slot::FontEnPath), U(program, "/fon_en.bin"));
    // Given the folder without its '/', InitPathsFrom still ends up with the same ProgramDir.
    CSettings noSlash;
    noSlash.InitPathsFrom(U(program));
    EXPECT_EQ(noSlash.Path(Slot::ProgramDir), Dir());

    // The real start-up: the executable's folder, or the user's data folder.
    CSettings real;
    // It depends on where the test binary runs, so only the shape is checked: a trailing '/', an
    // existing folder, and file names appended to it.
    real.InitPaths();
    const std::string dir = ToUtf8(real.Path(Slot::ProgramDir));
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_EQ(real.Path(Slot::LastTaskPath), real.Path(Slot::ProgramDir) + u"last2107.orlattask");
}

TEST_F(SettingsPaths, EmptyDirectoriesGetDefaultsCreated)
{
    // Both data directories start empty, so both get their default subfolders, which are also
    // created on disk.
    s.EnsureDataDirs();
    EXPECT_EQ(s.DataDirMm, Dir() + u"PlotDirMm/");
    EXPECT_EQ(s.DataDirMil, Dir() + u"PlotDirMil/");
    EXPECT_TRUE(fs::is_directory(program / "PlotDirMm"));
    EXPECT_TRUE(fs::is_directory(program / "PlotDirMil"));
}

TEST_F(SettingsPaths, UnusableDirectoriesAreReset)
{
    fs::create_directories(root / "real");
    fs::create_symlink(program, root / "link");
    std::ofstream(root / "afile") << "x";
    const std::string p = program.string();
    struct Case { const char* name; std::string dir; };
    const Case cases[] = {
        {"program folder", p + "/"},
        {"program folder without slash", p},
        {"double slash", p + "//"},
        {"dot segment", p + "/./"},
        {"parent segment", p + "/../" + program.filename().string() + "/"},
        {"symbolic link", (root / "link").string() + "/"},
        {"missing folder", (root / "missing").string() + "/"},
        {"two characters", "/a"},
        {"a plain file", (root / "afile").string()},
    };
    // s is reused, so each case sets both directories again; DataDirMil always gets a usable
    // folder so the check shows a reset touches only the slot that is unusable.
    for (const Case& c : cases) {
        s.DataDirMm = FromUtf8(c.dir);
        s.DataDirMil = FromUtf8((root / "real").string() + "/");
        s.EnsureDataDirs();
        EXPECT_EQ(s.DataDirMm, Dir() + u"PlotDirMm/") << c.name;
        EXPECT_EQ(s.DataDirMil, FromUtf8((root / "real").string() + "/")) << c.name;
    }
    // The missing folder was reset to the default, not created.
    EXPECT_FALSE(fs::exists(root / "missing"));
}

TEST_F(SettingsPaths, ExistingDirectoriesAreKept)
{
    fs::create_directories(root / "plots mm");
    fs::create_directories(program / "sub");
    // Kept exactly as written; no '/' is added.
    s.DataDirMm = U(root / "plots mm");          // without the trailing '/'
    s.DataDirMil = U(program / "sub", "/");      // inside the program folder is allowed
    s.EnsureDataDirs();
    EXPECT_EQ(s.DataDirMm, U(root / "plots mm"));
    EXPECT_EQ(s.DataDirMil, U(program / "sub", "/"));
    // With both directories usable, no default folder is made.
    EXPECT_FALSE(fs::exists(program / "PlotDirMm"));
}

TEST(SettingsFallback, UserDataFolder)
{
    // The process environment is changed below, so both values are saved; EXPECT (not ASSERT) lets
    // the restore at the end always run.
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const std::string savedXdg = oldXdg ? oldXdg : "";
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";

    ::setenv("HOME", "/home/op", 1);
    ::setenv("XDG_DATA_HOME", "/data/x/", 1);
    EXPECT_EQ(CSettings::UserDataProgramDir(), u"/data/x/OrlatCenter/");
    ::setenv("XDG_DATA_HOME", "relative/dir", 1);
    EXPECT_EQ(CSettings::UserDataProgramDir(), u"/home/op/.local/share/OrlatCenter/");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(CSettings::UserDataProgramDir(), u"/home/op/.local/share/OrlatCenter/");

    if (oldXdg) ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    if (oldHome) ::setenv("HOME", savedHome.c_str(), 1); else ::unsetenv("HOME");
}

// A relative data directory is the program folder's, wherever the program
// was started from, and the settings keep it as written.
TEST_F(SettingsPaths, RelativeDirectoriesAreTheProgramFolders)
{
    fs::create_directories(program / "plots");
    const fs::path elsewhere = root / "elsewhere";
    fs::create_directories(elsewhere / "plots");
    const fs::path was = fs::current_path();
    // The working folder also holds a "plots", so a read relative to it would succeed too;
    // WatchedDir shows which base is used.
    fs::current_path(elsewhere);
    s.DataDirMm = u"plots";
    s.DataDirMil = u"/";
    s.EnsureDataDirs();
    // The working folder is restored before the checks so a failure does not leave it changed.
    fs::current_path(was);
    EXPECT_EQ(s.DataDirMm, u"plots") << "the settings file keeps what was written";
    EXPECT_EQ(s.WatchedDir(0), Dir() + u"plots");
    EXPECT_EQ(s.WatchedDir(1), s.DataDirMil) << "an absolute one is as written";

    // A relative name with no folder under the program folder is reset like an absolute one.
    s.DataDirMm = u"missing";
    s.EnsureDataDirs();
    EXPECT_EQ(s.DataDirMm, Dir() + u"PlotDirMm/") << "a relative folder that is not there is reset";
}
