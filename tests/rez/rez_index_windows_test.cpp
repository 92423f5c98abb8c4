// Names on Windows: the index finds a file by every name the system itself takes for it, as the
// export jobs' paths reach it through the system, and refuses the names the file layer refuses.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "rez/rez_index.h"
#include "platform/file_system.h"
#include "support/temp_dir.h"
#include "text/encoding.h"

namespace qm318 {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;
using test_support::utf8Path;

TEST(RezIndexOnWindows, FindsWhatTheSystemFindsForAName) {
    TempDir dir;
    const fs::path rez = dir.path() / "rez";
    // Full-width capitals ＡＢ: Windows compares them without regard to case, as ASCII letters.
    fs::create_directories(rez / utf8Path("ＡＢ"));
    dir.write("rez/ＡＢ/Ｃ.dtx", "c");
    dir.write("rez/plain.txt", "plain");
    struct Case {
        std::string pathUtf8;
        std::optional<std::string> spelled;
    };
    const std::vector<Case> cases = {
        {"ａｂ\\ｃ.DTX", "ＡＢ\\Ｃ.dtx"},
        {"ＡＢ\\Ｃ.dtx", "ＡＢ\\Ｃ.dtx"},
        // Trailing dots and blanks are dropped, as Windows drops them.
        {"PLAIN.TXT. ", "plain.txt"},
        {"plain.txt:stream", std::nullopt},
        {"nul.txt", std::nullopt},
        {"ａｂ\\missing.dtx", std::nullopt},
    };
    for (const RezIndex::Listing listing :
         {RezIndex::Listing::WholeTree, RezIndex::Listing::OnDemand}) {
        RezIndex index(rez, listing);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.pathUtf8);
            const std::optional<FoundFile> found = index.find(utf8ToGbk(c.pathUtf8));
            ASSERT_EQ(found.has_value(), c.spelled.has_value());
            if (!found) continue;
            EXPECT_EQ(found->spelled, *c.spelled);
            // What the file layer maps the same path to.
            const std::optional<fs::path> mapped =
                mapWindowsPath(utf8ToGbk(test_support::utf8Of(rez) + "\\" + c.pathUtf8));
            ASSERT_TRUE(mapped.has_value());
            EXPECT_EQ(realPath(found->path), realPath(*mapped));
        }
    }
}

}  // namespace
}  // namespace qm318
