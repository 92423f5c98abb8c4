// qm318 diff run as a user runs it: on a sample and its update, and on small hand-made files.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "sample_data.h"
#include "support/cli_run.h"
#include "support/temp_dir.h"
#include "text/encoding.h"

namespace qm318 {
namespace {

using test_support::CliRun;
using test_support::lineCount;
using test_support::readBytes;
using test_support::runCli;
using test_support::TempDir;

// The rows of TSV output after its line of titles, each field with its escapes undone.
std::vector<std::vector<std::string>> tsvRows(const std::string& tsv) {
    std::vector<std::vector<std::string>> rows;
    // The first search skips the line of titles, and each later step starts just past the next
    // line break. For "t\na\tb\n" the one row starts at 2, and the loop ends at 6, the string's
    // size.
    for (std::size_t at = tsv.find('\n') + 1; at < tsv.size(); at = tsv.find('\n', at) + 1) {
        // Starting with one empty field lets each tab open a new one, so "removed\t2\tM4\t\t\t"
        // yields six fields, the last three empty.
        std::vector<std::string> fields(1);
        // Reads up to the row's line break, so every row, the last one too, is expected to end
        // with one.
        for (std::size_t i = at; tsv[i] != '\n'; ++i) {
            if (tsv[i] == '\t') {
                fields.emplace_back();
            } else if (tsv[i] == '\\') {
                // The character after a backslash is kept as it is unless it is t, n or r, so a
                // doubled backslash yields a single backslash.
                const char escaped = tsv[++i];
                fields.back() += escaped == 't'   ? '\t'
                                 : escaped == 'n' ? '\n'
                                 : escaped == 'r' ? '\r'
                                                  : escaped;
            } else {
                fields.back() += tsv[i];
            }
        }
        rows.push_back(std::move(fields));
    }
    return rows;
}

// An update made by the sample generator, one file LF and the other CR LF, some records moved:
// qm318 diff reports exactly the changes the generator made, in its order, and neither file
// changes.
TEST(Cli, DiffReportsExactlyWhatTheUpdateChanged) {
    TempDir dir;
    SampleOptions options;
    options.records = 400;
    const std::string original = generateSampleLta(options);
    const SampleUpdate update = generateSampleUpdate(original, options);
    // Set only after the update is made, so old.lta and new.lta keep LF line breaks and only the
    // regenerated third file uses CR LF.
    options.crlf = true;
    const std::filesystem::path oldFile = dir.write("old.lta", original);
    const std::filesystem::path newFile = dir.write("new.lta", update.bytes);
    dir.write("old-crlf.lta", generateSampleLta(options));
    // Taken before any run, so the checks at the end show that no diff rewrote either input.
    const auto oldTime = std::filesystem::last_write_time(oldFile);
    const auto newTime = std::filesystem::last_write_time(newFile);

    const CliRun tsv = runCli(dir, "diff old.lta new.lta --format tsv");
    // Status 1 means differences were found; the identical pair further down gives 0.
    EXPECT_EQ(tsv.status, 1) << tsv.err;
    EXPECT_EQ(tsv.out.substr(0, tsv.out.find('\n')), "status\tindex\tname\tkey\told\tnew");
    std::vector<std::vector<std::string>> expected;
    // A set per status, so a weapon with several changed keys counts once in the summary line.
    std::map<std::string, std::set<std::string>> weapons;  // per status, the weapons
    for (const SampleChange& c : update.changes) {
        expected.push_back({c.status, c.index, c.name, c.key, c.oldValue, c.newValue});
        weapons[c.status].insert(c.index);
    }
    // The rows must match the generator's changes one for one and in the generator's order.
    EXPECT_EQ(tsvRows(tsv.out), expected);
    // Every kind of change must occur in the sample, or the row check above would leave that kind
    // untested.
    for (const char* status : {"added", "removed", "changed", "header"})
        EXPECT_FALSE(weapons[status].empty()) << status;

    const CliRun jsonl = runCli(dir, "diff old.lta new.lta --format jsonl");
    // JSON Lines output has no line of titles, so it holds exactly one line per change.
    EXPECT_EQ(lineCount(jsonl.out), expected.size());
    const CliRun text = runCli(dir, "diff old.lta new.lta");
    EXPECT_EQ(text.status, 1);
    // Added weapons are not among the old 400. For example, 6 removed and 20 changed leave 374
    // unchanged.
    const std::size_t unchanged = 400 - weapons["removed"].size() - weapons["changed"].size();
    EXPECT_EQ(text.out.substr(0, text.out.find('\n')),
              "weapons: " + std::to_string(weapons["added"].size()) + " added, " +
                  std::to_string(weapons["removed"].size()) + " removed, " +
                  std::to_string(weapons["changed"].size()) + " changed, " +
                  std::to_string(unchanged) + " unchanged");

    // The same weapons with CR LF line breaks: no difference.
    const CliRun same = runCli(dir, "diff old.lta old-crlf.lta");
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(same.out,
              "weapons: 0 added, 0 removed, 0 changed, 400 unchanged\n"
              "text before the first record: unchanged\nweapons changed per column: none\n");

    EXPECT_EQ(readBytes(oldFile), original);
    EXPECT_EQ(readBytes(newFile), update.bytes);
    EXPECT_EQ(std::filesystem::last_write_time(oldFile), oldTime);
    EXPECT_EQ(std::filesystem::last_write_time(newFile), newTime);
}

TEST(Cli, DiffSelectsKeysAndTellsEmptyFilesFromGarbage) {
    TempDir dir;
    // Weapon 2 has only an index and a name, and it is missing from new.lta, so it is reported as
    // removed with an empty key and empty values.
    dir.write("old.lta",
              "(Weapon\n (WeaponIndex 1 )\n (WeaponName \"AK\" )\n (Damage 30 )\n"
              " (Range 9 )\n(Weapon\n (WeaponIndex 2 )\n (WeaponName \"M4\" )\n");
    // The new file is GBK while every expected string is UTF-8, so names are converted on output.
    // It spells damage in lower case, adds Tab whose value holds a real tab, and drops weapon 2.
    dir.write("new.lta", utf8ToGbk("(Weapon\n (WeaponIndex 1 )\n (WeaponName \"AK-黑龙\" )\n"
                                   " (damage 35 )\n (Range 9 )\n (Tab \"a\tb\" )\n"));
    dir.write("empty.lta", "");
    struct Case {
        std::string arguments;
        int status;
        std::string out;
    };
    // --key matches keys regardless of case: DAMAGE finds Damage in the old file and damage in the
    // new one, reported with the new spelling. With --columns-only, only WeaponName of weapon 1's
    // changes is kept, the key the text output gives a column title. JSON values keep their
    // quotes. A key missing on one side has an empty value in TSV and (none) in text. A tab is
    // written as \t in TSV but as is in text. An empty file counts as no weapons.
    const std::vector<Case> cases = {
        {"diff --key DAMAGE old.lta new.lta --format tsv", 1,  // one word each
         "status\tindex\tname\tkey\told\tnew\n"
         "changed\t1\tAK-黑龙\tdamage\t30\t35\nremoved\t2\tM4\t\t\t\n"},
        {"diff old.lta new.lta --columns-only --format jsonl", 1,
         "[\"changed\",\"1\",\"AK-黑龙\",\"WeaponName\",\"\\\"AK\\\"\",\"\\\"AK-黑龙\\\"\"]\n"
         "[\"removed\",\"2\",\"M4\",\"\",\"\",\"\"]\n"},
        {"diff old.lta new.lta --key Tab --key range --format tsv", 1,
         "status\tindex\tname\tkey\told\tnew\n"
         "changed\t1\tAK-黑龙\tTab\t\t\"a\\tb\"\nremoved\t2\tM4\t\t\t\n"},
        {"diff new.lta new.lta --key WeaponName", 0,
         "weapons: 0 added, 0 removed, 0 changed, 1 unchanged\n"
         "text before the first record: unchanged\nweapons changed per column: none\n"},
        {"diff empty.lta empty.lta --format tsv", 0, "status\tindex\tname\tkey\told\tnew\n"},
        {"diff empty.lta new.lta --format tsv", 1,
         "status\tindex\tname\tkey\told\tnew\nadded\t1\tAK-黑龙\t\t\t\n"},
        {"diff old.lta new.lta", 1,
         "weapons: 0 added, 1 removed, 1 changed, 0 unchanged\n"
         "text before the first record: unchanged\nweapons changed per column:\n"
         "  WeaponName (武器名称): 1\n\n"
         "~ 1 AK-黑龙\n    WeaponName: \"AK\" -> \"AK-黑龙\"\n    damage: 30 -> 35\n"
         "    Tab: (none) -> \"a\tb\"\n- 2 M4\n"},
    };
    for (const Case& c : cases) {
        const CliRun run = runCli(dir, c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments << ": " << run.err;
        EXPECT_EQ(run.out, c.out) << c.arguments;
        // Nothing may reach the error stream in any case, even when the status is 1.
        EXPECT_EQ(run.err, "") << c.arguments;
    }
}

}  // namespace
}  // namespace qm318
