#pragma once
// qm318 model: what an LTB model holds, and the model as OBJ, glTF or a picture.

#include <cstdint>
#include <map>
#include <ostream>
#include <string>

#include "ltb/ltb_model.h"

namespace qm318::cli {

struct ModelOptions {
    std::string file;  // the LTB file
    bool info = false;
    // The files to write; empty: not asked for.
    std::string objFile;
    std::string glbFile;
    std::string pngFile;
    std::map<std::uint32_t, std::string> textures;  // texture slot: a DTX file
    std::uint32_t width = 640;                      // of the picture
    std::uint32_t height = 480;
    float yawDegrees = 0;
    float pitchDegrees = 0;
};

// With info, prints one JSON line: whether the file was compressed, each piece's name, kind,
// vertices, triangles and texture slots, the totals, and the box around every vertex. Then writes
// each file asked for. A piece is drawn and exported with the texture given for its first slot,
// else in a plain colour. 0 done; 2 with one line on err when the model or a texture cannot be
// read, the model has nothing to export, or a file cannot be written.
int runModel(const ModelOptions& options, std::ostream& out, std::ostream& err);

// The JSON object --info prints, without its line break. Names are read as GBK, as the game's
// texts are, and written in UTF-8; numbers in their shortest exact form, and null for a bound that
// is not a finite number, or for both bounds of a model without vertices.
std::string modelInfoJson(const LtbModel& model);

}  // namespace qm318::cli
