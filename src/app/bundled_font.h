#pragma once
// The font the Windows programs carry for systems without SimSun (a Windows that is not Chinese,
// Wine): AR PL UMing CN, which has SimSun's metrics, in a "fonts" folder beside the program. The
// window asks for it when SimSun is missing, so its captions fit where they were laid out.

namespace qm318 {

// Makes the font beside the program known to the application when SimSun is not installed and
// the font is there; does nothing otherwise.
void installBundledFont();

}  // namespace qm318
