// Guards the claim of a watched file: a claim name read back as another program's or as a marker, a claim over a
// file or claim already there, and a give-back over a new file of the same name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "jobs/DataDirScan.h"
#include "jobs/WatchedClaim.h"
#include "tests/app/support/AppFixture.h"

using namespace appfix;
namespace fs = std::filesystem;

namespace {
std::string Text(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

TEST(WatchedClaim, ANameIsClaimedOnceByOneKeyAndOnlyItsKeyReadsItBack)
{
    TempDir dir;
    const std::string key = ClaimKey("/opt/cutter1");
    EXPECT_EQ(key.size(), 16u);
    EXPECT_EQ(ClaimKey("/opt/cutter1/"), key);
    EXPECT_NE(ClaimKey("/opt/cutter2"), key) << "two program folders share a key";
    const std::string other = ClaimKey("/opt/cutter2");

    dir.Write("a b.plt", "IN;");
    std::string claim, second;
    ASSERT_EQ(Claim(dir.Path(), "a b.plt", key, claim), ClaimResult::Claimed);
    EXPECT_FALSE(dir.Exists("a b.plt"));
    // The loser of the race finds the name gone.
    EXPECT_EQ(Claim(dir.Path(), "a b.plt", other, second), ClaimResult::Gone);
    const std::string name = fs::path(claim).filename().string();
    EXPECT_EQ(ClaimedName(name, key), "a b.plt");
    EXPECT_FALSE(ClaimedName(name, other)) << "another program folder's claim read as ours";
    EXPECT_TRUE(CDataDirScanner::ListFiles(dir.Path()).empty()) << "a claim listed as a marker";
    EXPECT_EQ(ListClaims(dir.Path(), key), std::vector<std::string>{name});
    EXPECT_TRUE(ListClaims(dir.Path(), other).empty());

    // The same marker dropped again is claimed beside the first claim, not over it.
    dir.Write("a b.plt", "IN;PU;");
    ASSERT_EQ(Claim(dir.Path(), "a b.plt", key, second), ClaimResult::Claimed);
    EXPECT_NE(second, claim);
    EXPECT_TRUE(fs::exists(claim));
    EXPECT_EQ(ListClaims(dir.Path(), key).size(), 2u);

    // Given back only while its name is free.
    ASSERT_TRUE(GiveBack(second, dir.File("a b.plt")));
    EXPECT_EQ(Text(dir.File("a b.plt")), "IN;PU;");
    EXPECT_FALSE(GiveBack(claim, dir.File("a b.plt")));
    EXPECT_TRUE(fs::exists(claim));
    EXPECT_EQ(Text(dir.File("a b.plt")), "IN;PU;");

    for (const char* notOurs : {".a.plt.claim", "a.plt", ".a.plt.-1.claim", ".x.0123456789abcdef-1x.claim", ".claim"})
        EXPECT_FALSE(ClaimedName(notOurs, key)) << notOurs;
}
