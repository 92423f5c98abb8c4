#pragma once
// The names of the folders and files that an export makes from a weapon's name: the same on every
// platform, and names that Windows keeps as written, so that an export is the same tree on Linux
// and on Windows.
//
// A weapon's name may hold characters that Windows forbids in a name, end in a dot or a blank
// (which Windows drops), or be a device name (CON, ...); Linux takes all of them. Each name
// between separators is made one that Windows keeps, with characters GBK has; "\" and "/" stay
// separators (the export jobs keep every path within the export root). Only whole characters
// count: a "|" or "\" that is the second byte of a two-byte GBK character is part of it.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm318 {

// The weapon's name (GBK) as a path of the export tree. In each name between "\" or "/":
//
// - the characters Windows forbids become their full-width forms: ":" "：", "*" "＊", "?" "？",
//   '"' "＂", "<" "＜", ">" "＞", "|" "｜";
// - control characters (bytes 0x00 to 0x1F), which have no visible form in GBK, become "_"; so
//   does a byte that begins a two-byte character without a second byte after it (no GBK at all,
//   shown as U+FFFD), so that no full-width form after it can be read as its second byte;
// - dots and blanks at the end, which Windows drops, become "．" (U+FF0E) and the full-width blank
//   U+3000 (so "." and ".." become names like any other, "．" and "．．");
// - a device name, which Windows takes for a device in any folder and with any ending, gets "_"
//   after the device's word: CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0 to COM9 and LPT0 to LPT9,
//   in any letter case, alone or before a "." or blanks ("CON_", "con_.txt", "Com1_ .x").
//
// A name that needs none of this is left as it is; a name made so is left as it is again.
std::string exportNameOf(std::string_view gbkName);

// What tells whether two paths of the export tree (GBK, as exportNameOf makes them) lead to one
// folder on either platform: their names between separators as the system sees them (UTF-16),
// empty ones dropped, with the letters of GBK's cased alphabets in one case (ASCII and full-width
// Latin letters, Greek and Cyrillic letters, Roman numerals): Windows compares names without
// regard to case, and Linux finds ASCII letters whatever their case.
std::u16string exportNameKey(std::string_view gbkExportPath);

// One weapon of an export of many: its name and index cells (GBK).
struct NamedWeapon {
    std::string_view name;
    std::string_view index;
};

struct WeaponFolder {
    std::string path;      // GBK, relative to the export root
    bool renamed = false;  // "NAME (INDEX)": another weapon given has the same name
};

// The folder of each weapon in an export of them all, in the order given, such that no two
// weapons share a folder. A weapon whose name (as exportNameOf makes it) is that of no other
// weapon given keeps it, as the export of that weapon alone names its folder. The others are
// renamed: they go to the folder of the name "NAME (INDEX)"; when that is taken too (another
// weapon of that name and index, or a weapon whose own name it is), to "NAME (INDEX) (2)", then
// "(3)" and on, the first free one in the order given. Names compare as exportNameKey does.
std::vector<WeaponFolder> weaponFolderNames(std::span<const NamedWeapon> weapons);

}  // namespace qm318
