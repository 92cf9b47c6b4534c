// Guards the files of a second start (a file manager's "Open" while the program runs): said "taken" before they were on disk, dropped without naming them, a GBK name lost, a relative or trailing request taken, a listener worn down by idle connections, a stale lock that blocks a start, Qt's abort without a display.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "model/Page.h"
#include "model/TaskFile.h"
#include "model/Text.h"
#include "tests/app/support/ProgramProcess.h"

namespace fs = std::filesystem;
using testsupport::ChildProcess;

namespace {

const fs::path kProgram = testsupport::BuiltProgram();

// One running program on a program folder of its own, offscreen, and the
// later starts that hand it files.
class HandOver : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(kProgram)) GTEST_SKIP() << "the program is not built";
        root = fs::path(ORLAT_BINARY_DIR) / ("handover_process_" + std::to_string(::getpid()));
        fs::remove_all(root);
        testsupport::MakeRuntimeFolder(root / "rt");
        prog = root / "prog";
        in = root / "in";
        fs::create_directories(prog);
        fs::create_directories(in);
        // English boxes; jobs stay Manual (no machine here).
        std::ofstream(prog / "OrlatV2.ini") << "[Para]\nLanguage=1\nAutoStart=0\n";
        first = Start({"--program-dir", prog.string()}, "first");
        ASSERT_TRUE(first.WaitLocked(root / "rt")) << Log("first");
    }
    void TearDown() override
    {
        if (HasFailure()) std::fprintf(stderr, "first's log:\n%s\n", Log("first").c_str());
        if (first.Running()) ::kill(first.Pid(), SIGCONT);
        first.Kill();
        fs::remove_all(root);
    }

    ChildProcess Start(std::vector<std::string> args, const std::string& name)
    {
        testsupport::Launch l = testsupport::Offscreen(root / "rt", std::move(args));
        l.out = root / (name + ".log");
        l.errWithOut = true;
        ChildProcess p;
        p.Start(kProgram, l);
        return p;
    }
    std::string Log(const std::string& name) const { return testsupport::ReadFile(root / (name + ".log")); }

    fs::path Marker(const std::string& name, int points = 0) const
    {
        const fs::path p = in / name;
        std::ofstream out(p, std::ios::binary);
        out << "IN;SP1;PU0,0;PD4000,0,4000,4000,0,4000,0,0";
        // A large marker: a long zigzag, read for a while.
        for (int i = 0; i < points; ++i) out << ',' << (i % 4000) << ',' << (i % 2 ? 8000 : 0);
        out << ";PU;";
        return p;
    }
    // A path named by the bytes given (a GBK name is no UTF-8).
    std::string Bytes(const fs::path& p) const { return p.string(); }
    // The first's resident memory in KiB.
    long RssKb() const
    {
        std::ifstream status("/proc/" + std::to_string(first.Pid()) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
        return -1;
    }
    fs::path SocketOfFirst() const
    {
        for (const auto& e : fs::directory_iterator(root / "rt"))
            if (e.path().extension() == ".sock") return e.path();
        return {};
    }
    // The jobs as the running program keeps them in its last-task file.
    std::vector<std::u16string> Listed() const
    {
        std::vector<std::unique_ptr<COnePage>> pages;
        if (LoadTaskFile(FromUtf8((prog / "last2107.orlattask").string()), pages) != TaskFileStatus::Ok) return {};
        std::vector<std::u16string> names;
        for (const auto& p : pages) names.push_back(p->m_strFileName);
        return names;
    }
    bool WaitListed(const std::vector<std::u16string>& want) const
    {
        return testsupport::WaitFor([&] { return Listed() == want; }, 30000, 50);
    }
    static std::u16string U(const fs::path& p) { return FromUtf8(p.string()); }

    fs::path root, prog, in;
    ChildProcess first;
};

TEST_F(HandOver, TheFirstListsWhatASecondStartNamesAndTheSecondNamesWhatWasNotTaken)
{
    // A task file of two jobs, a marker and a marker without a drawing.
    std::vector<std::unique_ptr<COnePage>> task;
    for (const char* name : {"/cad/one.plt", "/cad/two.plt"}) {
        task.push_back(std::make_unique<COnePage>());
        task.back()->m_strFileName = FromUtf8(name);
    }
    const fs::path taskFile = in / "two jobs.orlattask";
    ASSERT_EQ(SaveTaskFile(U(taskFile), task), TaskFileStatus::Ok);
    const fs::path marker = Marker("a.plt");
    const fs::path empty = in / "empty.plt";
    // No drawing (and big enough for the reader: a smaller file gets its box).
    std::ofstream(empty) << "IN;SP1;PU;";

    ChildProcess second = Start({"--program-dir", prog.string(), marker.string(), taskFile.string(), empty.string()},
                                "second");
    // The task file opened as the open command opens it, then the marker
    // added; the empty marker is named, with why, and the second fails.
    const bool said = testsupport::WaitFor([&] { return Log("second").find(empty.string()) != std::string::npos; }, 60000, 50);
    EXPECT_TRUE(said) << Log("second");
    EXPECT_NE(Log("second").find(empty.string() + " (it could not be opened or added)"), std::string::npos) << Log("second");
    EXPECT_EQ(Log("second").find(marker.string()), std::string::npos) << Log("second");
    // Its box closes on a signal; the status stays a failure.
    EXPECT_EQ(second.Signal(SIGTERM, 30000), 1) << Log("second");
    // Told only once they were on disk: listed already, no waiting.
    EXPECT_EQ(Listed(), (std::vector<std::u16string>{u"/cad/one.plt", u"/cad/two.plt", U(marker)})) << Log("first");
    EXPECT_EQ(::kill(first.Pid(), 0), 0);
}

// "Taken" means on disk: 30 large markers handed at once, the first killed
// the moment the second start says so, and every one is in the list a
// restart reads.
TEST_F(HandOver, WhatASecondStartWasToldIsTakenSurvivesAKillAtOnce)
{
    std::vector<std::string> args = {"--program-dir", prog.string()};
    std::vector<std::u16string> want;
    for (int i = 0; i < 30; ++i) {
        const fs::path m = Marker("large" + std::to_string(i) + ".plt", 20000);
        args.push_back(m.string());
        want.push_back(U(m));
    }
    ChildProcess second = Start(args, "second");
    const int status = second.Wait(240000);
    first.Kill();
    ASSERT_EQ(status, 0) << Log("second");
    EXPECT_EQ(Listed(), want);

    // The restart lists them too (and the lock of the killed one is no obstacle).
    first = Start({"--program-dir", prog.string()}, "restart");
    ASSERT_TRUE(first.WaitLocked(root / "rt")) << Log("restart");
    const fs::path later = Marker("later.plt");
    ChildProcess third = Start({"--program-dir", prog.string(), later.string()}, "third");
    EXPECT_EQ(third.Wait(60000), 0) << Log("third");
    want.push_back(U(later));
    EXPECT_EQ(Listed(), want) << Log("restart");
}

// A file named in GBK (a Chinese factory share) is opened by its name: the
// bytes go from the command line over the socket to the file system as they are.
TEST_F(HandOver, AGbkNamedMarkerIsOpenedByName)
{
    const fs::path gbk = Marker("\xB2\xE2\xCA\xD4.plt");
    ASSERT_TRUE(fs::exists(gbk));
    ChildProcess second = Start({"--program-dir", prog.string(), gbk.string()}, "second");
    EXPECT_EQ(second.Wait(60000), 0) << Log("second");
    const std::vector<std::u16string> listed = Listed();
    ASSERT_EQ(listed.size(), 1u) << Log("first");
    EXPECT_EQ(ToUtf8(listed[0]), gbk.string());
}

// What reaches the socket from something other than a second start: a
// relative name is refused by name, a request with a byte past its end
// however late it comes is not taken, and a peer that leaves nothing listed.
TEST_F(HandOver, TheSocketRefusesRelativeNamesAndRequestsWithTrailingBytes)
{
    const fs::path sock = SocketOfFirst();
    ASSERT_FALSE(sock.empty());
    auto connectRaw = [&] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un sa{};
        sa.sun_family = AF_UNIX;
        std::strncpy(sa.sun_path, sock.c_str(), sizeof sa.sun_path - 1);
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
        return fd;
    };
    auto readAll = [](int fd) {
        std::string got;
        char buf[4096];
        timeval limit{30, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) got.append(buf, size_t(n));
        ::close(fd);
        return got;
    };
    Marker("rel.plt");
    const std::string relative("open 1\nrel.plt\0", 15);
    int fd = connectRaw();
    ASSERT_EQ(::send(fd, relative.data(), relative.size(), MSG_NOSIGNAL), ssize_t(relative.size()));
    ::shutdown(fd, SHUT_WR);
    EXPECT_EQ(readAll(fd), std::string("refused 1\nrelative rel.plt\0", 27));

    const fs::path m = Marker("trailing.plt");
    const std::string request = "open 1\n" + m.string() + std::string(1, '\0');
    fd = connectRaw();
    ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), ssize_t(request.size()));
    // A moment later, after the first has read the request: one byte more.
    testsupport::WaitFor([] { return false; }, 300);
    ::send(fd, "x", 1, MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    EXPECT_EQ(readAll(fd), "");
    EXPECT_TRUE(Listed().empty());
    // The listener took all that in its stride.
    const fs::path ok = Marker("ok.plt");
    ChildProcess second = Start({"--program-dir", prog.string(), ok.string()}, "second");
    EXPECT_EQ(second.Wait(60000), 0) << Log("second");
    EXPECT_EQ(Listed(), std::vector<std::u16string>{U(ok)});
}

// 2,000 idle connections and a 16 MiB request that never ends: the first
// answers a real second start all the same, closes the rest in time, and its
// memory comes back to where it was.
TEST_F(HandOver, IdleAndEndlessConnectionsWearNothingDown)
{
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < 2100) {
        files.rlim_cur = std::min<rlim_t>(files.rlim_max, 4096);
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    if (files.rlim_cur < 2100) GTEST_SKIP() << "this process may not open 2,000 connections";
    const fs::path sock = SocketOfFirst();
    ASSERT_FALSE(sock.empty());
    // Settled: its first list kept.
    const fs::path early = Marker("early.plt");
    ASSERT_EQ(Start({"--program-dir", prog.string(), early.string()}, "early").Wait(60000), 0) << Log("early");
    const long before = RssKb();

    std::vector<int> idle;
    for (int i = 0; i < 2000; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un sa{};
        sa.sun_family = AF_UNIX;
        std::strncpy(sa.sun_path, sock.c_str(), sizeof sa.sun_path - 1);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0) << i;
        idle.push_back(fd);
    }
    // 16 MiB of a name that never ends, as fast as it is taken.
    const int endless = idle.back();
    const std::string chunk(64 * 1024, 'a');
    ::send(endless, "open 1\n/", 8, MSG_NOSIGNAL);
    for (int i = 0; i < 256; ++i)
        if (::send(endless, chunk.data(), chunk.size(), MSG_NOSIGNAL) < 0) break;
    const long during = RssKb();

    const fs::path real = Marker("real.plt");
    const auto t0 = std::chrono::steady_clock::now();
    ChildProcess second = Start({"--program-dir", prog.string(), real.string()}, "second");
    EXPECT_EQ(second.Wait(60000), 0) << Log("second");
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    std::printf("second start answered in %lld ms; first's memory %ld KiB before, %ld KiB with the connections\n",
                static_cast<long long>(ms), before, during);
    EXPECT_EQ(Listed(), (std::vector<std::u16string>{U(early), U(real)}));
    for (int fd : idle) ::close(fd);
    // Bounded all along: one request of at most 4 MiB and a few buffers.
    EXPECT_LT(during - before, 32 * 1024) << "KiB";
    EXPECT_EQ(::kill(first.Pid(), 0), 0);
}

// Started with files or without and no display at all, or a display that is
// not there: one line on standard error and exit 1, not Qt's abort.
TEST(NoDisplay, TheProgramSaysSoInOneLineAndExits1)
{
    if (!fs::exists(kProgram)) GTEST_SKIP() << "the program is not built";
    const fs::path root = fs::path(ORLAT_BINARY_DIR) / ("no_display_" + std::to_string(::getpid()));
    fs::remove_all(root);
    testsupport::MakeRuntimeFolder(root / "rt");
    const struct {
        const char* name;
        std::vector<std::string> set;
        std::vector<std::string> args;
    } cases[] = {
        {"no display, a file", {}, {"/nowhere/a.plt"}},
        {"no display", {}, {}},
        {"a display not there", {"DISPLAY=:97"}, {"/nowhere/a.plt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::Launch l;
        l.args = c.args;
        l.args.insert(l.args.begin(), {"--program-dir", (root / "prog").string()});
        l.unset = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
        l.set = c.set;
        l.set.push_back("XDG_RUNTIME_DIR=" + (root / "rt").string());
        l.out = root / "out.txt";
        l.errWithOut = true;
        ChildProcess p;
        ASSERT_TRUE(p.Start(kProgram, l)) << p.Error();
        EXPECT_EQ(p.Wait(60000), 1);
        const std::string text = testsupport::ReadFile(root / "out.txt");
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        EXPECT_EQ(text.rfind("OrlatCenter: ", 0), 0u) << text;
    }
    fs::remove_all(root);
}

TEST_F(HandOver, AFirstThatDoesNotAnswerLeavesTheSecondToSaySoAndExitNonZero)
{
    const fs::path early = Marker("early.plt");
    ChildProcess start = Start({"--program-dir", prog.string(), early.string()}, "start");
    ASSERT_EQ(start.Wait(30000), 0) << Log("start");
    ASSERT_TRUE(WaitListed({U(early)})) << Log("first");

    // Stopped, the first holds its lock and its socket takes the bytes, but
    // nobody answers: the second names the files, says why and fails.
    ASSERT_EQ(::kill(first.Pid(), SIGSTOP), 0);
    const fs::path lost = Marker("lost.plt");
    ChildProcess second = Start({"--program-dir", prog.string(), lost.string()}, "second");
    const bool said = testsupport::WaitFor([&] { return Log("second").find(lost.string()) != std::string::npos; }, 40000, 50);
    EXPECT_TRUE(said) << Log("second");
    const std::string why = Log("second");
    EXPECT_NE(why.find("did not take these files (no answer within 10 s)"), std::string::npos) << why;
    // Its box (the same words) closes on a signal; the status stays a failure.
    EXPECT_EQ(second.Signal(SIGTERM, 30000), 1) << Log("second");

    // Woken, the first finds the asker gone and takes nothing of it; the
    // next start's file comes after the early one alone.
    ASSERT_EQ(::kill(first.Pid(), SIGCONT), 0);
    const fs::path later = Marker("later.plt");
    ChildProcess third = Start({"--program-dir", prog.string(), later.string()}, "third");
    EXPECT_EQ(third.Wait(30000), 0) << Log("third");
    EXPECT_TRUE(WaitListed({U(early), U(later)})) << Log("first");
}

// A lock file left empty (a power cut right after it was made) or naming a
// process long gone, and the socket file beside it, block no start.
TEST_F(HandOver, AnEmptyLockFileLeftBehindBlocksNoStart)
{
    fs::path lock;
    for (const auto& e : fs::directory_iterator(root / "rt"))
        if (e.path().extension() == ".lock") lock = e.path();
    ASSERT_FALSE(lock.empty());
    first.Kill();
    std::ofstream(lock, std::ios::trunc).close();
    ASSERT_EQ(fs::file_size(lock), 0u);

    first = Start({"--program-dir", prog.string()}, "again");
    ASSERT_TRUE(first.WaitLocked(root / "rt")) << Log("again");
    const fs::path m = Marker("a.plt");
    ChildProcess second = Start({"--program-dir", prog.string(), m.string()}, "second");
    EXPECT_EQ(second.Wait(60000), 0) << Log("second");
    EXPECT_EQ(Listed(), std::vector<std::u16string>{U(m)});
    // Without files: it comes forward, and says nothing.
    ChildProcess third = Start({"--program-dir", prog.string()}, "third");
    EXPECT_EQ(third.Wait(60000), 0) << Log("third");
    EXPECT_EQ(Log("third"), "");
}

}  // namespace
