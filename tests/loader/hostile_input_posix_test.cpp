// A FIFO given as the data file: POSIX only (Windows has no FIFOs; its pipes are tested beside).

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "loader/weapon_table_loader.h"
#include "support/temp_dir.h"

namespace qm318 {
namespace {

// A FIFO that nobody writes to must not make the load wait for a writer for ever.
TEST(HostileInput, AFifoIsRefusedWithoutWaiting) {
    test_support::TempDir dir;
    const std::filesystem::path fifo = dir.path() / "QM318.LTA";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const LoadResult result = loadWeaponTableFile(fifo);
    EXPECT_EQ(result.error, LoadError::NotReadable);
    EXPECT_EQ(result.table, nullptr);
}

}  // namespace
}  // namespace qm318
