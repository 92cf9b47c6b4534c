// Guards the record of taken watched files: a name or number that does not come back as written, a damaged record read as a good one, a write that leaves half a record, and a start that deletes a file whose job is not on disk or takes one twice.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "jobs/TakenAtStart.h"
#include "jobs/TakenSourcesFile.h"
#include "tests/app/support/AppFixture.h"

using namespace appfix;
namespace fs = std::filesystem;

namespace {

TakenSource Pending(std::string path, std::string job)
{
    TakenSource s;
    s.path = std::move(path);
    // Fields go in as device, inode, size and modification time in nanoseconds. The encoded line
    // below reads "pending 131075 4096 1700000000123456789 1700000000 ...", so the device is never
    // written and jobTime follows the stamp.
    s.stamp = FileStamp{0, 131075, 4096, 1700000000123456789};
    s.jobTime = 1700000000;
    s.jobName = std::move(job);
    return s;
}

const std::vector<TakenSource>& Sample()
{
    // Built once in a static, so every call returns the same vector and a parsed copy can be
    // compared with it by value.
    static const std::vector<TakenSource> sample = [] {
        std::vector<TakenSource> v;
        v.push_back(Pending("/data/PlotDirMm/a.plt", "/data/PlotDirMm/a.plt"));
        // The claim lies in the same folder as the path. The encoding keeps only its file name
        // (".a.plt.0123456789abcdef-1.claim"), and the parser refuses a claim from another folder.
        v.back().claim = "/data/PlotDirMm/.a.plt.0123456789abcdef-1.claim";
        // Blanks, '%', a line break and GBK bytes in the name; read in place;
        // a file from before 1970; kept.
        TakenSource odd = Pending(std::string("/data/mm/50% off\n\xb2\xe2\xca\xd4.plt"), "/data/mm/50% off\n测试.plt");
        odd.kind = TakenKind::Kept;
        // A negative mtime and jobTime must come back as "-5 -1", though the parser refuses a
        // negative inode or size.
        odd.stamp.mtimeNs = -5;
        odd.jobTime = -1;
        v.push_back(odd);
        TakenSource zero = Pending("/z", "");
        zero.kind = TakenKind::Durable;
        // A default stamp must also survive the round trip, alongside a Durable kind.
        zero.stamp = FileStamp{};
        v.push_back(zero);
        // The same marker again, under another claim.
        v.push_back(v.front());
        v.back().claim = "/data/PlotDirMm/.a.plt.0123456789abcdef-2.claim";
        return v;
    }();
    return sample;
}

// A record of these lines with its last line as the writer writes it.
std::string Sealed(const std::string& lines, size_t count)
{
    // Rebuilds the writer's trailer. The header and lines are folded byte by byte into a 64-bit
    // value (xor, then multiply), and "end <count> <hash>" is appended. Lines the writer would
    // never produce then pass the seal and must fail on their own content.
    const std::string body = "orlat-taken-sources 2\n" + lines;
    uint64_t h = 1469598103934665603ull;
    for (const char c : body) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    char hex[17];
    // %016llx always gives 16 lower-case hex digits, zero-padded, so the trailer has a fixed
    // width.
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return body + "end " + std::to_string(count) + " " + hex + "\n";
}

}  // namespace

TEST(TakenSources, EveryFieldComesBackAsWritten)
{
    const std::string text = EncodeTakenSources(Sample());
    EXPECT_EQ(text.substr(0, text.find('\n')), "orlat-taken-sources 2");
    EXPECT_NE(text.find("\npending 131075 4096 1700000000123456789 1700000000 /data/PlotDirMm/a.plt "
                        ".a.plt.0123456789abcdef-1.claim /data/PlotDirMm/a.plt\n"),
              std::string::npos)
        << text;
    // Escaping as the expected text shows: '%' becomes %25, a blank %20, a line break %0A, and
    // bytes above '~' become upper-case hex pairs. A Kept entry with no claim writes "-" in the
    // claim field.
    EXPECT_NE(text.find("kept 131075 4096 -5 -1 /data/mm/50%25%20off%0A%B2%E2%CA%D4.plt - "), std::string::npos)
        << text;
    EXPECT_NE(text.find("\nend 4 "), std::string::npos) << text;
    const auto back = ParseTakenSources(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, Sample());
    // An empty list is still a valid record: it parses to an engaged optional holding no entries,
    // not to a failure.
    const auto empty = ParseTakenSources(EncodeTakenSources({}));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

TEST(TakenSources, AnyDamageMakesTheWholeRecordDamaged)
{
    const std::vector<TakenSource> two = {Pending("/d/a.plt", "/d/a.plt"), Pending("/d/b.plt", "/d/b.plt")};
    const std::string good = EncodeTakenSources(two);
    const std::string first = EncodeTakenSources({two[0]});
    // Takes the first entry's line with its own trailing line break. The substring starts after
    // the header's break and runs up to and including the break before "end ".
    const std::string line = first.substr(first.find('\n') + 1, first.find("\nend ") - first.find('\n'));
    // Checks the helper itself: a good line resealed must parse. Each case below then fails for
    // the damage it names, not for a wrong seal.
    ASSERT_TRUE(ParseTakenSources(Sealed(line, 1)));
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        // What a crash or a copy leaves.
        {"empty", ""},
        {"zero bytes", std::string(good.size(), '\0')},
        {"cut at a line end", good.substr(0, good.find("\nend ") + 1)},
        {"cut before the last line end", good.substr(0, good.size() - 1)},
        {"cut in a line", good.substr(0, good.size() - 9)},
        {"a line lost", first.substr(0, first.find("\nend ")) + good.substr(good.find("\nend "))},
        {"a byte changed", [&] {
             std::string t = good;
             // One byte changes while the count and trailer stay as written, so only the seal can
             // tell.
             t[t.find("/d/b.plt")] = 'x';
             return t;
         }()},
        {"the count wrong", Sealed(line, 2)},
        {"the version before", "orlat-taken-sources 1\n" + line},
        // Lines the writer never writes, sealed as it would.
        {"unknown kind", Sealed("taken" + line.substr(line.find(' ')), 1)},
        {"a field missing", Sealed("pending 2 3 4 5 /d/a.plt /d/a.plt\n", 1)},
        {"a field too many", Sealed("pending 2 3 4 5 /d/a.plt - /d/a.plt x\n", 1)},
        {"two blanks", Sealed("pending 2 3 4 5  /d/a.plt - /d/a.plt\n", 1)},
        {"a letter in a number", Sealed("pending 2x 3 4 5 /d/a.plt - /d/a.plt\n", 1)},
        {"a plus sign", Sealed("pending +2 3 4 5 /d/a.plt - /d/a.plt\n", 1)},
        {"a leading zero", Sealed("pending 02 3 4 5 /d/a.plt - /d/a.plt\n", 1)},
        {"a negative inode", Sealed("pending -2 3 4 5 /d/a.plt - /d/a.plt\n", 1)},
        {"a negative size", Sealed("pending 2 -3 4 5 /d/a.plt - /d/a.plt\n", 1)},
        {"past 64 bits", Sealed("pending 18446744073709551616 3 4 5 /d/a.plt - /d/a.plt\n", 1)},
        {"a relative path", Sealed("pending 2 3 4 5 d/a.plt - /d/a.plt\n", 1)},
        {"a claim in another folder", Sealed("pending 2 3 4 5 /d/a.plt x/.a.plt.k-1.claim /d/a.plt\n", 1)},
        {"a bad escape", Sealed("pending 2 3 4 5 /d/a%2.plt - /d/a.plt\n", 1)},
        {"an escape cut short", Sealed("pending 2 3 4 5 /d/a.plt - /d/a%2\n", 1)},
        {"a lower-case escape", Sealed("pending 2 3 4 5 /d/a%0a.plt - /d/a.plt\n", 1)},
        {"an escaped plain letter", Sealed("pending 2 3 4 5 /d/%61.plt - /d/a.plt\n", 1)},
        {"an escaped NUL", Sealed("pending 2 3 4 5 /d/a%00.plt - /d/a.plt\n", 1)},
        {"a raw byte above '~'", Sealed("pending 2 3 4 5 /d/\xb2.plt - /d/a.plt\n", 1)},
        {"a CR line end", Sealed("pending 2 3 4 5 /d/a.plt - /d/a.plt\r\n", 1)},
        {"an empty line", Sealed(line + "\n", 1)},
        {"a file twice where it lies", Sealed(line + line, 2)},
    };
    // Every case must give an empty optional; no partial list is handed back.
    for (const auto& c : cases) EXPECT_FALSE(ParseTakenSources(c.text)) << c.what;
}

TEST(TakenSources, TheFileIsWrittenWholeAndReadStrictly)
{
    TempDir dir;
    const std::string path = dir.File(kTakenSourcesName);
    // Before any write, a read reports Missing rather than Damaged, so a start can tell a first
    // run from a bad file.
    EXPECT_EQ(ReadTakenSources(path).status, TakenRead::Missing);
    ASSERT_EQ(WriteTakenSources(path, Sample()), 0);
    TakenRead r = ReadTakenSources(path);
    ASSERT_EQ(r.status, TakenRead::Ok);
    EXPECT_EQ(r.sources, Sample());
    // Empty is still a file: the write proves the folder takes one.
    ASSERT_EQ(WriteTakenSources(path, {}), 0);
    r = ReadTakenSources(path);
    EXPECT_EQ(r.status, TakenRead::Ok);
    EXPECT_TRUE(r.sources.empty());
    // After both writes the folder holds only the record, so no temporary file survives a finished
    // write.
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename(), kTakenSourcesName) << "a temporary file was left";

    // A byte after the end line counts as damage, even though the sealed part is intact.
    dir.Write(kTakenSourcesName, EncodeTakenSources(Sample()) + "x");
    EXPECT_EQ(ReadTakenSources(path).status, TakenRead::Damaged);
    {
        std::ofstream big(path, std::ios::trunc);
        big << "orlat-taken-sources 2\n";
        // Seeking past the end and writing one byte makes a sparse file longer than
        // kTakenSourcesMaxBytes. The read refuses it for its size.
        big.seekp(static_cast<std::streamoff>(kTakenSourcesMaxBytes) + 1);
        big << '\n';
    }
    EXPECT_EQ(ReadTakenSources(path).status, TakenRead::Damaged);
    fs::remove(path);
    fs::create_directory(path);
    // With a folder at the path, the read gives Unreadable with EISDIR, and the write below fails
    // instead of removing the folder.
    r = ReadTakenSources(path);
    EXPECT_EQ(r.status, TakenRead::Unreadable);
    EXPECT_EQ(r.error, EISDIR);
    EXPECT_NE(WriteTakenSources(path, Sample()), 0) << "a folder in the way is not replaced";
    fs::remove(path);

    // A write cut short by a kill leaves its temporary file; the next start removes it.
    dir.Write(std::string(kTakenSourcesName) + ".tmp4242_0", "orlat-taken");
    dir.Write("taken-sourcesX", "other");
    // Only the record's name followed by a temporary suffix is removed; "taken-sourcesX" shares a
    // prefix but stays.
    RemoveTakenTemporaries(path);
    EXPECT_FALSE(dir.Exists(std::string(kTakenSourcesName) + ".tmp4242_0"));
    EXPECT_TRUE(dir.Exists("taken-sourcesX"));
    // The write returns 0 on success and otherwise the errno of the failure, here ENOENT for a
    // folder that does not exist.
    EXPECT_EQ(WriteTakenSources(dir.File("no/such/folder/taken-sources"), {}), ENOENT);
}

TEST(TakenSources, TheStartDeletesOnlyWhatAKeptListHoldsAndLeavesWhatItCannotTell)
{
    const TakenSource pending = Pending("/d/a.plt", "/d/a.plt");
    TakenSource kept = pending, durable = pending;
    kept.kind = TakenKind::Kept;
    durable.kind = TakenKind::Durable;
    FileStamp changed = pending.stamp;
    changed.mtimeNs += 1;
    FileStamp remounted = pending.stamp;
    remounted.dev = 77;
    FileStamp copied = remounted;
    copied.ino += 1;
    // changed differs only in mtime, remounted only in device, and copied in device and inode.
    // gone is an empty optional: the file is not there now.
    const std::optional<FileStamp> same = remounted, gone;
    const struct {
        const char* what;
        const TakenSource& source;
        std::optional<FileStamp> now;
        bool holds;
        TakenVerdict verdict;
    } cases[] = {
        {"killed between the record's durable mark and the delete", durable, same, true, TakenVerdict::Delete},
        {"durable, its job deleted since by hand", durable, same, false, TakenVerdict::Delete},
        {"killed before its list was saved", pending, same, false, TakenVerdict::Retake},
        // Its own job, or an equal one of a list written before it: not known.
        {"pending, an equal job listed", pending, same, true, TakenVerdict::Doubt},
        {"deleted by the last run after all", durable, gone, true, TakenVerdict::Forget},
        {"written again since", pending, changed, true, TakenVerdict::Forget},
        {"kept, unchanged", kept, same, false, TakenVerdict::Remember},
        {"kept, a share mounted again", kept, remounted, false, TakenVerdict::Remember},
        {"kept, copied back with its time (the record knows no device)", kept, copied, false,
         TakenVerdict::Remember},
        {"kept, changed", kept, changed, true, TakenVerdict::Forget},
        {"kept, gone", kept, gone, false, TakenVerdict::Forget},
    };
    // The verdict comes from kind, current stamp and whether the saved list holds the job. Durable
    // deletes either way, and pending not held is retaken. Pending held is in doubt. A gone or
    // rewritten file is forgotten, and kept ignores device and inode.
    for (const auto& c : cases) EXPECT_EQ(TakenAtStart(c.source, c.now, c.holds), c.verdict) << c.what;

    // Within a run the inode tells a copy from the file itself.
    FileStamp seen = remounted;
    // Inodes are compared only on the same device: copied shares device 77 with seen and differs,
    // while elsewhere on device 78 still matches.
    EXPECT_TRUE(SameVersion(seen, remounted));
    EXPECT_FALSE(SameVersion(seen, copied));
    FileStamp elsewhere = copied;
    elsewhere.dev = 78;
    EXPECT_TRUE(SameVersion(seen, elsewhere)) << "mounted again: the inode says nothing";

    PageList pages;
    pages.push_back(Job(JobState::Auto));
    pages.back()->m_strFileName = u"/d/测试.plt";
    pages.back()->m_time = 1700000000;
    TakenSource s = Pending("/d/x.plt", "/d/测试.plt");
    // The match goes by job name and job time, not by the watched path "/d/x.plt". The list's
    // UTF-16 name equals the record's UTF-8 name.
    EXPECT_TRUE(ListHoldsJob(pages, s));
    s.jobTime += 1;
    EXPECT_FALSE(ListHoldsJob(pages, s)) << "another job of the same name";
    s.jobTime -= 1;
    s.jobName = "/d/other.plt";
    EXPECT_FALSE(ListHoldsJob(pages, s));
}
