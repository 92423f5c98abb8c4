#pragma once
// Numbers as text that reads the same on every platform and in every locale.

#include <string>

namespace qm318 {

// The shortest decimal text that reads back as the same float ("0.1", "1e+20"); -0 is written as
// 0. Not-a-number and infinities are written as "nan", "inf" and "-inf": formats that cannot hold
// them must be kept from them by the caller.
void appendFloat(std::string& out, float value);

}  // namespace qm318
