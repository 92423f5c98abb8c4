// qm318-sample: writes a made-up QM318.LTA file, for trying the tool and for measuring it, and
// on request a REZ tree holding the files its weapons name, and an update of the file.

#include <CLI/CLI.hpp>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>

#include "loader/weapon_table_loader.h"
#include "sample_data.h"
#include "sample_model.h"

namespace {

// Exit codes: 1 when a file or the REZ tree cannot be written, 2 when CLI11 rejects the arguments;
// success and help requests end otherwise.
constexpr int kExitWriteFailed = 1;
constexpr int kExitBadArguments = 2;
// About 5 GB: far past what the loader accepts, and it keeps a mistyped count (such as a
// negative one, which would wrap around) from exhausting memory.
constexpr std::size_t kMaxRecords = 1'000'000;

// Creates or truncates the file and writes the bytes unchanged, in binary so that the line breaks
// chosen by --crlf reach the disk as generated; the stream state after close reports a failed
// open, write or close alike.
bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    file.close();
    return bool(file);
}

}  // namespace

int main(int argc, char** argv) {
    qm318::SampleOptions options;
    std::string output;
    std::string rezFolder;
    std::string updated;
    std::string modelSeeds;
    CLI::App app{"qm318-sample: write a made-up QM318.LTA weapon file (GBK text)", "qm318-sample"};
    // The range check rejects a count above kMaxRecords while parsing, before any text is
    // generated; capture_default_str lets --help show the SampleOptions default.
    app.add_option("--records", options.records, "Number of weapon records (about 5 KB each)")
        ->capture_default_str()
        ->check(CLI::Range(std::size_t(0), kMaxRecords));
    app.add_option("--seed", options.seed, "Seed of the random choices")->capture_default_str();
    app.add_flag("--crlf", options.crlf, "CR LF line breaks instead of LF");
    app.add_option("--rez", rezFolder,
                   "Also write a REZ tree for the file into this folder (with the same seed)");
    app.add_option("--updated", updated,
                   "Also write into this file an update of the file, as a game update could make "
                   "it: weapons added, removed, changed and moved, with the other line breaks "
                   "(compare the two with qm318 diff)");
    app.add_option("--model-seeds", modelSeeds,
                   "Also write into this folder small LTB models of every kind the model reader "
                   "knows (rigid, skeletal, vertex-animated, null, several LODs, other vertex "
                   "streams, packed), for fuzz seeds");
    std::string largeModel;
    app.add_option("--large-model", largeModel,
                   "Also write into this file a packed LTB model about as large as the game's "
                   "largest (16 MiB unpacked), for benchmarks");
    app.add_option("OUTPUT", output, "The file to write")->required();

    try {
        // A help request arrives as CallForHelp and ends through CLI11's own printing; any other
        // parse error is reported with exit code 2 before anything is written.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help);
    } catch (const CLI::ParseError& error) {
        std::cerr << "qm318-sample: " << error.what() << " (see qm318-sample --help)\n";
        return kExitBadArguments;
    }

    // The main file comes first, then the update, the large model, the seed models and the REZ
    // tree, each only when its option is non-empty; the first write that fails ends the run with
    // code 1 and leaves the files already written in place.
    std::string bytes = qm318::generateSampleLta(options);
    if (!writeFile(output, bytes)) {
        std::cerr << "qm318-sample: cannot write " << output << '\n';
        return kExitWriteFailed;
    }
    // The update is made from the bytes just generated and the same options, so it always belongs
    // to the file written above.
    if (!updated.empty() &&
        !writeFile(updated, qm318::generateSampleUpdate(bytes, options).bytes)) {
        std::cerr << "qm318-sample: cannot write " << updated << '\n';
        return kExitWriteFailed;
    }
    if (!largeModel.empty() && !writeFile(largeModel, qm318::largeSampleModel())) {
        std::cerr << "qm318-sample: cannot write " << largeModel << '\n';
        return kExitWriteFailed;
    }
    if (!modelSeeds.empty()) {
        // The error code keeps a failed folder creation from throwing; such a failure shows up as
        // the first seed model that cannot be written.
        std::error_code error;
        std::filesystem::create_directories(modelSeeds, error);
        for (const auto& [name, model] : qm318::sampleSeedModels()) {
            const std::string path = (std::filesystem::path(modelSeeds) / name).string();
            if (!writeFile(path, model)) {
                std::cerr << "qm318-sample: cannot write " << path << '\n';
                return kExitWriteFailed;
            }
        }
    }
    if (rezFolder.empty()) return 0;

    // The tree follows the table the tool itself builds from the file.
    qm318::RezTreeOptions rezOptions;
    // Sharing the seed means one --seed value reproduces both the file and its tree.
    rezOptions.seed = options.seed;
    try {
        // The bytes are moved because nothing later reads them; only filesystem_error is turned
        // into exit code 1 here.
        const qm318::WeaponTablePtr table = qm318::buildWeaponTable(std::move(bytes));
        qm318::writeSampleRezTree(*table, rezFolder, rezOptions);
    } catch (const std::filesystem::filesystem_error& error) {
        std::cerr << "qm318-sample: cannot write the REZ tree: " << error.what() << '\n';
        return kExitWriteFailed;
    }
    return 0;
}
