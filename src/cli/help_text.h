#pragma once
// What `qm318 --help` and `qm318 COMMAND --help` print.

#include <string>
#include <string_view>

namespace qm318::cli {

// The help of a command ("table", "search", "show", "export"), or of the program for any other
// name. UTF-8, lines of at most 100 characters.
std::string helpText(std::string_view command);

}  // namespace qm318::cli
