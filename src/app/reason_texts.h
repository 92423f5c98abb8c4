#pragma once
// The core's reasons (why a pattern does not compile, why a texture cannot be shown) and the
// texture's format line, worded in the window's language. The command line keeps the core's
// English sentences.

#include <QString>

#include "pattern/pattern_matcher.h"
#include "texture/dtx_reader.h"

namespace qm318 {

QString patternErrorText(const PatternCompileError& error);
QString dtxProblemText(const DtxProblem& problem);
QString dtxFormatText(std::uint8_t pixelFormat);
// "128 × 64  32 位 BGRA", and the mipmap shown when it is not the largest.
QString dtxDescription(const DtxHeader& header, unsigned level, int shownWidth, int shownHeight);

}  // namespace qm318
