// Guards the start against Qt's "XDG_RUNTIME_DIR not set" warnings and against a lock and socket in a folder another account can write in.
#include <gtest/gtest.h>

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "app/shell/RuntimeFolder.h"
#include "tests/app/support/ProgramProcess.h"

namespace fs = std::filesystem;

namespace {

mode_t Mode(const fs::path& p)
{
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

TEST(PrivateRuntimeFolder, MadePrivateOrRefusedWhenNotTheUsersOwn)
{
    QTemporaryDir tmp;
    const fs::path base = tmp.path().toStdString();
    const struct {
        const char* name;
        std::function<void(const fs::path& cache, const fs::path& dir)> before;
        bool usable;
    } cases[] = {
        {"missing", [](const fs::path&, const fs::path&) {}, true},
        {"open to all", [](const fs::path&, const fs::path& d) { fs::create_directories(d); ::chmod(d.c_str(), 0777); }, true},
        {"a link to elsewhere", [&](const fs::path&, const fs::path& d) {
             fs::create_directories(d.parent_path());
             fs::create_directory(base / "elsewhere");
             fs::create_directory_symlink(base / "elsewhere", d);
         }, false},
        {"a file", [](const fs::path&, const fs::path& d) { fs::create_directories(d.parent_path()); std::ofstream(d) << "x"; }, false},
        // A cache folder others can write in (a shared sticky one): they could
        // have made the folder first, or move it away.
        {"in a shared folder", [](const fs::path& c, const fs::path&) { fs::create_directories(c); ::chmod(c.c_str(), 01777); }, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path cache = base / ("cache" + std::to_string(n++));
        const fs::path dir = cache / "OrlatCenter" / "run-h";
        c.before(cache, dir);
        const QString got = PrivateRuntimeFolder(QString::fromStdString(cache.string()), QStringLiteral("h"));
        if (c.usable) {
            EXPECT_EQ(got.toStdString(), dir.string());
            EXPECT_EQ(Mode(dir), 0700u);
            EXPECT_TRUE(IsPrivateFolder(got));
        } else {
            EXPECT_TRUE(got.isEmpty()) << got.toStdString();
        }
    }
    EXPECT_TRUE(PrivateRuntimeFolder(QStringLiteral("relative/cache"), QStringLiteral("h")).isEmpty());
    EXPECT_FALSE(IsPrivateFolder(QStringLiteral("/tmp")));
}

const fs::path kProgram = testsupport::BuiltProgram();

// The real program where no session set XDG_RUNTIME_DIR (su, a bare X
// server) and the temporary folder is shared: its standard error holds no
// warning, its lock and socket sit in a private folder under the user's
// cache folder and nothing of them in the shared one. Run as root, another
// account first fills the shared folder with what it can; the program
// starts all the same and still takes files from a second start.
TEST(RuntimeFolderProcess, WithoutXdgRuntimeDirTheLockStaysOutOfTheSharedTemporaryFolder)
{
    if (!fs::exists(kProgram)) GTEST_SKIP() << "the program is not built";
    QTemporaryDir root;
    const fs::path top = root.path().toStdString();
    const fs::path tmp = top / "tmp", home = top / "home", prog = top / "prog", in = top / "in";
    for (const fs::path& d : {tmp, home, prog, in}) fs::create_directories(d);
    ::chmod(top.c_str(), 0755);
    ::chmod(tmp.c_str(), 01777);
    std::ofstream(prog / "OrlatV2.ini") << "[Para]\nLanguage=1\nAutoStart=0\n";

    const passwd* pw = ::getpwuid(::geteuid());
    const std::string user = pw ? pw->pw_name : std::to_string(::geteuid());
    bool otherAccount = false;
    if (::geteuid() == 0) {
        // Another account on the machine: it makes first what the program once used there.
        const passwd* nobody = ::getpwnam("nobody");
        if (nobody != nullptr) {
            const pid_t child = ::fork();
            if (child == 0) {
                if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(2);
                const std::string t = tmp.string();
                if (::mkdir((t + "/runtime-" + user).c_str(), 0777) != 0) ::_exit(3);
                std::ofstream(t + "/runtime-" + user + "/planted") << "x";
                ::_exit(0);
            }
            int status = 0;
            ::waitpid(child, &status, 0);
            otherAccount = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
    }

    auto launch = [&](std::vector<std::string> args, const fs::path& err) {
        testsupport::Launch l;
        l.args = std::move(args);
        l.unset = {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME"};
        l.set = {"TMPDIR=" + tmp.string(), "HOME=" + home.string(), "QT_QPA_PLATFORM=offscreen"};
        l.err = err;
        return l;
    };
    testsupport::ChildProcess program;
    ASSERT_TRUE(program.Start(kProgram, launch({"--program-dir", prog.string()}, top / "stderr.txt"))) << program.Error();
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    const fs::path rt = home / ".cache" / "OrlatCenter" / ("run-" + std::string(host));
    EXPECT_TRUE(program.WaitLocked(rt)) << "no lock in " << rt;
    EXPECT_EQ(Mode(rt), 0700u);

    // A second start in the same session hands its marker over.
    const fs::path marker = in / "a.plt";
    std::ofstream(marker) << "IN;SP1;PU0,0;PD4000,0,4000,4000,0,4000,0,0;PU;";
    testsupport::ChildProcess second;
    ASSERT_TRUE(second.Start(kProgram, launch({"--program-dir", prog.string(), marker.string()}, top / "second.txt")));
    EXPECT_EQ(second.Wait(60000), 0) << testsupport::ReadFile(top / "second.txt");

    const int status = program.Signal(SIGTERM);
    ASSERT_NE(status, -1) << "it did not end";
    EXPECT_EQ(status, 0);
    const std::string text = testsupport::ReadFile(top / "stderr.txt");
    EXPECT_EQ(text.find("XDG_RUNTIME_DIR"), std::string::npos) << text;
    // Nothing of the program's in the shared folder: no lock, no socket, no folder.
    for (const auto& e : fs::recursive_directory_iterator(tmp)) {
        struct stat st {};
        ASSERT_EQ(::lstat(e.path().c_str(), &st), 0);
        EXPECT_TRUE(otherAccount && st.st_uid != ::geteuid()) << e.path();
    }
    if (::geteuid() == 0 && !otherAccount) GTEST_SKIP() << "no account \"nobody\" to fill the shared folder first";
    if (::geteuid() != 0) GTEST_SKIP() << "another account's files need root to make: checked without them";
}

}  // namespace
