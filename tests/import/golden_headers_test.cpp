// Guards: a golden file whose head names a writer that is not there, or one that does not write that file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/import/GoldenSummary.h"

namespace fs = std::filesystem;

// Each .golden file in the data folder must name in its head a source that reads it by name,
// writes it on a rewrite request, and quotes its own path as the writer.
TEST(GoldenFiles, EachNamesTheTestThatWritesIt)
{
    const fs::path data(ORLAT_TEST_DATA);
    // The checkout root is two levels above the data folder; the writer path is resolved against
    // it.
    const fs::path checkout = data.parent_path().parent_path();
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(data / "golden")) {
        if (e.path().extension() != ".golden") continue;
        ++files;
        const std::string name = e.path().filename().string();
        SCOPED_TRACE(name);
        std::ifstream in(e.path());
        std::string head, writer;
        // The head is the run of leading '#' lines; an empty or other line ends it.
        for (std::string line; std::getline(in, line) && !line.empty() && line[0] == '#';) {
            head += line + '\n';
            const size_t at = line.find("Written by ");
            if (at == std::string::npos) continue;
            // 11 is the length of "Written by "; the path runs to the next space or line end, so
            // "# Written by tests/a.cpp when" gives "tests/a.cpp".
            const size_t from = at + 11, end = line.find(' ', from);
            writer = line.substr(from, end == std::string::npos ? std::string::npos : end - from);
        }
        ASSERT_FALSE(writer.empty()) << "no \"Written by\" in its head:\n" << head;
        const std::string source = golden::FileBytes(checkout / writer);
        ASSERT_FALSE(source.empty()) << writer << " is not there";
        // It reads this file and writes it when asked.
        EXPECT_NE(source.find("DataPath(\"" + name + "\")"), std::string::npos) << writer;
        EXPECT_NE(source.find("RewriteRequested()"), std::string::npos) << writer;
        EXPECT_NE(source.find("\"" + writer + "\""), std::string::npos) << writer << " names another writer";
        EXPECT_NE(head.find("ORLAT_GOLDEN_WRITE=1 build/test/tests/test_import"), std::string::npos) << head;
    }
    // An empty or moved folder would otherwise pass with no checks.
    EXPECT_GT(files, 0u);
}
