// qm318: the weapon table of a QM318.LTA file on the command line. It only reads the data file.
//
// CLI11 cuts the command line into options and arguments; every value is checked here
// afterwards, so that each mistake is told in plain words: the bad value and what it may be.

#include <CLI/CLI.hpp>

#include <array>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "cli/commands.h"
#include "cli/diff_command.h"
#include "cli/help_text.h"
#include "cli/model_command.h"
#include "cli/option_values.h"
#include "platform/console.h"

namespace {

using qm318::cli::UsageError;

// The FILE that fileOr uses when a command's optional FILE is absent, taken relative to the
// current folder. diff, texture and model never fall back to it, because they take their files
// only from the command line.
constexpr const char* kDefaultFile = "QM318.LTA";
// Named in the messages for a missing or unknown command, so it has to list the same eight
// commands that the CommandLine constructor adds.
constexpr std::string_view kCommandWords =
    "table, search, show, diff, export, assets, texture and model";

// Index i ties each export kind flag to Arguments::kinds[i]. exportOptions walks this array in
// order, so the kinds reach ExportOptions in this order whatever order they were typed in:
// "--params --pv-model" still gives PvModel, then Parameters.
constexpr std::array<std::pair<const char*, qm318::ExportKind>, 5> kKindFlags = {{
    {"--pv-model", qm318::ExportKind::PvModel},
    {"--single-model", qm318::ExportKind::SingleModel},
    {"--pv-rs", qm318::ExportKind::PvRenderStyle},
    {"--single-rs", qm318::ExportKind::SingleRenderStyle},
    {"--params", qm318::ExportKind::Parameters},
}};

// What CLI11 reads, before it is checked.
struct Arguments {
    // Every word CLI11 collected under ARGUMENTS, plus the words after "--" that run appends
    // later. Each command's option function checks how many there are.
    std::vector<std::string> positionals;
    // The start value for table, search and assets. Each command has an Arguments of its own, and
    // the diff command overwrites its copy with "text" before binding.
    std::string format = "jsonl";
    // The --by start value, so a command without --by searches names. Both weaponChoice and
    // searchOptions still pass this value through searchTypeNamed.
    std::string by = "name";
    std::optional<std::string> sort;  // the column as given, when --sort is
    // A plain string, so its value cannot tell an empty --search from no --search. run asks CLI11
    // how often --search was given and passes the answer on as searchGiven.
    std::string search;
    std::string rez;
    std::string out;
    bool allRows = false;
    bool regex = false;
    bool all = false;
    // One flag per kKindFlags entry, at the same index.
    std::array<bool, kKindFlags.size()> kinds{};
    bool missing = false;
    std::string png;
    // Kept as text, like size, yaw and pitch, so that the option_values functions parse it and
    // word any error. When it is empty the option was not given, and the options struct keeps its
    // default.
    std::optional<std::string> mip;
    bool columnsOnly = false;
    // Every --key value, in the order given. diffOptions refuses an empty key and a key holding a
    // blank or a tab.
    std::vector<std::string> keys;
    bool info = false;
    std::string obj;
    std::string glb;
    // Every --texture value as SLOT=FILE text. modelOptions parses each one with textureSlotNamed.
    std::vector<std::string> textures;
    std::optional<std::string> size;
    std::optional<std::string> yaw;
    std::optional<std::string> pitch;
};

// Ties a subcommand's CLI11 App to two things: the option list that its unknown-option message
// quotes, and the Arguments its options are bound to. The App pointer stays null until the
// CommandLine constructor adds the subcommand.
struct Command {
    CLI::App* app = nullptr;
    std::string_view options;  // the options it takes, for the message about an unknown one
    Arguments arguments;
};

// CLI11 binds options by reference to the Arguments fields inside this object, so a CommandLine
// has to stay where it was built for as long as it parses; run keeps it as a local for the whole
// call. The option list given to each Command has to be kept in step with the options that the
// constructor binds for it.
struct CommandLine {
    // The program name is "qm318" and there is no description. CLI11's automatic -h/--help stays
    // on and is reported as CallForHelp, which run answers with helpText instead of CLI11's own
    // help.
    CLI::App app{"", "qm318"};
    Command table{nullptr, "--all-rows, --sort, --format and --help", {}};
    Command search{nullptr, "--by, --regex, --sort, --format and --help", {}};
    Command show{nullptr, "--help", {}};
    Command diff{nullptr, "--format, --columns-only, --key and --help", {}};
    Command exportCommand{nullptr,
                          "--rez, --out, --all, --search, --by, the kinds --pv-model, "
                          "--single-model, --pv-rs, --single-rs and --params, and --help",
                          {}};
    Command assets{nullptr, "--rez, --all, --search, --by, --missing, --format and --help", {}};
    Command texture{nullptr, "--png, --mip and --help", {}};
    Command model{
        nullptr, "--info, --obj, --glb, --png, --texture, --size, --yaw, --pitch and --help", {}};

    CommandLine() {
        // Unknown words are kept in remaining() instead of failing the parse, so refuseExtras can
        // word the message itself.
        app.allow_extras();
        // Options are what starts with "-" on every platform: CLI11 would take "/x.LTA" for an
        // option on Windows. Commands take this setting from the program when they are added.
        app.allow_windows_style_options(false);
        table.app = addCommand("table", table.arguments);
        search.app = addCommand("search", search.arguments);
        show.app = addCommand("show", show.arguments);
        diff.app = addCommand("diff", diff.arguments);
        exportCommand.app = addCommand("export", exportCommand.arguments);
        assets.app = addCommand("assets", assets.arguments);
        texture.app = addCommand("texture", texture.arguments);
        model.app = addCommand("model", model.arguments);

        Arguments& t = table.arguments;
        table.app->add_flag("--all-rows", t.allRows);
        table.app->add_option("--format", t.format);
        table.app->add_option("--sort", t.sort);

        Arguments& s = search.arguments;
        search.app->add_option("--by", s.by);
        search.app->add_flag("--regex", s.regex);
        search.app->add_option("--sort", s.sort);
        search.app->add_option("--format", s.format);

        Arguments& d = diff.arguments;
        // Set before add_option so that "text" is the default diff keeps when --format is absent.
        // Without this line, the struct's "jsonl" would apply.
        d.format = "text";
        diff.app->add_option("--format", d.format);
        diff.app->add_flag("--columns-only", d.columnsOnly);
        // Each --key takes one key and may be given again; a second word is OLD or NEW.
        diff.app->add_option("--key", d.keys)
            ->expected(1)
            ->allow_extra_args(false)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);

        Arguments& e = exportCommand.arguments;
        exportCommand.app->add_option("--rez", e.rez);
        exportCommand.app->add_option("--out", e.out);
        exportCommand.app->add_flag("--all", e.all);
        exportCommand.app->add_option("--search", e.search);
        exportCommand.app->add_option("--by", e.by);
        // Binds each kind flag to its slot in kinds, using the index shared with kKindFlags.
        for (std::size_t i = 0; i < kKindFlags.size(); ++i)
            exportCommand.app->add_flag(kKindFlags[i].first, e.kinds[i]);

        Arguments& r = assets.arguments;
        assets.app->add_option("--rez", r.rez);
        assets.app->add_flag("--all", r.all);
        assets.app->add_option("--search", r.search);
        assets.app->add_option("--by", r.by);
        assets.app->add_flag("--missing", r.missing);
        assets.app->add_option("--format", r.format);

        Arguments& x = texture.arguments;
        texture.app->add_option("--png", x.png);
        texture.app->add_option("--mip", x.mip);

        Arguments& m = model.arguments;
        model.app->add_flag("--info", m.info);
        model.app->add_option("--obj", m.obj);
        model.app->add_option("--glb", m.glb);
        model.app->add_option("--png", m.png);
        // Each --texture takes one SLOT=FILE and may be given again.
        model.app->add_option("--texture", m.textures)
            ->expected(1)
            ->allow_extra_args(false)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        model.app->add_option("--size", m.size);
        model.app->add_option("--yaw", m.yaw);
        model.app->add_option("--pitch", m.pitch);
    }

    // Each subcommand keeps its own unknown options in its own remaining(), which refuseExtras
    // reads, and takes its positionals as one option named ARGUMENTS.
    CLI::App* addCommand(const char* name, Arguments& arguments) {
        CLI::App* command = app.add_subcommand(name);
        command->allow_extras();
        // Accepts up to 1 << 20 (1048576) words, so that too many positionals are reported in the
        // option functions' own words, not by CLI11.
        command->add_option("ARGUMENTS", arguments.positionals)->expected(0, 1 << 20);
        return command;
    }

    // Returns the first subcommand, in this fixed order, that CLI11 marked parsed. It returns null
    // when none was, as for "qm318 --help" or a bare "qm318".
    Command* given() {
        for (Command* command :
             {&table, &search, &show, &diff, &exportCommand, &assets, &texture, &model}) {
            if (command->app->parsed()) return command;
        }
        return nullptr;
    }
    // The const overload reuses the non-const search. The cast changes nothing, because the search
    // only reads.
    const Command* given() const { return const_cast<CommandLine*>(this)->given(); }
};

// Wraps the text in double quotes as it is, without escaping quotes inside it.
std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// The message for what CLI11 itself refuses: an option without its value, or one given twice.
std::string describe(const CLI::ParseError& error, const std::string& command) {
    // An empty command means the error came before any command, so the prefix names only the
    // program.
    const std::string prefix = command.empty() ? "qm318: " : "qm318 " + command + ": ";
    const std::string what = error.what();
    // Takes the option name as the message text before its first colon. A message without a colon
    // is taken whole.
    const std::string option = what.substr(0, what.find(':'));
    // A message holding both "required" and "missing" is read as an option given without its
    // value. In table, a message starting "--format:" becomes "qm318 table: --format needs a
    // value". The words that valueWordsOf gives for that command and option follow, when it gives
    // any.
    if (what.find("required") != std::string::npos && what.find("missing") != std::string::npos) {
        const std::string_view words = qm318::cli::valueWordsOf(command, option);
        return prefix + option + " needs a value" +
               (words.empty() ? std::string() : ": " + std::string(words));
    }
    // Read as an option given more often than its policy allows.
    if (what.find("At Most") != std::string::npos) {
        return prefix + option + " is given more than once; give it once";
    }
    // Any other parse error is passed on with only the prefix added.
    return prefix + what;
}

// Arguments CLI11 left over: an unknown option, or anything before a command.
void refuseExtras(const CommandLine& line, std::size_t afterSeparator) {
    // The checks run in this order: stray words before a command, then no command at all, then
    // unknown options of the command. The first check that applies throws.
    const Command* command = line.given();
    std::vector<std::string> extras = line.app.remaining();
    // Arguments after "--" are arguments, whatever they look like; CLI11 hands them to the
    // program rather than the command.
    if (command != nullptr && afterSeparator > 0 && afterSeparator <= extras.size()) {
        // The words after "--" sit at the end of the program's remaining(), so dropping the last
        // afterSeparator of them leaves only the real extras. Without a command nothing is
        // dropped, and those words are reported like any others.
        extras.resize(extras.size() - afterSeparator);
    }
    if (!extras.empty()) {
        // With no command, a first word that does not start with "-" is taken for a mistyped
        // command, so "qm318 tabel" is told the list of commands. Otherwise the word is an option
        // placed before the command.
        if (command == nullptr && !extras.front().starts_with('-')) {
            throw UsageError("qm318: " + extras.front() + " is not a command; the commands are " +
                             std::string(kCommandWords) + " (see qm318 --help)");
        }
        throw UsageError("qm318: " + extras.front() + " is not an option of qm318 itself; " +
                         "give it after the command (see qm318 --help)");
    }
    // Reached only when nothing was left over, so the line held no command word at all.
    if (command == nullptr) {
        throw UsageError("qm318: no command given; the commands are " + std::string(kCommandWords) +
                         " (see qm318 --help)");
    }
    // Unknown options given after the command stay with the command's App. The first one is named,
    // together with the list of options that command takes.
    const std::vector<std::string> unknown = command->app->remaining();
    if (!unknown.empty()) {
        const std::string name = command->app->get_name();
        throw UsageError("qm318 " + name + ": " + unknown.front() + " is not an option of " + name +
                         "; its options are " + std::string(command->options));
    }
}

// Counts the words after the first "--". For "qm318 search -- -x a.lta", argv[2] is "--", so the
// count is 5 - 2 - 1 = 2. A second "--" after the first is counted as a word.
std::size_t countAfterSeparator(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--") return std::size_t(argc - i - 1);
    }
    return 0;
}

// The positional arguments of a command: `names` those it takes in order (the first `required`
// of them must be there).
void checkPositionals(std::string_view command, const std::vector<std::string>& given,
                      std::size_t required, std::string_view names, std::string_view usage) {
    const std::string prefix = "qm318 " + std::string(command) + ": ";
    // The missing word is the first word of names: "QUERY and at most one FILE" gives "no QUERY
    // given". With required 0, as for table, this check never throws.
    if (given.size() < required) {
        throw UsageError(prefix + "no " + std::string(names.substr(0, names.find(' '))) +
                         " given; usage: " + std::string(usage));
    }
    const std::size_t most = required + 1;  // every command takes one FILE after the others
    // Quotes the first word beyond the last allowed one: search with "a b c" has most 2, so "c" is
    // quoted. A query typed without quotes splits into several words, which is why search gets the
    // hint.
    if (given.size() > most) {
        const std::string hint = command == "search" ? " (a QUERY with blanks goes in quotes)" : "";
        throw UsageError(prefix + "unexpected argument " + quoted(given[most]) + "; " +
                         std::string(command) + " takes " + std::string(names) + hint);
    }
}

// FILE sits at position at, after the required words. When it is absent, kDefaultFile is used.
std::string fileOr(const std::vector<std::string>& positionals, std::size_t at) {
    return positionals.size() > at ? positionals[at] : kDefaultFile;
}

qm318::cli::TableOptions tableOptions(const Arguments& a) {
    // The positionals are checked before the option values, so a surplus word is reported before a
    // bad --format or --sort.
    checkPositionals("table", a.positionals, 0, "at most one FILE", "qm318 table [OPTIONS] [FILE]");
    qm318::cli::TableOptions options;
    options.file = fileOr(a.positionals, 0);
    options.allRows = a.allRows;
    options.format = qm318::cli::formatNamed("table", a.format);
    // --sort is checked only when given. Otherwise TableOptions keeps its own default.
    if (a.sort) options.sort = qm318::cli::sortKeyNamed("table", *a.sort);
    return options;
}

qm318::cli::SearchOptions searchOptions(const Arguments& a) {
    checkPositionals("search", a.positionals, 1, "QUERY and at most one FILE",
                     "qm318 search QUERY [OPTIONS] [FILE]");
    qm318::cli::SearchOptions options;
    // Safe to index, because checkPositionals has made sure that at least one word is there.
    options.queryUtf8 = a.positionals[0];
    options.file = fileOr(a.positionals, 1);
    options.regex = a.regex;
    options.type = qm318::cli::searchTypeNamed("search", "--by", a.by);
    options.format = qm318::cli::formatNamed("search", a.format);
    if (a.sort) options.sort = qm318::cli::sortKeyNamed("search", *a.sort);
    return options;
}

qm318::cli::ShowOptions showOptions(const Arguments& a) {
    checkPositionals("show", a.positionals, 1, "INDEX and at most one FILE",
                     "qm318 show INDEX [FILE]");
    // Braced initialisation follows the field order of ShowOptions: FILE first, then INDEX, the
    // reverse of their order on the command line.
    return {fileOr(a.positionals, 1), a.positionals[0]};
}

// What export and assets share: INDEX, or --all (with --search) and at most a FILE, and --rez.
struct WeaponChoice {
    bool all = false;
    std::string indexUtf8;
    std::string file;
    std::optional<std::string> searchUtf8;
    qm318::SearchType searchType = qm318::SearchType::Name;
};

// verb: what is done to every weapon ("exported"); object: what INDEX names ("export").
WeaponChoice weaponChoice(std::string_view command, const Arguments& a, bool searchGiven,
                          std::string_view verb, std::string_view object, std::string_view usage,
                          std::string_view rezWords) {
    const std::string prefix = "qm318 " + std::string(command) + ": ";
    // Checked before anything else: with --all, a second word means that an INDEX was given as
    // well. "export --all 1001 a.lta" is refused, quoting "1001" "a.lta"; "export --all a.lta"
    // passes, with a.lta as FILE.
    if (a.all && a.positionals.size() > 1) {
        throw UsageError(prefix + "with --all, every weapon is " + std::string(verb) +
                         " and only a FILE may follow, not " + quoted(a.positionals[0]) + " " +
                         quoted(a.positionals[1]));
    }
    if (!a.all) {
        // Has its own message here, rather than checkPositionals', so that it can point to --all.
        // checkPositionals then only catches too many words.
        if (a.positionals.empty()) {
            throw UsageError(prefix + "no INDEX given; give the index of the weapon " +
                             std::string(object) + ", or --all for every weapon");
        }
        checkPositionals(command, a.positionals, 1, "INDEX and at most one FILE", usage);
        // --search only narrows --all, so it is refused together with an INDEX.
        if (searchGiven) {
            throw UsageError(prefix + "--search " + a.search + " needs --all: without it, INDEX " +
                             "names the one weapon " + std::string(object));
        }
    }
    // --rez is checked after the positionals, so a missing INDEX is reported before a missing
    // --rez.
    if (a.rez.empty()) {
        throw UsageError(prefix + "--rez DIR is missing: the unpacked REZ folder " +
                         std::string(rezWords));
    }
    WeaponChoice choice;
    choice.all = a.all;
    if (!a.all) choice.indexUtf8 = a.positionals[0];
    // FILE follows INDEX, or comes first with --all.
    choice.file = fileOr(a.positionals, a.all ? 0 : 1);
    if (searchGiven) choice.searchUtf8 = a.search;
    // --by is checked even without --search, so a wrong --by is refused in every case.
    choice.searchType = qm318::cli::searchTypeNamed(command, "--by", a.by);
    return choice;
}

qm318::cli::ExportOptions exportOptions(const Arguments& a, bool searchGiven) {
    WeaponChoice choice =
        weaponChoice("export", a, searchGiven, "exported", "to export",
                     "qm318 export INDEX --rez DIR --out DIR [KINDS] [FILE]", "to copy from");
    // Checked after weaponChoice, so a missing --rez is named before a missing --out.
    if (a.out.empty()) {
        throw UsageError("qm318 export: --out DIR is missing: the folder to export into");
    }
    qm318::cli::ExportOptions options;
    options.all = choice.all;
    options.indexUtf8 = std::move(choice.indexUtf8);
    options.file = std::move(choice.file);
    options.searchUtf8 = std::move(choice.searchUtf8);
    options.searchType = choice.searchType;
    options.rezFolder = a.rez;
    options.outFolder = a.out;
    for (std::size_t i = 0; i < kKindFlags.size(); ++i) {
        if (a.kinds[i]) options.kinds.push_back(kKindFlags[i].second);
    }
    // When no kind flag is set, the export uses the start set named in the export help: the PV
    // model and the parameters.
    if (options.kinds.empty()) {
        options.kinds = {qm318::ExportKind::PvModel, qm318::ExportKind::Parameters};
    }
    return options;
}

qm318::cli::AssetsOptions assetsOptions(const Arguments& a, bool searchGiven) {
    WeaponChoice choice =
        weaponChoice("assets", a, searchGiven, "listed", "whose files to list",
                     "qm318 assets INDEX --rez DIR [OPTIONS] [FILE]", "to look in");
    qm318::cli::AssetsOptions options;
    options.all = choice.all;
    options.indexUtf8 = std::move(choice.indexUtf8);
    options.file = std::move(choice.file);
    options.searchUtf8 = std::move(choice.searchUtf8);
    options.searchType = choice.searchType;
    options.rezFolder = a.rez;
    options.missingOnly = a.missing;
    // --format is checked last, after every check that weaponChoice makes.
    options.format = qm318::cli::formatNamed("assets", a.format);
    return options;
}

qm318::cli::DiffOptions diffOptions(const Arguments& a) {
    constexpr std::string_view kUsage = "qm318 diff OLD NEW [OPTIONS]";
    // diff has no default FILE, so both files must be named. One word gives "no NEW file given",
    // and none gives "no OLD file given".
    if (a.positionals.size() < 2) {
        throw UsageError(std::string("qm318 diff: no ") + (a.positionals.empty() ? "OLD" : "NEW") +
                         " file given; usage: " + std::string(kUsage));
    }
    if (a.positionals.size() > 2) {
        throw UsageError("qm318 diff: unexpected argument " + quoted(a.positionals[2]) +
                         "; diff takes the OLD and the NEW file");
    }
    qm318::cli::DiffOptions options;
    options.oldFile = a.positionals[0];
    options.newFile = a.positionals[1];
    options.format = qm318::cli::diffFormatNamed(a.format);
    options.columnsOnly = a.columnsOnly;
    for (const std::string& key : a.keys) {
        // A key is one word: --key "Fire Delay" and --key "" are both refused before any file is
        // read.
        if (key.empty() || key.find_first_of(" \t") != std::string::npos) {
            throw UsageError("qm318 diff: --key " + quoted(key) + ": a key is one word, as the " +
                             "data file writes it, such as Damage or WeaponName");
        }
    }
    options.keysUtf8 = a.keys;
    return options;
}

qm318::cli::TextureOptions textureOptions(const Arguments& a) {
    const std::string prefix = "qm318 texture: ";
    if (a.positionals.empty()) {
        throw UsageError(prefix + "no FILE given; usage: qm318 texture FILE.dtx --png OUT.png " +
                         "[--mip N]");
    }
    if (a.positionals.size() > 1) {
        throw UsageError(prefix + "unexpected argument " + quoted(a.positionals[1]) +
                         "; texture takes one DTX FILE");
    }
    // --png is this command's only output, so without it there is nothing to do.
    if (a.png.empty()) throw UsageError(prefix + "--png OUT.png is missing: the PNG file to write");
    qm318::cli::TextureOptions options;
    options.file = a.positionals[0];
    options.pngFile = a.png;
    // Without --mip, mipmap keeps the default of TextureOptions.
    if (a.mip) options.mipmap = qm318::cli::mipmapNamed("texture", *a.mip);
    return options;
}

qm318::cli::ModelOptions modelOptions(const Arguments& a) {
    const std::string prefix = "qm318 model: ";
    constexpr std::string_view kUsage =
        "qm318 model FILE.ltb [--info] [--obj OUT.obj] [--glb OUT.glb] [--png OUT.png]";
    if (a.positionals.empty()) {
        throw UsageError(prefix + "no FILE given; usage: " + std::string(kUsage));
    }
    if (a.positionals.size() > 1) {
        throw UsageError(prefix + "unexpected argument " + quoted(a.positionals[1]) +
                         "; model takes one LTB FILE");
    }
    qm318::cli::ModelOptions options;
    options.file = a.positionals[0];
    options.info = a.info;
    options.objFile = a.obj;
    options.glbFile = a.glb;
    options.pngFile = a.png;
    // Refused when no output is asked for, before any file is touched.
    if (!a.info && a.obj.empty() && a.glb.empty() && a.png.empty()) {
        throw UsageError(prefix + "nothing to do; give --info, --obj OUT.obj, --glb OUT.glb or " +
                         "--png OUT.png (any of them together)");
    }
    // The MTL is named after the OBJ with ".mtl": an OBJ named so would be overwritten by it.
    const std::u8string objExtension = qm318::cli::pathOfArgument(a.obj).extension().u8string();
    // extension() keeps the dot, so a size of 4 means a dot and three more bytes. OR-ing with 0x20
    // turns an ASCII capital into its small letter, so ".mtl", ".MTL" and ".Mtl" are all refused.
    // An empty --obj has no extension and passes.
    if (objExtension.size() == 4 && (objExtension[1] | 0x20) == 'm' &&
        (objExtension[2] | 0x20) == 't' && (objExtension[3] | 0x20) == 'l') {
        throw UsageError(prefix + "--obj " + a.obj + ": that is the name of the MTL file written " +
                         "beside the OBJ; give a name ending in .obj");
    }
    for (const std::string& value : a.textures) {
        // emplace leaves the map alone and returns false when the slot is already taken.
        // "--texture 2=a.dtx --texture 2=b.dtx" stops at the second value with "slot 2 is given a
        // texture twice".
        auto [slot, file] = qm318::cli::textureSlotNamed(value);
        if (!options.textures.emplace(slot, std::move(file)).second) {
            throw UsageError(prefix + "--texture " + value + ": slot " + std::to_string(slot) +
                             " is given a texture twice");
        }
    }
    // Checked after the values are parsed, so a malformed --texture is named for its own fault
    // first.
    if (!a.textures.empty() && a.obj.empty() && a.glb.empty() && a.png.empty()) {
        throw UsageError(prefix + "--texture is of use only with --obj, --glb or --png");
    }
    // Each pair holds an option name and a pointer to its optional value, so one loop covers the
    // three picture options.
    for (const auto& [option, value] :
         {std::pair{"--size", &a.size}, {"--yaw", &a.yaw}, {"--pitch", &a.pitch}}) {
        if (value->has_value() && a.png.empty()) {
            throw UsageError(prefix + option + " is of use only with --png OUT.png");
        }
    }
    // std::tie sets both width and height from the pair that pictureSizeNamed returns.
    if (a.size) std::tie(options.width, options.height) = qm318::cli::pictureSizeNamed(*a.size);
    if (a.yaw) options.yawDegrees = qm318::cli::degreesNamed("--yaw", *a.yaw);
    if (a.pitch) options.pitchDegrees = qm318::cli::degreesNamed("--pitch", *a.pitch);
    return options;
}

int run(int argc, char** argv) {
    // Parses the line, answers help, refuses extras and moves the words after "--" to the command.
    // It then hands the checked options to one run function, whose result becomes the exit status.
    CommandLine line;
    try {
        line.app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        const Command* command = line.given();
        std::cout << qm318::cli::helpText(command ? command->app->get_name() : "");
        return 0;
    } catch (const CLI::ParseError& error) {
        const Command* command = line.given();
        // Other parse errors become UsageErrors worded by describe, which main prints and answers
        // with status 2.
        throw UsageError(describe(error, command ? command->app->get_name() : std::string()));
    }
    refuseExtras(line, countAfterSeparator(argc, argv));

    // CLI11 hands the arguments after "--" to the program, not to the command.
    Command& command = *line.given();
    // Only the words after "--" remain here, since refuseExtras has thrown for any other leftover.
    // They are appended after the command's own positionals, as its last words.
    const std::vector<std::string> extras = line.app.remaining();
    command.arguments.positionals.insert(command.arguments.positionals.end(), extras.begin(),
                                         extras.end());

    const Arguments& a = command.arguments;
    if (&command == &line.table) {
        return qm318::cli::runTable(tableOptions(a), std::cout, std::cerr);
    }
    if (&command == &line.search) {
        return qm318::cli::runSearch(searchOptions(a), std::cout, std::cerr);
    }
    if (&command == &line.show) return qm318::cli::runShow(showOptions(a), std::cout, std::cerr);
    if (&command == &line.diff) return qm318::cli::runDiff(diffOptions(a), std::cout, std::cerr);
    if (&command == &line.assets) {
        // Whether --search was given comes from CLI11's count, which also counts an empty
        // --search.
        const bool searchGiven = line.assets.app->get_option("--search")->count() > 0;
        return qm318::cli::runAssets(assetsOptions(a, searchGiven), std::cout, std::cerr);
    }
    if (&command == &line.texture) {
        return qm318::cli::runTexture(textureOptions(a), std::cout, std::cerr);
    }
    if (&command == &line.model) {
        return qm318::cli::runModel(modelOptions(a), std::cout, std::cerr);
    }
    // Export is the only command left: given() returns one of eight commands, and the other seven
    // are handled above.
    const bool searchGiven = line.exportCommand.app->get_option("--search")->count() > 0;
    return qm318::cli::runExport(exportOptions(a, searchGiven), std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
    // The data file is mapped while a command runs (see loadOrReport); a program that truncates
    // it meanwhile makes its lost part unreadable. Say so and stop, instead of dying with "Bus
    // error".
    qm318::endOnTruncatedMappedFile("qm318: the data file was truncated while it was read\n", 2);
    // Runs before anything is written to the standard streams.
    qm318::prepareStandardStreams();
    // Unties the C++ streams from C stdio. From here on, output has to go through the C++ streams
    // only, since mixing in printf could reorder it. The call comes before any I/O, which is when
    // the standard defines its effect.
    std::ios::sync_with_stdio(false);
    try {
        return run(argc, argv);
    } catch (const UsageError& error) {
        std::cerr << error.what() << '\n';
        return 2;
    }
}
