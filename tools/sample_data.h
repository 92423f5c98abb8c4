#pragma once
// Made-up QM318.LTA files of any size, for the tests, the benchmarks and the qm318-sample program.
//
// A file is GBK text: a short preamble without a record head, then one "(Weapon" record per
// weapon, each with 120 to 180 key lines (the 32 table columns, a few of them left out in some
// records, and many other keys), sometimes closed by a ")" line. Weapon indices are unique and
// increase from record to record.
//
// A REZ tree for such a file holds the files its weapon rows name, so that exports can be tried
// and measured on it; see writeSampleRezTree.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "model/weapon_table.h"

namespace qm318 {

struct SampleOptions {
    std::size_t records = 8000;
    std::uint32_t seed = 318;
    bool crlf = false;  // CR LF line breaks instead of LF
};

// The file's bytes (GBK). The same options always give the same bytes.
std::string generateSampleLta(const SampleOptions& options);

// A change from a sample file to its update, in the terms `qm318 diff --format tsv` lists it
// (UTF-8): status "added", "removed" or "changed" for a weapon, "header" for the text before the
// first record; the weapon's index and name (the new ones for a changed weapon); the key ("(line)"
// for a line that is no key line, "(keys reordered)" for a record whose lines only changed order,
// empty for a weapon added or removed) and its old and new values (empty where there is none).
struct SampleChange {
    std::string status;
    std::string index;
    std::string name;
    std::string key;
    std::string oldValue;
    std::string newValue;
    bool operator==(const SampleChange&) const = default;
};

struct SampleUpdate {
    std::string bytes;  // GBK
    // In the order qm318 diff lists them: the text before the first record, then the weapons in
    // the update's order and the removed ones in the original's; in a changed weapon, the changed
    // and added keys in the update's order, then the removed keys in the original's.
    std::vector<SampleChange> changes;
};

// What a game update could make of a file generateSampleLta wrote with these options: some
// weapons added (copies of others under new indices and names), some removed, some with values
// changed and keys added or removed, one with two key lines swapped, some moved elsewhere in the
// file, and the text before the first record changed (its record count and list version). The
// last record stays where it is and as it is, but for its values, since the file's closing ")"
// belongs to it. The update has the other line breaks: CR LF for an LF original and LF for a CR LF
// one. The same original and options always give the same update.
SampleUpdate generateSampleUpdate(std::string_view original, const SampleOptions& options);

struct RezTreeOptions {
    std::uint32_t seed = 318;
    unsigned missingPercent = 10;  // share of the named files left out, as a percentage
    bool otherLetterCase = true;   // spell folder and file names in another letter case
    std::size_t fileBytes = 64;    // size of every weapon file
};

// Writes, under rezFolder (created when missing), the two files a REZ path is checked by
// ("DUST2.DAT" and "Models/CHARACTER/M-MOTION.LTB") and the files the weapon rows name: the PV
// model (column 12) with each of the five variant endings and ".LTB" appended, the files of
// columns 13 to 29 and 31 as written, and the inventory icon a weapon's record names. Files whose
// names end in ".dtx" are real textures (see sample_texture.h). A leading "\" of a value is
// ignored, names become UTF-8, and a path with a "." or ".." name (or a file where a folder is
// needed) is left out.
//
// Which files are left out and how names are spelled are decided from the seed and the path, so
// the same table and options always give the same tree. When otherLetterCase is set, a folder or
// file name is spelled in lower case, upper case or with every letter's case swapped; a name that
// is already in the folder in any letter case keeps that spelling, so no folder ever holds two
// spellings of one name, also when the function is called again on the same folder. Returns the
// number of files written; throws std::filesystem::filesystem_error when a folder or file cannot
// be made.
std::size_t writeSampleRezTree(const WeaponTable& table, const std::filesystem::path& rezFolder,
                               const RezTreeOptions& options);

// The content of the weapon file at a path relative to the REZ folder (GBK, "\" or "/" between
// names, letter case and a leading separator ignored): bytes that differ from path to path, so
// that a copy can be checked against its source. fileBytes of them, but for a texture (".dtx"),
// which is a DTX file of its own size.
std::string sampleRezFileBytes(std::string_view gbkPath, std::size_t fileBytes);

}  // namespace qm318
