// A named pipe given as the data file: Windows only (POSIX has its FIFOs tested beside).

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "loader/weapon_table_loader.h"

namespace qm318 {
namespace {

// A pipe whose other end never writes must not make the load wait for ever.
TEST(HostileInput, APipeIsRefusedWithoutWaiting) {
    const std::wstring name =
        L"\\\\.\\pipe\\qm318-load-test-" + std::to_wstring(::GetCurrentProcessId());
    const HANDLE pipe = ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1,
                                           4096, 4096, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    const LoadResult result = loadWeaponTableFile(name);
    EXPECT_EQ(result.error, LoadError::NotReadable);
    EXPECT_EQ(result.table, nullptr);
    ::CloseHandle(pipe);
}

}  // namespace
}  // namespace qm318
