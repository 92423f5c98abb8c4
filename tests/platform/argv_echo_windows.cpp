// A program that runAndWait's tests start: it writes what it was started with into the file its
// first argument names, as records of UTF-8 text that each end with a zero byte:
//   "A" and each later argument as the C runtime read it,
//   "L" and each later argument as CommandLineToArgvW reads the command line,
//   "E" and each entry of its environment,
//   "S" and, for its standard input, output and error, the file type and whether it is a console,
//   "R" and what reading standard input gave, "W" whether writing standard output worked,
//   "C" and whether it has a console window, "P" and programFolder().
// Exits with 0, or with 2 when it cannot write the file.

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cwchar>
#include <string>

#include "platform/file_system.h"

namespace {

std::string utf8(std::wstring_view text) {
    if (text.empty()) return {};
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string bytes(std::size_t(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), bytes.data(), size, nullptr,
                          nullptr);
    return bytes;
}

void add(std::string& out, char kind, std::string_view text) {
    out += kind;
    out += text;
    out += '\0';
}

std::string streamRecord(DWORD which) {
    const HANDLE handle = ::GetStdHandle(which);
    DWORD mode = 0;
    return std::to_string(::GetFileType(handle)) +
           (::GetConsoleMode(handle, &mode) ? " console" : " no console");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    std::string out;
    for (int i = 2; i < argc; ++i)
        add(out, 'A', utf8(argv[i]));
    int count = 0;
    if (wchar_t** const parsed = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
        for (int i = 2; i < count; ++i)
            add(out, 'L', utf8(parsed[i]));
        ::LocalFree(parsed);
    }
    if (wchar_t* const block = ::GetEnvironmentStringsW()) {
        for (const wchar_t* entry = block; *entry != L'\0'; entry += std::wcslen(entry) + 1)
            add(out, 'E', utf8(entry));
        ::FreeEnvironmentStringsW(block);
    }
    for (const DWORD stream : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE})
        add(out, 'S', streamRecord(stream));
    char byte = 0;
    DWORD got = 0;
    const BOOL read = ::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &got, nullptr);
    add(out, 'R', std::string(read ? "ok " : "failed ") + std::to_string(got));
    DWORD put = 0;
    const BOOL written = ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), "x", 1, &put, nullptr);
    add(out, 'W', written && put == 1 ? "ok" : "failed");
    add(out, 'C', ::GetConsoleWindow() == nullptr ? "no window" : "window");
    add(out, 'P', utf8(qm318::programFolder().native()));

    const HANDLE file = ::CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 2;
    DWORD done = 0;
    const bool ok =
        ::WriteFile(file, out.data(), DWORD(out.size()), &done, nullptr) && done == out.size();
    ::CloseHandle(file);
    return ok ? 0 : 2;
}
