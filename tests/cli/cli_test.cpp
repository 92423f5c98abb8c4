// The qm318 program run as a user runs it, on generated data files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "loader/weapon_table_loader.h"
#include "sample_data.h"
#include "sample_lzma.h"
#include "support/cli_run.h"
#include "support/temp_dir.h"
#include "text/encoding.h"
#include "texture/dtx_reader.h"

namespace qm318 {
namespace {

using test_support::CliRun;
using test_support::lineCount;
using test_support::readBytes;
using test_support::runCli;
using test_support::TempDir;

// Generated data file with the given number of records, using CRLF or LF line ends as asked.
std::string sample(std::size_t records, bool crlf) {
    SampleOptions options;
    options.records = records;
    options.crlf = crlf;
    return generateSampleLta(options);
}

TEST(Cli, TableIsTheSameForLfAndCrLfFilesAndLeavesThemUntouched) {
    TempDir dir;
    const std::string lf = sample(30, false);
    dir.write("lf.lta", lf);
    dir.write("crlf.lta", sample(30, true));
    // runCli runs the program in dir with the given argument line. Both runs must print the same
    // bytes, so line ends do not change the table.
    const CliRun fromLf = runCli(dir, "table lf.lta");
    const CliRun fromCrLf = runCli(dir, "table crlf.lta");
    ASSERT_EQ(fromLf.status, 0) << fromLf.err;
    EXPECT_EQ(fromLf.out, fromCrLf.out);
    // Without --all-rows only the 30 weapons are printed. The run below adds the leading text row
    // and the sentinel row, which makes 32 lines.
    EXPECT_EQ(lineCount(fromLf.out), 30u);
    EXPECT_EQ(fromLf.err, "");
    EXPECT_EQ(readBytes(dir.path() / "lf.lta"), lf) << "the data file is never changed";

    const CliRun all = runCli(dir, "table --all-rows lf.lta");
    EXPECT_EQ(lineCount(all.out), 32u);
    // The sentinel row appears only with --all-rows, and its second cell is 9999.
    EXPECT_NE(all.out.find("[\"BY：青石匠\",\"9999\""), std::string::npos);
}

TEST(Cli, FormatsSearchAndShow) {
    TempDir dir;
    // The text is UTF-8 here; the tool reads the file as GBK.
    dir.write(
        "QM318.LTA",
        utf8ToGbk("(Weapon\n (WeaponIndex 7 )\n (WeaponName \"AK, \\\"47\\\" 黄金\" )\n"
                  " (WeaponClass 3 )\n(Weapon\n (WeaponIndex 8 )\n (WeaponName \"m4\\ta\" )\n"));

    // With no FILE argument the tool reads QM318.LTA from the current folder, and JSON lines are
    // the default format.
    const CliRun jsonl = runCli(dir, "table");  // QM318.LTA in the current folder by default
    ASSERT_EQ(jsonl.status, 0) << jsonl.err;
    // The name cell stops before the first escaped quote, so it holds 'AK, \', which JSON writes
    // with a doubled backslash. Columns 3 to 31 are empty, and each is printed as "".
    std::string firstRow = R"(["AK, \\","7","3")";
    for (int c = 3; c < 32; ++c)
        firstRow += R"(,"")";
    EXPECT_EQ(jsonl.out.substr(0, jsonl.out.find('\n')), firstRow + "]");

    const CliRun csv = runCli(dir, "search AK --format csv");
    EXPECT_EQ(csv.status, 0);
    // The CSV row after the title line quotes the name because it holds a comma, and leaves its
    // backslash as it is.
    EXPECT_EQ(csv.out.substr(csv.out.find('\n') + 1, 12), "\"AK, \\\",7,3,");

    const CliRun byIndex = runCli(dir, "search 8 --by index --format tsv");
    // With --by index the query 8 is matched against the index column. Its first title has four
    // Chinese characters, which take 12 bytes in UTF-8.
    EXPECT_EQ(lineCount(byIndex.out), 2u);  // titles and one row
    EXPECT_EQ(byIndex.out.substr(0, 12), "武器名称");

    const CliRun show = runCli(dir, "show 8");
    EXPECT_EQ(show.status, 0);
    // show prints the record with CRLF line ends and a blank line at the end, even though the file
    // uses LF.
    EXPECT_EQ(show.out, "(Weapon\r\n (WeaponIndex 8 )\r\n (WeaponName \"m4\\ta\" )\r\n\r\n");

    const CliRun sentinel = runCli(dir, "show 9999");
    // The sentinel index is not shown as a weapon. It gives status 1 with nothing on stdout and a
    // message on stderr, as an index that no record has does too.
    EXPECT_EQ(sentinel.status, 1);
    EXPECT_EQ(sentinel.out, "");
    EXPECT_NE(sentinel.err, "");
    EXPECT_EQ(runCli(dir, "show 12345").status, 1);
}

TEST(Cli, JsonLinesEscapeWhatJsonRequires) {
    TempDir dir;
    // The name holds a backslash, a TAB, byte 0x01, a GBK character and DEL, and the class holds
    // 0x1f, backspace and form feed.
    dir.write("QM318.LTA",
              "(Weapon\r\n (WeaponIndex 7 )\r\n (WeaponName \"a\\b\tc\x01"
              "d\xc4\xa3/\x7f\" )\r\n (WeaponClass x\x1fy\b\f )\r\n");
    const CliRun jsonl = runCli(dir, "table");
    ASSERT_EQ(jsonl.status, 0) << jsonl.err;
    EXPECT_EQ(jsonl.out.substr(0, jsonl.out.find(",\"\"")),
              "[\"a\\\\b\\tc\\u0001d模/\x7f\",\"7\",\"x\\u001fy\\b\\f\"");
}

TEST(Cli, BadInputGivesOneLineOnStderrAndStatus2) {
    TempDir dir;
    // A missing file, a folder given as FILE, a bad format, a missing QUERY or INDEX, an unknown
    // command and an unknown flag are each usage errors: status 2, nothing on stdout, exactly one
    // line on stderr.
    for (const char* arguments : {"table missing.lta", "table .", "table --format xml", "search",
                                  "show", "frobnicate", "table --no-such-flag"}) {
        const CliRun run = runCli(dir, arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_EQ(run.out, "") << arguments;
        EXPECT_EQ(lineCount(run.err), 1u) << arguments << ": " << run.err;
    }
    // Help, at the top level and for each command, exits 0 and writes its usage text to stdout.
    for (const char* arguments : {"--help", "table --help", "search --help", "show --help"}) {
        const CliRun run = runCli(dir, arguments);
        EXPECT_EQ(run.status, 0) << arguments;
        EXPECT_NE(run.out.find("Usage"), std::string::npos) << arguments;
    }
}

// A data file of two weapons and a REZ tree spelled in other letter case than the file.
void writeExportFixture(const TempDir& dir) {
    // AK47 has a PV model and a PV render style but no single render style. M4's model is in no
    // file of the tree, and the tree's names use a different letter case than the cells.
    dir.write("QM318.LTA",
              "(Weapon\n (WeaponName \"AK47\" )\n (WeaponIndex 5 )\n"
              " (PViewModelFileName \"Models\\PLAYERVIEW\\PV-AK\" )\n"
              " (PViewRenderStyleFileName \"RS\\PV\\ak.ltc\" )\n"
              "(Weapon\n (WeaponName \"M4\" )\n (WeaponIndex 6 )\n"
              " (PViewModelFileName \"Models\\PLAYERVIEW\\PV-M4\" )\n");
    std::filesystem::create_directories(dir.path() / "rez" / "models" / "playerview");
    std::filesystem::create_directories(dir.path() / "rez" / "rs" / "pv");
    dir.write("rez/models/playerview/pv-ak.ltb", "ak model");
    dir.write("rez/rs/pv/AK.LTC", "ak style");
}

TEST(Cli, ExportPrintsEachJobsMessageInCheckBoxOrder) {
    TempDir dir;
    writeExportFixture(dir);
    // With no kind flags, export runs the PV model kind and the parameters kind, and prints one
    // line for each.
    const CliRun defaults = runCli(dir, "export 5 --rez rez --out out");
    EXPECT_EQ(defaults.status, 0) << defaults.err;
    EXPECT_EQ(defaults.out, "导出 PV-模型贴图 成功\n导出 武器QM318参数 成功\n");
    // The copy is named by the cell with ".LTB" added, not by the tree's lower-case name, under
    // out/NAME/PV-模型贴图.
    EXPECT_EQ(readBytes(dir.path() / test_support::utf8Path("out/AK47/PV-模型贴图/PV-AK.LTB")),
              "ak model");

    // Only the flagged kinds run. Params prints nothing, so in check-box order it comes after the
    // single render style and is stopped with it.
    const CliRun styles = runCli(dir, "export 5 --params --pv-rs --single-rs --rez rez --out out");
    EXPECT_EQ(styles.status, 1);  // no single render style: the check stops the later box
    EXPECT_EQ(styles.out, "导出 PV-RS 成功\n当前没选中 或当前武器没有 单-RS 请取消勾选再试\n");
    // The render style is copied under the cell's file name, ak.ltc, although the tree holds
    // AK.LTC.
    EXPECT_EQ(readBytes(dir.path() / "out" / "AK47" / "PV-RS" / "ak.ltc"), "ak style");

    // A model cell whose file the tree lacks makes the job print its failure, and the run ends
    // with status 1.
    const CliRun missingModel = runCli(dir, "export 6 --rez rez --out out --pv-model");
    EXPECT_EQ(missingModel.status, 1);
    EXPECT_EQ(missingModel.out, "导出失败\n");

    // An index that no record has gives status 1, not 2.
    EXPECT_EQ(runCli(dir, "export 7 --rez rez --out out").status, 1);
    for (const char* bad :
         {"export --rez rez --out out", "export 5 --out out", "export 5 --rez nowhere --out out",
          "export 5 --rez rez --out out x.lta", "export 5 6 --all --rez rez --out out"}) {
        const CliRun run = runCli(dir, bad);
        EXPECT_EQ(run.status, 2) << bad;
        EXPECT_EQ(lineCount(run.err), 1u) << bad << ": " << run.err;
    }
}

TEST(Cli, ExportAllTwiceGivesTheSameTree) {
    TempDir dir;
    writeExportFixture(dir);
    // Lists every entry under all/ with its bytes, marking a folder with "/". The list is sorted
    // because the order of directory iteration is unspecified.
    const auto tree = [&] {
        std::vector<std::string> files;
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(dir.path() / "all")) {
            files.push_back(entry.path().string() + "=" +
                            (entry.is_regular_file() ? readBytes(entry.path()) : "/"));
        }
        std::sort(files.begin(), files.end());
        return files;
    };
    const CliRun first = runCli(dir, "export --all --rez rez --out all");
    EXPECT_EQ(first.status, 1);  // M4's model is missing from the tree
    // Only the weapon with a failure prints its messages, successes included. The last line counts
    // the weapons with and without a failure.
    EXPECT_EQ(first.out,
              "6 M4: 导出失败\n6 M4: 导出 武器QM318参数 成功\n"
              "exported 2 weapons: 1 without a failure, 1 with one\n");
    const auto once = tree();
    // A second export into the same folder prints the same lines and leaves the same entries and
    // bytes.
    EXPECT_EQ(runCli(dir, "export --all --rez rez --out all").out, first.out);
    EXPECT_EQ(tree(), once);
    EXPECT_EQ(once.size(), 7u);  // two weapon folders, two PV folders, a model, two texts

    // --search limits the export to matching weapons. Only AK47 matches, so the status is 0 and no
    // M4 folder is made.
    const CliRun searched = runCli(dir, "export --all --search ak --rez rez --out some");
    EXPECT_EQ(searched.status, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "some" / "M4"));
}

TEST(Cli, ExportAllGivesWeaponsOfOneNameFoldersOfTheirOwn) {
    TempDir dir;
    writeExportFixture(dir);
    // A second AK47 with a model of its own, and a weapon whose name Windows takes for a device.
    std::string lta = readBytes(dir.path() / "QM318.LTA");
    // Adds a second AK47 with index 8 and a weapon named con, both pointing at Models\PV-AK.
    lta +=
        "(Weapon\n (WeaponName \"AK47\" )\n (WeaponIndex 8 )\n"
        " (PViewModelFileName \"Models\\PV-AK\" )\n"
        "(Weapon\n (WeaponName \"con\" )\n (WeaponIndex 9 )\n"
        " (PViewModelFileName \"Models\\PV-AK\" )\n";
    dir.write("QM318.LTA", lta);
    // Both added weapons find their model at rez/models/PV-AK.LTB. The first AK47's model stays
    // under models/playerview.
    dir.write("rez/models/PV-AK.LTB", "another ak model");
    // Searching the PV model column for pv-ak picks the three AK-model weapons and leaves M4 out.
    const CliRun run = runCli(dir, "export --all --search pv-ak --by pv-model --rez rez --out all");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out,
              "exported 3 weapons: 3 without a failure, 0 with one; 2 of them share their name "
              "with another weapon exported, each went to a folder \"NAME (INDEX)\"\n");
    const auto file = [&](const char* path) {
        return readBytes(dir.path() / "all" / test_support::utf8Path(path));
    };
    // Each AK47 gets a folder "NAME (INDEX)" holding its own model copy and its own record text,
    // and no plain AK47 folder is left.
    EXPECT_EQ(file("AK47 (5)/PV-模型贴图/PV-AK.LTB"), "ak model");
    EXPECT_EQ(file("AK47 (8)/PV-模型贴图/PV-AK.LTB"), "another ak model");
    EXPECT_TRUE(file("AK47 (5)/AK47[QM参数].txt")
                    .starts_with("(Weapon\r\n (WeaponName \"AK47\" )\r\n (WeaponIndex 5 )"));
    EXPECT_TRUE(file("AK47 (8)/AK47[QM参数].txt")
                    .starts_with("(Weapon\r\n (WeaponName \"AK47\" )\r\n (WeaponIndex 8 )"));
    // The device name con becomes the folder con_.
    EXPECT_EQ(file("con_/PV-模型贴图/PV-AK.LTB"), "another ak model");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "all" / "AK47"));
}

TEST(Cli, AssetsListsEachFileWithItsStatus) {
    TempDir dir;
    writeExportFixture(dir);
    // One row per file with its status. The found path is the tree's own spelling, relative to
    // --rez.
    const CliRun tsv = runCli(dir, "assets 5 --rez rez --format tsv");
    EXPECT_EQ(tsv.status, 0) << tsv.err;
    // TSV writes a backslash as "\\"; the PV model's variants are listed only when found.
    EXPECT_EQ(tsv.out,
              "index\tname\tcolumn\tvalue\tstatus\tfound path\n"
              "5\tAK47\tPV-模型路径\tModels\\\\PLAYERVIEW\\\\PV-AK.LTB\tfound\t"
              "models\\\\playerview\\\\pv-ak.ltb\n"
              "5\tAK47\tPV-RS\tRS\\\\PV\\\\ak.ltc\tfound\trs\\\\pv\\\\AK.LTC\n");

    // JSON lines print no title line. A missing file has status missing and an empty found path.
    const CliRun jsonl = runCli(dir, "assets 6 --rez rez");
    EXPECT_EQ(jsonl.status, 0);
    EXPECT_EQ(jsonl.out,
              "[\"6\",\"M4\",\"PV-模型路径\",\"Models\\\\PLAYERVIEW\\\\PV-M4.LTB\","
              "\"missing\",\"\"]\n");

    // --all --missing keeps only the missing rows over all weapons. --search m4 gives the same
    // output, since only M4 has a missing file.
    const CliRun csv = runCli(dir, "assets --all --missing --rez rez --format csv");
    EXPECT_EQ(csv.status, 0);
    EXPECT_EQ(csv.out,
              "index,name,column,value,status,found path\n"
              "6,M4,PV-模型路径,Models\\PLAYERVIEW\\PV-M4.LTB,missing,\n");
    EXPECT_EQ(runCli(dir, "assets --all --search m4 --rez rez --format csv").out, csv.out);

    // An index that no record has gives 1. Each misuse below gives 2 with a single stderr line.
    EXPECT_EQ(runCli(dir, "assets 7 --rez rez").status, 1);
    for (const char* bad : {"assets --rez rez", "assets 5", "assets 5 --rez nowhere",
                            "assets 5 --rez rez missing.lta", "assets 5 --search a --rez rez",
                            "assets 5 --rez rez --format xml"}) {
        const CliRun run = runCli(dir, bad);
        EXPECT_EQ(run.status, 2) << bad;
        EXPECT_EQ(run.out, "") << bad;
        EXPECT_EQ(lineCount(run.err), 1u) << bad << ": " << run.err;
    }
}

// The fields of a TSV line.
std::vector<std::string> tsvFields(const std::string& line) {
    // The list starts with one empty field, and each TAB opens another. A line without TAB gives
    // one field, and an empty line gives one empty field.
    std::vector<std::string> fields(1);
    for (const char c : line) {
        if (c == '\t') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// What `qm318 export --all` prints for the render-style and model kinds follows from what
// `qm318 assets --all` finds: a kind fails exactly when its main file is missing, and a kind whose
// cell is empty stops the later ones.
TEST(Cli, AssetsAgreesWithWhatExportFinds) {
    // Forty generated weapons and a tree that lacks about 30 percent of their files.
    TempDir dir;
    SampleOptions options;
    options.records = 40;
    const std::string lta = generateSampleLta(options);
    dir.write("QM318.LTA", lta);
    RezTreeOptions tree;
    tree.missingPercent = 30;
    writeSampleRezTree(*buildWeaponTable(lta), dir.path() / "rez", tree);

    const CliRun assets = runCli(dir, "assets --all --rez rez --format tsv");
    ASSERT_EQ(assets.status, 0) << assets.err;
    // These three arrays are parallel: index k is the same kind, in check-box order, with its
    // assets column title, its failure message and the name in its check message.
    const std::string titles[] = {"PV-模型路径", "单-模型路径", "PV-RS", "单-RS"};
    const std::string failures[] = {"导出失败", "导出 单-模型贴图 失败", "导出 PV-RS 失败",
                                    "导出 单_RS 失败"};
    const std::string checks[] = {"PV-模型", "单-模型", "PV-RS", "单-RS"};
    // Per weapon, in order of first appearance: the status of each kind's main file.
    std::vector<std::string> weapons;
    std::map<std::string, std::map<std::string, std::string>> mainStatus;
    // Starts after the title line. Each TSV row is split into index, name, column, value, status
    // and found path.
    std::size_t lineStart = assets.out.find('\n') + 1;
    while (lineStart < assets.out.size()) {
        const std::size_t lineEnd = assets.out.find('\n', lineStart);
        const std::vector<std::string> f =
            tsvFields(assets.out.substr(lineStart, lineEnd - lineStart));
        lineStart = lineEnd + 1;
        // who is "INDEX NAME", the prefix export --all puts before each of a weapon's lines.
        const std::string who = f[0] + " " + f[1];
        if (mainStatus.find(who) == mainStatus.end()) weapons.push_back(who);
        // The first row of a column is its main file (the PV model's variants come after it).
        mainStatus[who].try_emplace(f[2], f[4]);
    }
    std::string expected;
    std::size_t failedWeapons = 0;
    for (const std::string& who : weapons) {
        std::string lines;
        // A column missing from the listing means an empty cell, which makes export print the
        // check message and stop. A missing main file adds the kind's failure message, and the
        // later kinds still run.
        for (std::size_t k = 0; k < 4; ++k) {
            const auto status = mainStatus[who].find(titles[k]);
            if (status == mainStatus[who].end()) {
                lines += who + ": 当前没选中 或当前武器没有 " + checks[k] + " 请取消勾选再试\n";
                break;
            }
            if (status->second == "missing") lines += who + ": " + failures[k] + "\n";
        }
        // A weapon that failed prints every message of its run, successes too.
        if (lines.empty()) continue;
        // Only weapons that printed something are counted, and the summary line must show this
        // number.
        ++failedWeapons;
        expected += lines;
    }
    // The four file kinds are flagged and params is not, so every printed message comes from a
    // kind compared above.
    const CliRun exported = runCli(
        dir, "export --all --rez rez --out out --pv-model --single-model --pv-rs --single-rs");
    std::string failuresOnly;
    // Keeps the lines that do not contain 成功 and are not the summary, each with its newline, to
    // compare with the expected failures.
    for (std::size_t at = 0; at < exported.out.size();) {
        const std::size_t end = exported.out.find('\n', at);
        const std::string line = exported.out.substr(at, end - at + 1);
        if (line.find("成功") == std::string::npos && !line.starts_with("exported ")) {
            failuresOnly += line;
        }
        at = end + 1;
    }
    EXPECT_GT(failedWeapons, 5u);
    EXPECT_EQ(failuresOnly, expected);
    EXPECT_NE(exported.out.find(std::to_string(failedWeapons) + " with one"), std::string::npos);
}

TEST(Cli, TextureWritesAMipmapAsPngAndSaysWhatItIs) {
    TempDir dir;
    DtxHeader header;
    // An 8 x 4 DXT5 texture with four mipmaps.
    header.width = 8;
    header.height = 4;
    header.mipmapCount = 4;
    header.pixelFormat = std::uint8_t(DtxFormat::Dxt5);
    // 8 x 4 (2 blocks), 4 x 2, 2 x 1, 1 x 1 (a block each).
    dir.write("gun.dtx", encodeDtxHeader(header) + std::string(16 * 5, '\0'));
    // Holds one block, fewer than the two that mipmap 0 needs.
    dir.write("short.dtx", encodeDtxHeader(header) + std::string(16, '\0'));
    dir.write("text.dtx", "not a texture");

    // Prints the chosen mipmap's width, height and format. Bytes 1 to 3 of a PNG file spell "PNG".
    const CliRun top = runCli(dir, "texture gun.dtx --png top.png");
    EXPECT_EQ(top.status, 0) << top.err;
    EXPECT_EQ(top.out, "8 4 DXT5\n");
    EXPECT_EQ(readBytes(dir.path() / "top.png").substr(1, 3), "PNG");
    // Mipmap 3 is the last of four, 1 x 1, and mipmap 2 is 2 x 1.
    const CliRun smallest = runCli(dir, "texture gun.dtx --png small.png --mip 3");
    EXPECT_EQ(smallest.out, "1 1 DXT5\n");
    EXPECT_EQ(runCli(dir, "texture gun.dtx --png m2.png --mip 2").out, "2 1 DXT5\n");

    // A texture the game stores LZMA-compressed gives its plain twin's picture.
    dir.write("packed.dtx", sample::packLzmaAlone(readBytes(dir.path() / "gun.dtx")));
    const CliRun packed = runCli(dir, "texture packed.dtx --png packed.png");
    EXPECT_EQ(packed.status, 0) << packed.err;
    EXPECT_EQ(packed.out, "8 4 DXT5\n");
    // The PNG made from the packed file must match the plain file's PNG byte for byte.
    EXPECT_EQ(readBytes(dir.path() / "packed.png"), readBytes(dir.path() / "top.png"));

    struct Bad {
        const char* arguments;
        const char* error;
    };
    // Each case fails with status 2 and a stderr line holding its phrase. --mip 4 lies past
    // mipmaps 0 to 3, and -1 is rejected as a value.
    for (const Bad& bad : {
             Bad{"texture gun.dtx --png x.png --mip 4", "there is no mipmap 4"},
             Bad{"texture short.dtx --png x.png", "the file ends before the end of mipmap 0"},
             Bad{"texture text.dtx --png x.png", "not a DTX texture"},
             Bad{"texture missing.dtx --png x.png", "no such file"},
             Bad{"texture gun.dtx --png no/such/folder/x.png", "cannot write"},
             Bad{"texture gun.dtx", "--png"},
             Bad{"texture gun.dtx --png x.png --mip -1", "--mip"},
         }) {
        const CliRun run = runCli(dir, bad.arguments);
        EXPECT_EQ(run.status, 2) << bad.arguments;
        EXPECT_EQ(run.out, "") << bad.arguments;
        EXPECT_EQ(lineCount(run.err), 1u) << bad.arguments << ": " << run.err;
        EXPECT_NE(run.err.find(bad.error), std::string::npos) << run.err;
    }
    // No failing case writes x.png in the test folder.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "x.png"));
}

// A data file of four weapons, out of index order.
void writeSortFixture(const TempDir& dir) {
    // The index order 2, 4, 10, 33 differs from the file order, so a sort is seen in the output.
    dir.write("QM318.LTA", utf8ToGbk("(Weapon\n (WeaponIndex 10 )\n (WeaponName \"M4A1-黑龙\" )\n"
                                     "(Weapon\n (WeaponIndex 2 )\n (WeaponName \"AK47\" )\n"
                                     "(Weapon\n (WeaponIndex 33 )\n (WeaponName \"m4 gold\" )\n"
                                     "(Weapon\n (WeaponIndex 4 )\n (WeaponName \"M4A1\" )\n"));
}

// The names of the printed JSON lines, in order.
std::vector<std::string> namesOf(const std::string& jsonLines) {
    std::vector<std::string> names;
    // Each JSON line begins with '["', so the name runs from two bytes past the line start to the
    // next quote. Empty output gives no names.
    for (std::size_t at = 0; at < jsonLines.size(); at = jsonLines.find('\n', at) + 1) {
        const std::size_t end = jsonLines.find('"', at + 2);
        names.push_back(jsonLines.substr(at + 2, end - at - 2));
    }
    return names;
}

TEST(Cli, SortAndRegularExpressionSearch) {
    TempDir dir;
    writeSortFixture(dir);
    using Names = std::vector<std::string>;
    // Indexes sort by value and names by bytes, so upper case comes before "m4 gold". "2" is
    // column 2, WeaponIndex, and column keys ignore letter case. --sort 1 sorts a search's rows by
    // name.
    const std::vector<std::pair<std::string, Names>> cases = {
        {"table --sort WeaponIndex", {"AK47", "M4A1", "M4A1-黑龙", "m4 gold"}},
        {"table --sort 2:desc", {"m4 gold", "M4A1-黑龙", "M4A1", "AK47"}},
        {"table --sort weaponname", {"AK47", "M4A1", "M4A1-黑龙", "m4 gold"}},
        {"search m4 --sort WeaponIndex:desc", {"m4 gold", "M4A1-黑龙", "M4A1"}},
        {"search \"^m4a1\" --regex", {"M4A1-黑龙", "M4A1"}},
        {"search \"^M4A1-..$\" --regex", {"M4A1-黑龙"}},  // two Chinese characters, two dots
        {"search \"^(10|4)$\" --regex --by index --sort 1", {"M4A1", "M4A1-黑龙"}},
        {"search \"^m4a1\" --sort WeaponName", {}},  // without --regex "^" is a character
        // Backtracks over every split of the name before the "-": still found.
        {"search \"^(.*)(.*)(.*)(.*)(.*)-\" --regex", {"M4A1-黑龙"}},
    };
    // Every case must exit 0 and print exactly these names in this order.
    for (const auto& [arguments, names] : cases) {
        const CliRun run = runCli(dir, arguments);
        EXPECT_EQ(run.status, 0) << arguments << ": " << run.err;
        EXPECT_EQ(namesOf(run.out), names) << arguments;
    }
}

// A cell on which the engine gives up leaves the result undecided: the rows found are printed,
// and one line on stderr and exit status 2 say that rows may be missing.
TEST(Cli, RegularExpressionSearchThatCannotDecideEveryRowSaysSo) {
    TempDir dir;
    // The second weapon's name is 40 a's and '!', which the first branch of the pattern cannot
    // finish on.
    dir.write("QM318.LTA",
              "(Weapon\n (WeaponIndex 1 )\n (WeaponName \"M4A1\" )\n"
              "(Weapon\n (WeaponIndex 2 )\n (WeaponName \"" +
                  std::string(40, 'a') + "!\" )\n");
    // The first branch gives up on the long name, and M4A1 is still found by the second branch.
    // The result is status 2 and one stderr line naming the undecided row.
    const CliRun run = runCli(dir, "search \"^(a+)+$|^m4\" --regex");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(namesOf(run.out), std::vector<std::string>{"M4A1"});
    EXPECT_EQ(lineCount(run.err), 1u) << run.err;
    EXPECT_NE(run.err.find("decide 1 row"), std::string::npos) << run.err;
}

TEST(Cli, HelpReadsAsAPersonWouldWriteIt) {
    TempDir dir;
    struct Case {
        std::string arguments;
        std::vector<std::string> words;
    };
    const std::vector<Case> cases = {
        {"--help",
         {"Usage: qm318 COMMAND [OPTIONS] [FILE]", "\n  table ", "\n  search ", "\n  show ",
          "\n  diff ", "\n  export ", "\n  assets ", "\n  texture ", "\n  model ",
          "QM318.LTA in the current folder", "Examples:"}},
        {"table --help",
         {"Usage: qm318 table [--all-rows] [--sort COLUMN[:desc]] [--format jsonl|tsv|csv] "
          "[FILE]",
          "empty cells last", "   2 WeaponIndex", "  32 RenderStyleFileName", "Examples:"}},
        {"search --help",
         {"Usage: qm318 search QUERY [--by name|index|class|pv-model] [--regex]",
          "\n  --by name|index|class|pv-model\n", "\n  --regex ", "\n  --sort COLUMN[:desc] ",
          "Examples:"}},
        {"show --help", {"Usage: qm318 show INDEX [FILE]", "Example:"}},
        {"diff --help",
         {"Usage: qm318 diff OLD NEW [--format text|tsv|jsonl] [--columns-only] [--key KEY]...",
          "\n  --format text|tsv|jsonl ", "\n  --columns-only ", "\n  --key KEY ",
          "not a data file", "Exit status: 0", "Examples:"}},
        {"export --help",
         {"Usage: qm318 export INDEX --rez DIR --out DIR [KINDS] [FILE]",
          "qm318 export --all [--search QUERY [--by name|index|class|pv-model]]", "\n  --rez DIR ",
          "\n  --out DIR ", "\n  --all ", "\n  --search QUERY ",
          // Each kind on its own line, saying where its files go.
          "\n  --pv-model       the first-person model", "into PV-模型贴图\n",
          "\n  --single-model   the third-person model", "into 单-模型贴图",
          "\n  --pv-rs          the first-person render style (PViewRenderStyleFileName), into "
          "PV-RS\n",
          "\n  --single-rs      the third-person render style (RenderStyleFileName), into "
          "单-RS\n",
          "\n  --params         the weapon's record text, as NAME[QM参数].txt\n", "Examples:"}},
        {"assets --help",
         {"Usage: qm318 assets INDEX --rez DIR", "qm318 assets --all [--search QUERY",
          "\n  --missing ", "\n  --rez DIR ", "found or missing", "Examples:"}},
        {"texture --help",
         {"Usage: qm318 texture FILE.dtx --png OUT.png [--mip N]", "\n  --mip N ", "Example:"}},
        {"model --help",
         {"Usage: qm318 model FILE.ltb [--info] [--obj OUT.obj] [--glb OUT.glb] [--png OUT.png]",
          "\n  --info ", "\n  --obj OUT.obj ", "\n  --glb OUT.glb ", "\n  --png OUT.png ",
          "\n  --texture SLOT=FILE.dtx ", "\n  --size WxH ", "\n  --yaw DEG ", "\n  --pitch DEG ",
          "not mirrored", "Exit status: 0", "Examples:"}},
    };
    // Every help text exits 0, writes nothing to stderr, and holds each listed phrase and none of
    // the parser jargon.
    for (const Case& c : cases) {
        const CliRun run = runCli(dir, c.arguments);
        EXPECT_EQ(run.status, 0) << c.arguments;
        EXPECT_EQ(run.err, "") << c.arguments;
        for (const std::string& word : c.words)
            EXPECT_NE(run.out.find(word), std::string::npos) << c.arguments << ": " << word;
        // The parser's own jargon stays out.
        for (const char* jargon : {"ENUM", "TEXT", "REQUIRED", "->", "INDEX_FILE", "{"})
            EXPECT_EQ(run.out.find(jargon), std::string::npos) << c.arguments << ": " << jargon;
    }
}

TEST(Cli, EachMistakeIsToldWithTheBadValueAndTheChoices) {
    TempDir dir;
    writeExportFixture(dir);
    // file.txt is a plain file, used where a folder or a data file is wanted.
    dir.write("file.txt", "not a folder");
    // The length 16 keeps the NUL bytes of the literal, which would otherwise end the string
    // early.
    dir.write("garbage.bin", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    struct Case {
        std::string arguments;
        std::vector<std::string> words;
    };
    // Each case must name the bad value or the missing part, together with the choices or the
    // usage it breaks.
    const std::vector<Case> cases = {
        {"table --format xml", {"--format xml", "jsonl, tsv or csv"}},
        {"search AK --format XML", {"--format XML", "jsonl, tsv or csv"}},
        {"table --format", {"--format needs a value", "jsonl, tsv or csv"}},
        {"search AK --by bogus", {"--by bogus", "name, index, class or pv-model"}},
        {"export --all --search AK --by bogus --rez rez --out out",
         {"--by bogus", "name, index, class or pv-model"}},
        {"table --sort Foo", {"--sort Foo", "WeaponIndex", "1 to 32", ":desc"}},
        {"search AK --sort 0", {"--sort 0", "1 to 32"}},
        {"table --sort 2:up", {"--sort 2:up", ":desc", "not :up"}},
        {"table --sort \"\"", {"--sort", "no such column"}},
        {"search \"AK(\" --regex", {"AK(", "does not compile", "missing closing parenthesis"}},
        {"export 5 --rez nowhere --out out", {"--rez nowhere", "no such folder"}},
        {"export 5 --rez rez --out file.txt/sub", {"--out file.txt/sub", "cannot make"}},
        {"export 5 --rez rez --out made missing.lta", {"missing.lta", "no such file"}},
        {"export 5 --out out", {"--rez", "missing"}},
        {"export 5 --rez rez", {"--out", "missing"}},
        {"export 5 --search AK --rez rez --out out", {"--search AK", "needs --all"}},
        {"export --rez rez --out out", {"no INDEX", "--all"}},
        {"export --all 5 6 --rez rez --out out", {"--all", "only a FILE", "\"5\" \"6\""}},
        {"search", {"no QUERY", "qm318 search QUERY"}},
        {"show", {"no INDEX", "qm318 show INDEX [FILE]"}},
        {"show 5 a.lta b.lta", {"\"b.lta\"", "INDEX and at most one FILE"}},
        {"show 5 missing.lta", {"missing.lta", "no such file"}},
        {"table --frobnicate", {"--frobnicate", "--all-rows, --sort, --format and --help"}},
        {"assets --rez rez", {"no INDEX", "--all"}},
        {"assets 5", {"--rez", "missing"}},
        {"assets 5 --rez nowhere", {"--rez nowhere"}},
        {"assets 5 --search a --rez rez", {"--search a", "needs --all"}},
        {"assets 5 --rez rez --format xml", {"--format xml", "jsonl, tsv or csv"}},
        {"assets --all --rez rez --by bogus", {"--by bogus", "name, index, class or pv-model"}},
        {"diff", {"no OLD", "qm318 diff OLD NEW"}},
        {"diff QM318.LTA", {"no NEW", "qm318 diff OLD NEW"}},
        {"diff a.lta b.lta c.lta", {"\"c.lta\"", "the OLD and the NEW file"}},
        {"diff a.lta b.lta --format csv", {"--format csv", "text, tsv or jsonl"}},
        {"diff a.lta b.lta --format", {"--format needs a value", "text, tsv or jsonl"}},
        {"diff a.lta b.lta --key", {"--key needs a value", "such as Damage"}},
        {"diff a.lta b.lta --key \"\"", {"--key \"\"", "one word"}},
        {"diff a.lta b.lta --frobnicate", {"--frobnicate", "--format, --columns-only, --key"}},
        {"diff missing.lta QM318.LTA", {"missing.lta", "no such file"}},
        {"diff QM318.LTA rez", {"rez", "cannot read it"}},
        {"diff garbage.bin QM318.LTA", {"garbage.bin", "not a data file", "zero bytes"}},
        {"diff QM318.LTA file.txt", {"file.txt", "not a data file", "no \"(Weapon\" record"}},
        {"texture", {"no FILE", "qm318 texture FILE.dtx --png OUT.png"}},
        {"texture a.dtx", {"--png", "missing"}},
        {"texture a.dtx --png a.png --mip x", {"--mip x", "0 for the largest"}},
        {"texture a.dtx --png a.png --frobnicate", {"--frobnicate", "--png, --mip and --help"}},
        {"frobnicate",
         {"frobnicate is not a command",
          "table, search, show, diff, export, assets, texture and model"}},
        {"", {"no command", "table, search, show, diff, export, assets, texture and model"}},
    };
    // Every mistake gives status 2, nothing on stdout and one stderr line holding the case's
    // phrases.
    for (const Case& c : cases) {
        const CliRun run = runCli(dir, c.arguments);
        EXPECT_EQ(run.status, 2) << c.arguments;
        EXPECT_EQ(run.out, "") << c.arguments;
        EXPECT_EQ(lineCount(run.err), 1u) << c.arguments << ": " << run.err;
        for (const std::string& word : c.words)
            EXPECT_NE(run.err.find(word), std::string::npos) << c.arguments << ": " << run.err;
    }
    // A data file that cannot be read leaves no export folder behind.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "made"));
}

// A path that begins with "/" is a file, not an option, on every platform (on Windows it is
// taken from the root of the current drive).
TEST(Cli, AFileGivenFromTheRootIsAFileNotAnOption) {
    TempDir dir;
    writeSortFixture(dir);
    const std::filesystem::path file = dir.path() / "QM318.LTA";
    // relative_path drops the root name and root folder. With "/" in front, the path starts from
    // the root, which is the current drive's root on Windows.
    const std::string fromRoot = file.relative_path().generic_string();
    // A leading "/" must not be read as an option, whether the command is table or search.
    for (const std::string& arguments : {"table /" + fromRoot, "search m4 /" + fromRoot}) {
        const CliRun run = runCli(dir, arguments);
        EXPECT_EQ(run.status, 0) << arguments << ": " << run.err;
        EXPECT_FALSE(run.out.empty()) << arguments;
    }
}

}  // namespace
}  // namespace qm318
