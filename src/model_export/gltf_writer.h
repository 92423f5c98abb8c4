#pragma once
// LOD 0 of a model as a binary glTF 2.0 file (.glb), textures included, for Blender, game engines
// and viewers on the web.
//
// The file holds one mesh with a primitive per piece exported: positions (with their box),
// normals (made unit length; left out for a piece with a normal of zero length, which then had
// none in the file), UVs and 16-bit indices; and a material per piece, named after it: its
// texture (a PNG image in the file's binary chunk) or its colour, not metallic, fairly rough, one
// side drawn. Pieces sharing a texture share its image.

#include <span>
#include <string>
#include <string_view>

#include "ltb/ltb_model.h"
#include "model_export/export_pieces.h"

namespace qm318 {

struct GlbExport {
    std::string error;  // when nothing could be made, one sentence saying why
    std::string bytes;  // the .glb file
};

// name: what the model's mesh and node are called (such as the LTB file's name without ".ltb").
// See export_pieces.h for looks and textureNames.
GlbExport exportGlb(const LtbModel& model, std::span<const PieceLook> looks, std::string_view name,
                    std::span<const std::string> textureNames = {});

}  // namespace qm318
