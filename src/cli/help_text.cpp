/*
 * Holds the help text of the program and of each command as raw string constants, and hands one
 * out by command word. helpText compares the word with each command name and returns a copy of the
 * matching constant. For table it builds the text from three parts: the option text, then a
 * numbered column list that columnList builds on each call from kWeaponColumns, then the examples.
 * Any other word, including the empty one that run in main.cpp passes when no command was parsed,
 * gets the program's help. The texts state option names, defaults and rules that CommandLine and
 * the option functions in main.cpp register and check, so a change on one side needs the other.
 */
#include "cli/help_text.h"

#include <algorithm>

#include "model/weapon_columns.h"

namespace qm318::cli {
namespace {

// Returned for the empty word and for every word helpText does not know. Its command list names
// the same eight commands as kCommandWords and as the subcommands the CommandLine constructor adds
// in main.cpp, so a new command needs a line in all three places. Status 2 agrees with main, which
// returns 2 for every UsageError. Statuses 0 and 1 are whatever the run functions return; 0 is
// also what run returns after a help request.
constexpr std::string_view kProgramHelp =
    R"(qm318 reads the weapon table of a QM318.LTA data file (GBK text) and prints it, searches it,
shows a weapon's record, compares two data files, or exports a weapon's files out of an unpacked
REZ tree; it also reads the game's textures and models. It never changes a data file.

Usage: qm318 COMMAND [OPTIONS] [FILE]

Commands:
  table    print every weapon row
  search   print the rows whose name, index, class or PV model path holds a text or a pattern
  show     print the record text of a weapon
  diff     tell which weapons and values an update of the data file added, removed and changed
  export   copy a weapon's files (or every weapon's) out of the REZ tree
  assets   list the files a weapon uses and whether the REZ tree has them
  texture  write a mipmap of a DTX texture as a PNG picture
  model    tell what an LTB model holds, or write it as OBJ, glTF or a PNG picture

FILE is the data file; without it, QM318.LTA in the current folder. Rows and texts are printed
in UTF-8. "qm318 COMMAND --help" tells more about a command.

Examples:
  qm318 table --format csv > weapons.csv
  qm318 search AK47
  qm318 show 1001
  qm318 diff old\QM318.LTA QM318.LTA
  qm318 export 1001 --rez D:\CF\REZ --out D:\CF\export
  qm318 assets --all --missing --rez D:\CF\REZ --format csv > missing.csv
  qm318 model PV-AK47.LTB --glb ak47.glb --texture 2=PV-AK47.DTX

Exit status: 0 done; 1 no such weapon, an export job failed, or diff found differences; 2 a
mistake on the command line, or a data file that cannot be read (one line on stderr says which).
)";

// The option lines agree with what main.cpp binds to the table command (--all-rows, --sort,
// --format) and with the "jsonl" start value of Arguments::format. The raw text ends in a line
// break after "or its number:", so the list that helpText appends right after it starts on a line
// of its own.
constexpr std::string_view kTableHelp =
    R"(Usage: qm318 table [--all-rows] [--sort COLUMN[:desc]] [--format jsonl|tsv|csv] [FILE]

Prints the weapon rows of FILE (default: QM318.LTA in the current folder), in file order.

Options:
  --all-rows               also print the first row (the text before the first record) and the
                           last row (the sentinel record the loader adds), as the window's full
                           table shows them
  --sort COLUMN[:desc]     sort the rows by one column (see below); ":desc" for the other way
  --format jsonl|tsv|csv   jsonl (the default): one JSON array of the 32 cells per line;
                           tsv or csv: a line of column titles, then one line per row
  -h, --help               show this help

Sorting puts whole numbers ("-" and digits) first, by value, then the other cells by their GBK
bytes (which orders common Chinese characters by their reading), and empty cells last, with
":desc" too. Rows with equal cells keep their file order. COLUMN is a column's key as the data
file writes it (letter case does not matter) or its number:
)";

// Starts with a line break. When the column count is odd, columnList leaves its last line open and
// padded, and this break ends it. When the count is even, the list already ends in a break, and
// this one leaves a blank line before "Examples:". The 3 in the last example is the 1-based number
// that columnList prints.
constexpr std::string_view kTableExamples = R"(
Examples:
  qm318 table --format csv > weapons.csv
  qm318 table --sort WeaponIndex:desc --format tsv D:\CF\QM318.LTA
  qm318 table --sort 3          (by WeaponClass)
)";

// Points to "qm318 table --help" for --sort instead of repeating the column list, which only the
// table help carries. The Chinese examples are narrow string literals, so they come out as UTF-8
// only when the source is compiled with UTF-8 as its execution character set.
constexpr std::string_view kSearchHelp =
    R"(Usage: qm318 search QUERY [--by name|index|class|pv-model] [--regex] [--sort COLUMN[:desc]]
                    [--format jsonl|tsv|csv] [FILE]

Prints the rows whose search column contains QUERY, ASCII letters compared without regard to
case, as the window's search box finds them. Every row of the window's full table is searched.

Options:
  --by name|index|class|pv-model
                           the column to search: the weapon's name (the default), its index, its
                           class, or its PV model path (PViewModelFileName)
  --regex                  QUERY is a regular expression (PCRE2, written as in Perl): "^" and
                           "$" are the cell's start and end, a Chinese character is one
                           character, ASCII letters match without regard to case. A pattern that
                           would backtrack without end gives up on a cell, which then does not
                           match.
  --sort COLUMN[:desc]     sort the rows found by a column, as "qm318 table --help" tells
  --format jsonl|tsv|csv   jsonl (the default): one JSON array of the 32 cells per line;
                           tsv or csv: a line of column titles, then one line per row
  -h, --help               show this help

Examples:
  qm318 search ak47
  qm318 search 黑龙 --format tsv
  qm318 search "^M4.*(黑龙|金龙)$" --regex --sort WeaponIndex
  qm318 search PV-AWM --by pv-model --sort WeaponName:desc
)";

// INDEX before FILE is the order in which showOptions in main.cpp reads the positionals. Show
// takes no option besides the help flag, which matches the option list its Command gives.
constexpr std::string_view kShowHelp = R"(Usage: qm318 show INDEX [FILE]

Prints the record text of the first weapon whose index is INDEX, from its "(Weapon" line up to
the next record, CR LF line breaks kept, as the window's record box shows it.

Options:
  -h, --help   show this help

Example:
  qm318 show 1001 > 1001.txt
)";

// Its own delimiter: the text holds ")" in quotes.
constexpr std::string_view kDiffHelp =
    R"help(Usage: qm318 diff OLD NEW [--format text|tsv|jsonl] [--columns-only] [--key KEY]...

Compares two data files, such as the QM318.LTA of a game update with the one before it, and tells
which weapons NEW added, which it removed and which it changed, and in a changed weapon each key
line added, removed or given another value. Both files are read as the window reads them; a file
with LF line breaks and one with CR LF compare equal. Neither file is changed.

Weapons are matched by their index. Where an index occurs more than once, its weapons are matched
in file order, first with first. Weapons without an index are matched by their name when no other
weapon without an index has it, else with a record of the same text. Where a weapon stands in the
file does not matter. A key that occurs several times in a record is compared occurrence by
occurrence; a line that is no key line (such as ")" alone) is shown as "(line)". Lines of a record
in another order count only when nothing else changed, as "(keys reordered)", and keys in another
letter case only then too, as "(keys respelled)". The text before the first record is compared
too.

Options:
  --format text|tsv|jsonl  text (the default): a summary, then a block per weapon in the order of
                           NEW ("+" added, "~" changed, with a line per changed key: the key, its
                           old value and its new value), then the removed ones ("-") in the order
                           of OLD; "(none)" stands for a key a weapon lacks. tsv: a line of titles,
                           then one line per change: status (added, removed, changed, or header for
                           the text before the first record), index, name, key, old value, new
                           value; an added or removed weapon is one line with the key and values
                           empty. jsonl: the same rows as JSON arrays
  --columns-only           only the changes of the keys of the table's 32 columns
  --key KEY                only the changes of KEY (letter case does not matter); give it again
                           for more keys. Weapons added and removed are listed whatever the keys.
  -h, --help               show this help

A file that holds a zero byte (a binary file), or that is not empty and holds no "(Weapon"
record, is not a data file. An empty file is a data file without weapons.

Exit status: 0 the files do not differ (in the keys asked for); 1 they differ; 2 a file is missing,
cannot be read or is not a data file, or a mistake on the command line (one line on stderr).

Examples:
  qm318 diff old\QM318.LTA QM318.LTA
  qm318 diff old.lta new.lta --columns-only --format tsv > changes.tsv
  qm318 diff old.lta new.lta --key Damage --key FireDelay
)help";

// The two usage forms match the two branches of weaponChoice in main.cpp: an INDEX without --all,
// or --all with an optional --search. The kinds are listed in kKindFlags order, which is also the
// order exportOptions puts them in, whatever order they are typed in. The start set named here,
// --pv-model and --params, is the one exportOptions falls back to when no kind flag is set.
constexpr std::string_view kExportHelp =
    R"(Usage: qm318 export INDEX --rez DIR --out DIR [KINDS] [FILE]
       qm318 export --all [--search QUERY [--by name|index|class|pv-model]] --rez DIR --out DIR
                    [KINDS] [FILE]

Copies the files of the weapon whose index is INDEX out of the unpacked REZ tree into a folder
named after the weapon in the --out folder, as the window's export does, and prints each job's
message. A kind whose file the weapon lacks stops the kinds after it, as in the window. Folder and
file names are made from the weapon's name alike on Linux and Windows: characters Windows forbids
in a name (: * ? " < > |) and dots and blanks at a name's end become full-width (AK47:测试? goes
to AK47：测试？), control characters become _, and a device name gets a _ (CON goes to CON_). With
--all, every weapon (or each one --search finds) goes into a folder of its own: a weapon whose
name another weapon exported has too goes to the folder NAME (INDEX), or NAME (INDEX) (2) where
the index repeats too, so that none replaces another's files; the failures and a summary are
printed.

Options:
  --rez DIR                the unpacked REZ folder to copy from
  --out DIR                the folder to export into (made when missing)
  --all                    export every weapon instead of the one INDEX names
  --search QUERY           with --all: only the weapons whose search column contains QUERY
  --by name|index|class|pv-model
                           the column --search looks in (default: name)
  -h, --help               show this help

Kinds (any of them; without one, --pv-model and --params, as the window ticks them at start):
  --pv-model       the first-person model (PViewModelFileName) with its _BL, _GR, _WOMAN_BL and
                   _WOMAN_GR variants, and its three skins, into PV-模型贴图
  --single-model   the third-person model (ModelFileName), its W, left-hand and change models
                   and skins 1 to 3, into 单-模型贴图 and the folders in it
  --pv-rs          the first-person render style (PViewRenderStyleFileName), into PV-RS
  --single-rs      the third-person render style (RenderStyleFileName), into 单-RS
  --params         the weapon's record text, as NAME[QM参数].txt

Examples:
  qm318 export 1001 --rez D:\CF\REZ --out D:\CF\export
  qm318 export --all --search AK47 --rez rez --out export --pv-model --single-model
)";

// --all, --search and --by work as they do for export, because both commands go through
// weaponChoice. Only assets takes --missing and --format. It has no --out, so assetsOptions never
// asks for one.
constexpr std::string_view kAssetsHelp =
    R"(Usage: qm318 assets INDEX --rez DIR [--missing] [--format jsonl|tsv|csv] [FILE]
       qm318 assets --all [--search QUERY [--by name|index|class|pv-model]] --rez DIR [--missing]
                    [--format jsonl|tsv|csv] [FILE]

Lists the files the weapon whose index is INDEX uses, and whether the unpacked REZ tree has each:
every model, texture and render-style cell from the PV model path to the single render style (the
PV model with ".LTB"; its _BL, _GR, _WOMAN_BL and _WOMAN_GR variants only when there), and the
inventory icon its record names. Files are found as the export finds them: in any letter case,
never outside the REZ folder. One row per file: the weapon's index and name, the column, the
value as written, found or missing, and the path below the REZ folder as spelled on disk.

Options:
  --rez DIR                the unpacked REZ folder to look in
  --all                    every weapon instead of the one INDEX names (one listing of the tree)
  --search QUERY           with --all: only the weapons whose search column contains QUERY
  --by name|index|class|pv-model
                           the column --search looks in (default: name)
  --missing                print only the files the tree lacks
  --format jsonl|tsv|csv   jsonl (the default): one JSON array per file; tsv or csv: a line of
                           titles, then one line per file
  -h, --help               show this help

Examples:
  qm318 assets 1001 --rez D:\CF\REZ
  qm318 assets --all --missing --rez D:\CF\REZ --format csv > missing.csv
)";

// --png appears without brackets in the usage line because textureOptions refuses a texture
// command without it. --mip is optional; when it is absent, TextureOptions keeps its own default.
constexpr std::string_view kTextureHelp = R"(Usage: qm318 texture FILE.dtx --png OUT.png [--mip N]

Writes one mipmap of a LithTech DTX texture as an RGBA PNG picture and prints its width, height
and pixel format on one line. 32-bit BGRA, DXT1, DXT3 and DXT5 textures are read; the others are
named and refused.

Options:
  --png OUT.png   the PNG file to write
  --mip N         the mipmap: 0 (the default) is the largest, 1 the next, and so on
  -h, --help      show this help

Example:
  qm318 texture SkinsSA\PLAYERVIEW\PV-AK47.dtx --png ak47.png
)";

// The option notes state the pairings that modelOptions in main.cpp enforces before any file is
// read. At least one of --info, --obj, --glb and --png must be given. --texture is allowed only
// beside an output file. --size, --yaw and --pitch are allowed only with --png. Each --texture
// names one slot, and modelOptions refuses a slot given twice.
constexpr std::string_view kModelHelp =
    R"(Usage: qm318 model FILE.ltb [--info] [--obj OUT.obj] [--glb OUT.glb] [--png OUT.png]
                   [--texture SLOT=FILE.dtx]... [--size WxH] [--yaw DEG] [--pitch DEG]

Reads a LithTech LTB model of the game (plain or LZMA-compressed) and tells what it holds, or
writes its most detailed level (LOD 0) as an OBJ or glTF file for Blender and other modelling
programs, or as a picture. Give any of --info, --obj, --glb and --png, together if you like.

A model names no texture files: each piece draws with numbered texture slots, and the game fills
them from its weapon data (in a first-person PV model the gun usually starts at slot 2, slots 0
and 1 being the hand and the arm). Give the textures with --texture; a piece is drawn with the
texture of its first slot, and without one in a plain colour.

The game's space is left-handed; OBJ and glTF files are right-handed, so their Z is the game's
negated, and the model looks as in the game, not mirrored.

Options:
  --info                   print one line of JSON: "compressed" (whether the file was packed),
                           "pieces" (each piece's "name", "type" rigid, skeletal, vertex-animated
                           or null, "vertices", "triangles" and texture slots "textures"), the
                           totals "vertices" and "triangles", and "min" and "max", the corners of
                           the box around every vertex in the game's space (null without vertices)
  --obj OUT.obj            write a Wavefront OBJ file with a group per piece, its MTL material
                           file beside it, and each texture as a PNG file beside it (named after
                           the OBJ and the DTX file)
  --glb OUT.glb            write a binary glTF 2.0 file, textures included
  --png OUT.png            write a picture of the model, lit from the eye
  --texture SLOT=FILE.dtx  the DTX texture for a slot, 0 to 31; give it again for more slots
  --size WxH               the picture's size in pixels (default 640x480, at most 8192 a side)
  --yaw DEG                turn the model about its upright axis by DEG degrees (default 0: seen
                           along the model's Z axis, as the game's camera sees it)
  --pitch DEG              tip it towards you by DEG degrees (positive: seen from above)
  -h, --help               show this help

Skeletal pieces are written as they lie in the model's rest pose; a first-person model's hands
may float around the gun.

Exit status: 0 done; 2 the model or a texture cannot be read, the model has no triangle to
export, a file cannot be written, or a mistake on the command line (one line on stderr).

Examples:
  qm318 model PV-AK47.LTB --info
  qm318 model PV-AK47.LTB --obj ak47\ak47.obj --texture 2=PV-AK47.DTX
  qm318 model PV-AK47.LTB --png ak47.png --size 800x600 --yaw 30 --pitch 15 --texture 2=PV-AK47.DTX
)";

// The columns by number and key, two to a line.
std::string columnList() {
    // One string, so that helpText can put it between kTableHelp and kTableExamples.
    std::string list;
    // Walks every column of kWeaponColumns in order. Entry i goes on line i / 2: in the left half
    // when i is even, in the right half when i is odd.
    for (std::size_t column = 0; column < kColumnCount; ++column) {
        // Numbers start at 1, the numbers the table help offers for --sort in place of a key.
        const std::string number = std::to_string(column + 1);
        // Right-aligns the number in four characters and adds a blank: column 1 gives "   1 ",
        // column 12 gives "  12 ".
        std::string entry = std::string(4 - number.size(), ' ') + number + " ";
        entry += kWeaponColumns[column].key;
        // An entry with an even index is padded with blanks to 35 characters, so the right-hand
        // keys line up. The width is at least the entry's size plus one, so a key too long for 35
        // still gets one blank before its neighbour. For example, "   1 " and a 9-character key
        // make 14 characters, which are padded to 35.
        if (column % 2 == 0) {
            entry.resize(std::max<std::size_t>(entry.size() + 1, 35), ' ');
        } else {
            entry += '\n';
        }
        list += entry;
    }
    return list;
}

}  // namespace

// Compares the word exactly, letter case included, so "Table" or an unknown word falls through to
// the program's help. Every call builds a fresh string.
std::string helpText(std::string_view command) {
    if (command == "table") {
        // Only the table help is put together from parts. Its column list is rebuilt from
        // kWeaponColumns on each call, so it follows that table's keys and count.
        return std::string(kTableHelp) + columnList() + std::string(kTableExamples);
    }
    if (command == "search") return std::string(kSearchHelp);
    if (command == "show") return std::string(kShowHelp);
    if (command == "diff") return std::string(kDiffHelp);
    if (command == "export") return std::string(kExportHelp);
    if (command == "assets") return std::string(kAssetsHelp);
    if (command == "texture") return std::string(kTextureHelp);
    if (command == "model") return std::string(kModelHelp);
    // Also reached for "", which run in main.cpp passes when help is asked for before any command.
    return std::string(kProgramHelp);
}

}  // namespace qm318::cli
