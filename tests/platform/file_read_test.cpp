/*
 * Checks readWholeFile against a table of paths: a file read whole, a file at and one byte over
 * the size limit, missing paths, a folder and a device. Each case starts with an io_error already
 * in the error code. A success therefore has to clear it, and a failure has to replace it with the
 * expected std::errc. For every read that succeeds, the test compares the bytes and checks that
 * the string has spare room past them.
 */
#include "platform/file_read.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/device_path.h"
#include "support/temp_dir.h"

namespace qm318 {
namespace {

using namespace std::string_literals;
using test_support::TempDir;

// Callers tell the reasons apart by their std::errc values, so every platform must give the same.
TEST(ReadWholeFile, GivesTheBytesOrTheReasonAsTheSameErrorOnEveryPlatform) {
    TempDir dir;
    // The "s" literal keeps the embedded NUL, so this is 7 bytes. NUL, 0xff and CR LF would show
    // any stop at a C string end or any text-mode translation.
    const std::string bytes = "abc\0\xff\r\n"s;
    const auto data = dir.write("data", bytes);
    std::filesystem::create_directory(dir.path() / "folder");
    struct Case {
        const char* what;
        std::filesystem::path path;
        std::size_t maxBytes;
        std::error_code error;
    };
    const std::vector<Case> cases = {
        {"a file", data, SIZE_MAX, {}},
        {"a file of the largest size allowed", data, bytes.size(), {}},
        {"a file over the size allowed", data, bytes.size() - 1,
         std::make_error_code(std::errc::file_too_large)},
        {"a missing file", dir.path() / "missing", SIZE_MAX,
         std::make_error_code(std::errc::no_such_file_or_directory)},
        {"a file in a missing folder", dir.path() / "missing" / "data", SIZE_MAX,
         std::make_error_code(std::errc::no_such_file_or_directory)},
        {"a folder", dir.path() / "folder", SIZE_MAX,
         std::make_error_code(std::errc::is_a_directory)},
        {"a device", test_support::aDevice(), SIZE_MAX,
         std::make_error_code(std::errc::invalid_argument)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A stale error left in place on success would fail the EXPECT_EQ against an empty code.
        std::error_code error = std::make_error_code(std::errc::io_error);
        // The trailing 8 is the room expected past the bytes, as the capacity check below
        // requires.
        const std::optional<std::string> read = readWholeFile(c.path, error, c.maxBytes, 8);
        EXPECT_EQ(error, c.error) << error.message();
        // A value comes back exactly when no error is expected, so a failure never carries partial
        // bytes.
        EXPECT_EQ(read.has_value(), !c.error);
        if (read) {
            EXPECT_EQ(*read, bytes);
            EXPECT_GE(read->capacity(), bytes.size() + 8);
        }
    }
}

}  // namespace
}  // namespace qm318
