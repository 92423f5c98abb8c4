// The names an export makes from a weapon's name: the same on every platform, and names Windows
// keeps as written. The rules are checked against a table, against every short name over the bytes
// that matter, and by exporting weapons of such names on the platform the test runs on.

#include "export/export_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "export/bulk_export.h"
#include "loader/weapon_table_loader.h"
#include "platform/file_system.h"
#include "platform/windows_path.h"
#include "support/temp_dir.h"
#include "text/encoding.h"

#if !defined(_WIN32)
#include <unicode/uchar.h>
#endif

namespace qm318 {
namespace {

namespace fs = std::filesystem;
using test_support::genericUtf8Of;
using test_support::readBytes;
using test_support::TempDir;
using test_support::utf8Of;

std::string gbk(const std::string& utf8) {
    return utf8ToGbk(utf8);
}

// Whether Windows keeps a name (UTF-16) as written and takes it for a file of its own: the rules
// of the Windows file layer (file_system_windows.cpp), written again here.
bool windowsKeeps(const std::u16string& name) {
    if (name.empty() || name == u"." || name == u"..") return false;
    if (name.back() == u'.' || name.back() == u' ') return false;
    for (const char16_t c : name) {
        if (c < 0x20 || std::u16string_view(u"<>:\"|?*\\/").find(c) != std::u16string_view::npos)
            return false;
    }
    std::u16string base = name.substr(0, name.find(u'.'));
    while (!base.empty() && base.back() == u' ')
        base.pop_back();
    for (char16_t& c : base)
        if (c >= u'a' && c <= u'z') c = char16_t(c - 0x20);
    for (const std::u16string_view device :
         {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"}) {
        if (base == device) return false;
    }
    const bool numbered =
        base.size() == 4 && (base.starts_with(u"COM") || base.starts_with(u"LPT"));
    return !(numbered && std::u16string_view(u"0123456789\u00b9\u00b2\u00b3").find(base[3]) !=
                             std::u16string_view::npos);
}

TEST(ExportNameOf, MakesEachNameOneWindowsKeeps) {
    struct Case {
        std::string name;  // GBK
        std::string made;  // GBK
    };
    const std::vector<Case> cases = {
        // Forbidden characters become their full-width forms.
        {gbk("AK47:测试?"), gbk("AK47：测试？")},
        {gbk("M4A1*《星>|"), gbk("M4A1＊《星＞｜")},
        {gbk("a\"b<c"), gbk("a＂b＜c")},
        // Control characters, which GBK has no visible form of, become "_".
        {"A\tB\x01", "A_B_"},
        {"\x1f", "_"},
        {std::string("A\0B", 3), "A_B"},
        // Dots and blanks at the end, which Windows drops, become full-width.
        {gbk("AK. "), gbk("AK．　")},
        {"AK...", gbk("AK．．．")},
        {".", gbk("．")},
        {"..", gbk("．．")},
        {gbk("A.\\B "), gbk("A．\\B　")},
        {" a.b", " a.b"},  // elsewhere they stay
        // Device names, alone or before a "." or blanks, get "_" after the device's word.
        {"CON", "CON_"},
        {"con.txt", "con_.txt"},
        {"Con .x", "Con_ .x"},
        {"prn.a.b", "prn_.a.b"},
        {"aux", "aux_"},
        {"NUL", "NUL_"},
        {"COM1", "COM1_"},
        {"lpt9.txt", "lpt9_.txt"},
        {"COM0", "COM0_"},
        {"CONIN$", "CONIN$_"},
        {"conout$.x", "conout$_.x"},
        {"A\\CON\\B", "A\\CON_\\B"},
        {"A/nul.txt", "A/nul_.txt"},
        {"CON.", gbk("CON．")},  // not a device once the dot stays
        {"COM10", "COM10"},
        {"CONSOLE", "CONSOLE"},
        {"XCON", "XCON"},
        {"COM", "COM"},
        {"CON_", "CON_"},
        // Separators stay as they are, doubled ones too.
        {"A\\B", "A\\B"},
        {"A/B", "A/B"},
        {"\\A\\\\B\\", "\\A\\\\B\\"},
        {"", ""},
        // Only whole characters count: "\x81\x7c" and "\x81\x5c" are characters of their own.
        {"x\x81\x7c|", "x\x81\x7c" + gbk("｜")},
        {"\x81\x5c", "\x81\x5c"},
        {"\x81\x5c:", "\x81\x5c" + gbk("：")},
        // A lead byte with no second byte is no GBK: it becomes "_", and what follows stays a
        // character of its own.
        {"\x81:", "_" + gbk("：")},
        {"\x81", "_"},
        {"A\x81/B", "A_/B"},
        {"\x81.", "_" + gbk("．")},
        {"\x80\xff", "\x80\xff"},  // single bytes that begin no character
        // Names that need nothing stay as they are.
        {gbk("AK47-黑龙"), gbk("AK47-黑龙")},
        {gbk("M4A1-S (2)"), gbk("M4A1-S (2)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(gbkToUtf8(c.name));
        EXPECT_EQ(exportNameOf(c.name), c.made) << gbkToUtf8(exportNameOf(c.name));
        EXPECT_EQ(exportNameOf(c.made), c.made) << "made once, left as it is";
    }
}

// The replacements are GBK characters (code page 936), converted both ways by the project's own
// conversions, ICU's on Linux and the system's on Windows.
TEST(ExportNameOf, ReplacementsAreTheFullWidthFormsInGbk) {
    const std::map<std::string, std::string> fullWidth = {
        {":", "："}, {"*", "＊"}, {"?", "？"},   {"\"", "＂"},  {"<", "＜"},
        {">", "＞"}, {"|", "｜"}, {"a.", "a．"}, {"a ", "a　"},
    };
    for (const auto& [name, made] : fullWidth) {
        SCOPED_TRACE(name);
        const std::string gbkMade = exportNameOf(name);
        EXPECT_EQ(gbkToUtf8(gbkMade), made);
        EXPECT_EQ(utf8ToGbk(made), gbkMade);
    }
    EXPECT_EQ(toUtf16(exportNameOf(":")), u"\uff1a");
    EXPECT_EQ(toUtf16(exportNameOf("a ")), u"a\u3000");
    EXPECT_EQ(toUtf16(exportNameOf("a.")), u"a\uff0e");
}

// Every two-byte character whose second byte is "\" or "|" is one character in UTF-16 too, so
// that leaving it whole leaves no separator and no forbidden character.
TEST(ExportNameOf, LeavesCharactersWhoseSecondByteIsASeparatorOrABar) {
    for (int lead = 0x81; lead <= 0xfe; ++lead) {
        for (const char trail : {'\\', '|'}) {
            const std::string character = {char(lead), trail};
            SCOPED_TRACE(lead);
            EXPECT_EQ(exportNameOf(character), character);
            const std::u16string units = toUtf16(character);
            ASSERT_EQ(units.size(), 1u);
            EXPECT_GE(units[0], 0x80);
        }
    }
}

// Every name of up to four bytes over the bytes that matter: what is made keeps the names between
// separators, is made again as it is, each of its names is one Windows keeps, and the file layer
// of this platform takes the whole path.
TEST(ExportNameOf, EveryShortNameBecomesAPathWindowsKeeps) {
    const std::string bytes = {'\0',   '\x01', '\x1f', ' ',    '.',    ':',    '|',
                               '\\',   '/',    'C',    'O',    'N',    'a',    '_',
                               '\x40', '\x80', '\x81', '\xa3', '\xba', '\xfe', '\xff'};
    std::size_t names = 0;
    std::string name;
    const auto check = [&](const std::string& n) {
        ++names;
        const std::string made = exportNameOf(n);
        ASSERT_EQ(exportNameOf(made), made) << n;
        const std::vector<std::string> before = splitGbkNames(n);
        const std::vector<std::string> after = splitGbkNames(made);
        ASSERT_EQ(after.size(), before.size()) << n;
        for (const std::string& part : after)
            ASSERT_TRUE(windowsKeeps(toUtf16(part))) << n << " -> " << made;
        if (!after.empty()) {
            ASSERT_TRUE(systemNames(made).has_value()) << n;
        }
    };
    for (const char a : bytes) {
        check({a});
        for (const char b : bytes) {
            check({a, b});
            for (const char c : bytes) {
                check({a, b, c});
                for (const char d : bytes)
                    check({a, b, c, d});
            }
        }
    }
    EXPECT_GT(names, 100000u);
}

TEST(ExportNameKey, TellsWhichNamesLeadToOneFolder) {
    const auto same = [](const std::string& a, const std::string& b) {
        return exportNameKey(exportNameOf(a)) == exportNameKey(exportNameOf(b));
    };
    EXPECT_TRUE(same("AK47", "ak47"));
    EXPECT_TRUE(same(gbk("ＡＫ-Ω-Ж-Ⅹ"), gbk("ａｋ-ω-ж-ⅹ")));  // letters Windows folds too
    EXPECT_TRUE(same("A/B", "a\\\\b\\"));
    EXPECT_TRUE(same("A:", gbk("A：")));
    EXPECT_TRUE(same("A.", gbk("A．")));
    EXPECT_TRUE(same("\x81", "_"));
    EXPECT_FALSE(same("AK", "AK47"));
    EXPECT_FALSE(same("A B", "AB"));
    EXPECT_FALSE(same("\x81\x7c", "\x81\x7d"));
    EXPECT_FALSE(same("A\x81\x41", "A\x81\x61"));  // a second byte is no letter of its own
}

#if !defined(_WIN32)
// Every letter of GBK whose other case (ICU's simple case mapping) GBK has too folds with it.
TEST(ExportNameKey, FoldsEveryLetterGbkHasInBothCases) {
    std::map<char16_t, std::string> gbkOf;  // every character of GBK that is one UTF-16 unit
    for (int byte = 1; byte < 0x80; ++byte)
        gbkOf[char16_t(byte)] = std::string(1, char(byte));
    for (int lead = 0x81; lead <= 0xfe; ++lead) {
        for (int trail = 0x40; trail <= 0xfe; ++trail) {
            if (trail == 0x7f) continue;
            const std::string character = {char(lead), char(trail)};
            const std::u16string units = toUtf16(character);
            if (units.size() == 1 && units[0] != 0xfffd) gbkOf.emplace(units[0], character);
        }
    }
    std::size_t pairs = 0;
    for (const auto& [unit, character] : gbkOf) {
        for (const UChar32 other : {u_toupper(unit), u_tolower(unit)}) {
            if (other == unit || other > 0xffff || !gbkOf.contains(char16_t(other))) continue;
            ++pairs;
            EXPECT_EQ(exportNameKey(character), exportNameKey(gbkOf.at(char16_t(other))))
                << std::hex << int(unit) << " " << other;
        }
    }
    EXPECT_GT(pairs, 2 * (26 + 26 + 24 + 33));
    // And nothing else folds.
    for (const auto& [unit, character] : gbkOf) {
        const std::u16string key = exportNameKey(character);
        if (key.size() == 1 && key[0] != unit) {
            EXPECT_TRUE(u_tolower(unit) == key[0] || u_toupper(key[0]) == unit)
                << std::hex << int(unit);
        }
    }
}
#endif

TEST(WeaponFolderNames, GiveWeaponsOfOneNameFoldersOfTheirOwn) {
    struct Case {
        std::string why;
        std::vector<std::pair<std::string, std::string>> weapons;  // name, index (UTF-8)
        std::vector<std::string> folders;                          // UTF-8; "*" marks renamed
    };
    const std::vector<Case> cases = {
        {"names of their own", {{"AK", "1"}, {"M4", "2"}}, {"AK", "M4"}},
        {"a name twice", {{"AK", "1"}, {"AK", "2"}, {"M4", "3"}}, {"AK (1)*", "AK (2)*", "M4"}},
        {"name and index twice",
         {{"AK", "1"}, {"AK", "1"}, {"AK", "2"}, {"AK", "1"}},
         {"AK (1)*", "AK (1) (2)*", "AK (2)*", "AK (1) (3)*"}},
        {"a weapon's own name is what a renamed one would take",
         {{"AK", "1"}, {"AK (1)", "9"}, {"AK", "2"}},
         {"AK (1) (2)*", "AK (1)", "AK (2)*"}},
        {"names that differ in letter case only",
         {{"Twin-AK", "1"}, {"TWIN-ak", "2"}},
         {"Twin-AK (1)*", "TWIN-ak (2)*"}},
        {"names that are one once made names Windows keeps",
         {{"A:", "1"}, {"A：", "2"}, {"CON", "3"}},
         {"A： (1)*", "A： (2)*", "CON_"}},
        {"the index made a name too", {{"A", "1?"}, {"A", "2."}}, {"A (1？)*", "A (2.)*"}},
        {"no weapons", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<std::string> texts;
        for (const auto& [name, index] : c.weapons) {
            texts.push_back(gbk(name));
            texts.push_back(gbk(index));
        }
        std::vector<NamedWeapon> weapons;
        for (std::size_t i = 0; i < texts.size(); i += 2)
            weapons.push_back({texts[i], texts[i + 1]});
        std::vector<std::string> folders;
        for (const WeaponFolder& folder : weaponFolderNames(weapons))
            folders.push_back(gbkToUtf8(folder.path) + (folder.renamed ? "*" : ""));
        EXPECT_EQ(folders, c.folders);
    }
}

// Weapons of such names exported on this platform, one at a time and all at once: the same tree
// on every platform, each weapon's folder and record text where the names say.
TEST(ExportNames, WeaponsOfNamesWindowsCannotUseExport) {
    const std::vector<std::string> names = {"AK47:测试?", "M4A1*《星>|", "CON", "AK. ", ".."};
    std::string lta;
    for (std::size_t i = 0; i < names.size(); ++i) {
        lta += "(Weapon\r\n (WeaponName \"" + names[i] + "\" )\r\n (WeaponIndex " +
               std::to_string(i + 1) + " )\r\n (PViewModelFileName \"Models\\PV\" )\r\n";
    }
    const WeaponTablePtr table = buildWeaponTable(utf8ToGbk(lta));
    TempDir dir;
    fs::create_directories(dir.path() / "rez" / "Models");
    dir.write("rez/Models/PV.LTB", "model");
    const std::string rezRoot = gbk(utf8Of(dir.path() / "rez")) + "\\";
    const std::vector<ExportKind> kinds = {ExportKind::PvModel, ExportKind::Parameters};

    const std::vector<std::string> made = {"AK47：测试？", "M4A1＊《星＞｜", "CON_", "AK．　",
                                           "．．"};
    std::map<std::string, std::string> expected;
    for (std::size_t i = 0; i < names.size(); ++i) {
        expected[made[i]] = "<folder>";
        expected[made[i] + "/PV-模型贴图"] = "<folder>";
        expected[made[i] + "/PV-模型贴图/PV.LTB"] = "model";
        expected[made[i] + "/" + made[i] + "[QM参数].txt"] = gbkToUtf8(table->recordText(i + 1));
    }
    const auto treeOf = [](const fs::path& root) {
        std::map<std::string, std::string> entries;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
            entries[genericUtf8Of(entry.path().lexically_relative(root))] =
                entry.is_directory() ? "<folder>" : gbkToUtf8(readBytes(entry.path()));
        }
        return entries;
    };

    // One at a time, as the window's export button and `qm318 export INDEX` export.
    const fs::path single = dir.path() / "single";
    fs::create_directories(single);
    for (std::size_t row = 1; row <= names.size(); ++row) {
        SCOPED_TRACE(names[row - 1]);
        const WeaponExport result =
            exportWeapon(snapshotOf(*table, row, rezRoot, gbk(utf8Of(single)) + "\\",
                                    std::string(table->recordText(row))),
                         kinds);
        EXPECT_TRUE(result.failureMessages.empty());
    }
    EXPECT_EQ(treeOf(single), expected);

    // All at once, as the window's export of many weapons and `qm318 export --all` export.
    const fs::path all = dir.path() / "all";
    fs::create_directories(all);
    const BulkExportSummary summary =
        exportWeapons(table, {1, 2, 3, 4, 5}, rezRoot, gbk(utf8Of(all)) + "\\", kinds, {});
    EXPECT_EQ(summary.weapons, names.size());
    EXPECT_TRUE(summary.failures.empty());
    EXPECT_EQ(treeOf(all), expected);
}

}  // namespace
}  // namespace qm318
