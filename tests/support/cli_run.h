#pragma once
// Running the qm318 program as a user runs it, from a folder, with its output kept.

#if !defined(_WIN32)
#include <sys/wait.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace qm318::test_support {

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

inline CliRun runCli(const TempDir& dir, const std::string& arguments) {
    const std::string out = (dir.path() / "stdout").string();
    const std::string err = (dir.path() / "stderr").string();
    // A run that fails to start must not leave the last run's outputs to be read as its own.
    std::error_code ignored;
    std::filesystem::remove(out, ignored);
    std::filesystem::remove(err, ignored);
#if defined(_WIN32)
    // cmd.exe, which hands the exit code back as it is. Under Wine, starting cmd.exe or the program
    // now and then fails when many processes start at once (-1 from system, 9009 from cmd.exe);
    // qm318 itself never exits so, and such a start is tried again.
    const std::string command = "cd /d \"" + dir.path().string() + "\" && \"" + QM318_CLI_PATH +
                                "\" " + arguments + " > \"" + out + "\" 2> \"" + err + "\"";
    int status = std::system(command.c_str());
    for (int retry = 0; retry < 3 && (status == -1 || status == 9009); ++retry)
        status = std::system(command.c_str());
#else
    const std::string command = "cd '" + dir.path().string() + "' && '" + QM318_CLI_PATH + "' " +
                                arguments + " > '" + out + "' 2> '" + err + "'";
    const int raw = std::system(command.c_str());
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
    return {status, readBytes(out), readBytes(err)};
}

inline std::size_t lineCount(const std::string& text) {
    return std::size_t(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace qm318::test_support
