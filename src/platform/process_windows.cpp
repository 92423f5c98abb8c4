#include "platform/process.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include "platform/file_handle_windows.h"
#include "text/encoding.h"

namespace qm318 {
namespace {

// Names of environment variables are compared without regard to case, as Windows compares them.
std::wstring_view variableName(std::wstring_view entry) {
    // Entries such as "=C:=C:\work" (the current folder of each drive) begin with "=".
    return entry.substr(0, entry.find(L'=', 1));
}

bool sameName(std::wstring_view a, std::wstring_view b) {
    return ::CompareStringOrdinal(a.data(), int(a.size()), b.data(), int(b.size()), TRUE) ==
           CSTR_EQUAL;
}

bool nameBefore(std::wstring_view a, std::wstring_view b) {
    return ::CompareStringOrdinal(a.data(), int(a.size()), b.data(), int(b.size()), TRUE) ==
           CSTR_LESS_THAN;
}

// The current environment with the extra "NAME=value" entries put in, replacing any entry of the
// same name, as the block CreateProcessW takes (sorted by name, as Windows keeps it); nothing when
// an extra entry has no name.
std::optional<std::wstring> environmentBlock(const std::vector<std::string>& extra) {
    std::vector<std::wstring> entries;
    if (wchar_t* const block = ::GetEnvironmentStringsW()) {
        for (const wchar_t* entry = block; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
            entries.emplace_back(entry);
        }
        ::FreeEnvironmentStringsW(block);
    }
    for (const std::string& entry : extra) {
        const std::size_t equals = entry.find('=');
        if (equals == std::string::npos || equals == 0) return std::nullopt;
        std::wstring added = wide(toUtf16(entry));
        const std::wstring_view name = variableName(added);
        std::erase_if(entries,
                      [&](const std::wstring& e) { return sameName(variableName(e), name); });
        entries.push_back(std::move(added));
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const std::wstring& a, const std::wstring& b) {
                         return nameBefore(variableName(a), variableName(b));
                     });
    std::wstring block;
    for (const std::wstring& entry : entries) {
        block += entry;
        block += L'\0';
    }
    block += L'\0';
    return block;
}

// One argument as the Microsoft C runtime and CommandLineToArgvW read it back: quoted when it is
// empty or holds a blank or a quote. Backslashes are literal unless they come before a quote, so
// only those (and those before the closing quote) are doubled, and a quote gets one of its own.
void appendQuoted(std::wstring& line, std::wstring_view argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
        line += argument;
        return;
    }
    line += L'"';
    for (std::size_t i = 0;; ++i) {
        std::size_t backslashes = 0;
        while (i < argument.size() && argument[i] == L'\\') {
            ++backslashes;
            ++i;
        }
        if (i == argument.size()) {
            line.append(backslashes * 2, L'\\');
            break;
        }
        if (argument[i] == L'"') {
            line.append(backslashes * 2 + 1, L'\\');
        } else {
            line.append(backslashes, L'\\');
        }
        line += argument[i];
    }
    line += L'"';
}

// The command line of argv; nothing when the program's name holds a quote. The program's name is
// read by other rules (up to the closing quote, backslashes literal), so it is quoted whole.
std::optional<std::wstring> commandLine(const std::vector<std::string>& argv) {
    const std::wstring program = wide(toUtf16(argv.front()));
    if (program.empty() || program.find(L'"') != std::wstring::npos) return std::nullopt;
    std::wstring line = L"\"" + program + L"\"";
    for (std::size_t i = 1; i < argv.size(); ++i) {
        line += L' ';
        appendQuoted(line, wide(toUtf16(argv[i])));
    }
    return line;
}

// The list of handles a child may inherit: only its standard streams, whatever other inheritable
// handles this process holds at the moment.
class InheritedHandles {
public:
    explicit InheritedHandles(HANDLE handle) : handle_(handle) {
        SIZE_T size = 0;
        ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage_.resize(size);
        list_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
        if (!::InitializeProcThreadAttributeList(list_, 1, 0, &size)) {
            list_ = nullptr;
        } else if (!::UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                                &handle_, sizeof handle_, nullptr, nullptr)) {
            ::DeleteProcThreadAttributeList(list_);
            list_ = nullptr;
        }
    }
    ~InheritedHandles() {
        if (list_ != nullptr) ::DeleteProcThreadAttributeList(list_);
    }
    InheritedHandles(const InheritedHandles&) = delete;
    InheritedHandles& operator=(const InheritedHandles&) = delete;

    LPPROC_THREAD_ATTRIBUTE_LIST list() const { return list_; }

private:
    HANDLE handle_;
    std::vector<char> storage_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

// Starts the command with NUL as its standard input and outputs and without a console window;
// an invalid handle when it cannot be started.
FileHandle startProcess(std::wstring line, std::wstring environment) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const FileHandle nul(::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                       OPEN_EXISTING, 0, nullptr));
    if (!nul.valid()) return FileHandle();
    const InheritedHandles inherited(nul.get());
    if (inherited.list() == nullptr) return FileHandle();

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = nul.get();
    startup.StartupInfo.hStdOutput = nul.get();
    startup.StartupInfo.hStdError = nul.get();
    startup.lpAttributeList = inherited.list();
    PROCESS_INFORMATION process{};
    // No application name: the program is looked up as CreateProcessW looks up the first word of
    // the command line (the program's folder, the current folder, the system folders, PATH).
    if (!::CreateProcessW(
            nullptr, line.data(), nullptr, nullptr, TRUE,
            CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT,
            environment.data(), nullptr, &startup.StartupInfo, &process)) {
        return FileHandle();
    }
    ::CloseHandle(process.hThread);
    return FileHandle(process.hProcess);
}

}  // namespace

int runAndWait(const std::vector<std::string>& argv,
               const std::vector<std::string>& extraEnvironment) {
    if (argv.empty()) return -1;
    std::optional<std::wstring> line = commandLine(argv);
    std::optional<std::wstring> environment = environmentBlock(extraEnvironment);
    if (!line || !environment) return -1;
    const FileHandle process = startProcess(std::move(*line), std::move(*environment));
    if (!process.valid()) return -1;
    DWORD status = 0;
    if (::WaitForSingleObject(process.get(), INFINITE) != WAIT_OBJECT_0 ||
        !::GetExitCodeProcess(process.get(), &status)) {
        return -1;
    }
    return int(status);
}

}  // namespace qm318
