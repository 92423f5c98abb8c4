#include "platform/windows_path.h"

#include <optional>

#include "platform/file_system.h"
#include "text/encoding.h"
#include "text/gbk_text.h"

namespace qm318 {
namespace {

// The name in UTF-8, or nothing when it cannot stand as one name of a path.
std::optional<std::string> utf8Name(const std::string& gbkName) {
    if (isDotName(gbkName)) return std::nullopt;
    std::string name = gbkToUtf8(gbkName);
    // Checked again after the conversion so that no substitute character can smuggle in a
    // separator or a dot name.
    if (name.empty() || isDotName(name) || name.find_first_of("/\\") != std::string::npos) {
        return std::nullopt;
    }
    return name;
}

}  // namespace

bool isPathSeparator(char c) {
    return c == '\\' || c == '/';
}

std::vector<std::string> splitGbkNames(std::string_view path) {
    std::vector<std::string> names(1);
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (i + 1 < path.size() && isGbkPair(path[i], path[i + 1])) {
            names.back().append(path.substr(i, 2));
            ++i;
        } else if (isPathSeparator(path[i])) {
            if (!names.back().empty()) names.emplace_back();
        } else {
            names.back().push_back(path[i]);
        }
    }
    if (names.back().empty()) names.pop_back();
    return names;
}

bool isDotName(std::string_view name) {
    return name == "." || name == "..";
}

std::optional<std::vector<std::string>> windowsPathNames(std::string_view windowsPath) {
    if (windowsPath.empty() || windowsPath.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (const std::string& gbkName : splitGbkNames(windowsPath)) {
        std::optional<std::string> name = utf8Name(gbkName);
        if (!name) return std::nullopt;
        names.push_back(std::move(*name));
    }
    return names;
}

}  // namespace qm318
