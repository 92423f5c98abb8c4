#pragma once
// How a Windows path in GBK bytes is cut into names, the same on every platform: "\" or "/"
// between the names, empty names between doubled separators dropped. The path is cut character by
// character, never byte by byte: a separator byte can be the second byte of a GBK character (as
// in "\x81\\"), and then it belongs to its name.

#include <string>
#include <string_view>
#include <vector>

namespace qm318 {

bool isPathSeparator(char c);

// The GBK names between separators, empty ones dropped.
std::vector<std::string> splitGbkNames(std::string_view windowsPath);

// "." or "..": names that are refused in any path, so that no value can reach outside the folder it
// is joined to.
bool isDotName(std::string_view name);

}  // namespace qm318
