#pragma once
// LOD 0 of a model as a Wavefront OBJ file with its MTL material library, for Blender and the
// other modelling programs.
//
// The OBJ holds a group ("g") per piece exported, named after the piece, with its positions,
// UVs (v counted upwards, as OBJ counts it) and normals, and its triangles as v/vt/vn. The MTL
// holds a material per piece, named as its group: its texture as a PNG file beside the OBJ
// (modelling programs do not read DTX), or its colour. Numbers are written in their shortest
// exact form, so that the files are the same bytes on every platform.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ltb/ltb_model.h"
#include "model_export/export_pieces.h"

namespace qm318 {

struct ObjExport {
    std::string error;  // when nothing could be made, one sentence saying why
    std::string obj;
    std::string mtlName;  // the file name the OBJ gives its MTL
    std::string mtl;
    std::vector<ExportFile> textures;  // the PNG files the MTL names
};

// The files for an OBJ called stem + ".obj": the MTL is named after the stem, and each texture
// stem + "_" + its name + ".png", made safe with safeFileName (blanks would cut the names in the
// OBJ and MTL lines). See export_pieces.h for looks and textureNames.
ObjExport exportObj(const LtbModel& model, std::span<const PieceLook> looks, std::string_view stem,
                    std::span<const std::string> textureNames = {});

}  // namespace qm318
