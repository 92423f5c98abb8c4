// The files of the REZ tree a weapon row names, and fileNameOf: nothing here touches files.

#include "rez/weapon_sources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm318 {
namespace {

struct Source {
    std::size_t column;
    std::string path;
    std::string copyName;
    bool main;
    bool operator==(const Source&) const = default;
};

std::vector<Source> plain(const std::vector<WeaponSource>& sources) {
    std::vector<Source> list;
    for (const WeaponSource& s : sources)
        list.push_back({s.column, s.path, s.copyName, s.main});
    return list;
}

TEST(WeaponSources, NameEachGroupsFilesInTheOrderTheyAreCopied) {
    std::array<std::string, kColumnCount> cells;
    cells[kColumnPvModel] = "Models\\PV-AK";
    cells[14] = "Tex\\ak2.dtx";
    cells[16] = "\\RS\\pv.ltc";
    cells[17] = "Models\\V-AK.ltb";
    cells[19] = "Models\\left.ltb";
    cells[29] = "Tex\\s3.dtx";
    cells[30] = "Tex\\s4.dtx";  // no export copies it
    cells[31] = "\\RS\\single.ltc";

    EXPECT_EQ(plain(pvModelSources(cells)),
              (std::vector<Source>{
                  {12, "Models\\PV-AK.LTB", "PV-AK.LTB", true},
                  {12, "Models\\PV-AK_BL.LTB", "PV-AK_BL.LTB", false},
                  {12, "Models\\PV-AK_GR.LTB", "PV-AK_GR.LTB", false},
                  {12, "Models\\PV-AK_WOMAN_BL.LTB", "PV-AK_WOMAN_BL.LTB", false},
                  {12, "Models\\PV-AK_WOMAN_GR.LTB", "PV-AK_WOMAN_GR.LTB", false},
                  {14, "Tex\\ak2.dtx", "ak2.dtx", false},
              }));
    EXPECT_EQ(plain(singleModelSources(cells)), (std::vector<Source>{
                                                    {17, "Models\\V-AK.ltb", "V-AK.ltb", true},
                                                    {19, "Models\\left.ltb", "left.ltb", false},
                                                    {29, "Tex\\s3.dtx", "s3.dtx", false},
                                                }));
    // The PV render style is looked up as written, the single one without its leading "\".
    EXPECT_EQ(plain(pvRenderStyleSources(cells)),
              (std::vector<Source>{{16, "\\RS\\pv.ltc", "pv.ltc", true}}));
    EXPECT_EQ(plain(singleRenderStyleSources(cells)),
              (std::vector<Source>{{31, "RS\\single.ltc", "single.ltc", true}}));

    // Empty cells name nothing; an empty PV model still gives its variants, naming no file.
    const std::array<std::string, kColumnCount> empty;
    EXPECT_EQ(pvModelSources(empty).size(), 5u);
    EXPECT_EQ(pvModelSources(empty)[0].copyName, "");
    EXPECT_TRUE(singleModelSources(empty).empty());
    EXPECT_TRUE(pvRenderStyleSources(empty).empty());
    EXPECT_TRUE(singleRenderStyleSources(empty).empty());
}

TEST(FileNameOf, IsThePartAfterTheLastBackslashOrTheWholeValue) {
    struct Case {
        std::string path;
        std::string name;
    };
    const std::vector<Case> cases = {
        {"Models\\PLAYERVIEW\\PV-M4A1", "PV-M4A1"},
        {"\\RS\\Weapons\\M4A1.ltc", "M4A1.ltc"},
        {"\\M4A1.ltc", "M4A1.ltc"},
        {"PV-M4A1", "PV-M4A1"},
        {"Models\\", ""},
        {"\\", ""},
        {"", ""},
        {"a/b.ltb", "a/b.ltb"},  // only "\" separates
        // 乗 is "\x81\x5c" in GBK: the "\" byte inside it is no separator.
        {"Models\\\x81\x5c.ltb", "\x81\x5c.ltb"},
        {"Models\\A\x81\x5c"
         "B.ltb",
         "A\x81\x5c"
         "B.ltb"},
        {"\x81\x5c.ltb", "\x81\x5c.ltb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fileNameOf(c.path), c.name) << c.path;
}

}  // namespace
}  // namespace qm318
