/*
 * Writes LOD 0 of a model as OBJ text, its MTL text and a PNG file per distinct texture. exportObj
 * checks the model, then encodes the textures before writing any text, so a texture that cannot be
 * encoded ends the export with only its error. Each exported piece is appended as a group with its
 * own material. One FirstNumbers is passed through every appendPiece call so that each piece's
 * faces count past the lines of the pieces before it. Textures are matched to pieces by image
 * pointer, so pieces sharing an image share one PNG.
 */
#include "model_export/obj_writer.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "text/number_text.h"
#include "texture/png_writer.h"

namespace qm318 {
namespace {

void appendNumbers(std::string& out, std::string_view keyword,
                   std::initializer_list<float> values) {
    out += keyword;
    for (const float value : values) {
        out += ' ';
        appendFloat(out, value);
    }
    out += '\n';
}

// A normal of zero length stands for none: a piece whose normals are all zero had none in the
// file, and its faces are written without, so that programs work them out.
bool hasNormals(const LtbPiece& piece) {
    return std::any_of(piece.normals.begin(), piece.normals.end(),
                       [](Vec3 n) { return n.x != 0 || n.y != 0 || n.z != 0; });
}

// Where a piece's vertices begin among the file's "v" (and "vt") lines and its "vn" lines; OBJ
// counts each kind from 1 over the whole file.
struct FirstNumbers {
    std::size_t vertex = 1;
    std::size_t normal = 1;
};

void appendInteger(std::string& out, std::size_t value) {
    char text[24];
    // to_chars writes no terminator, and ptr marks the end of the digits; a 64-bit value has at
    // most 20 digits, so 24 bytes are enough.
    out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

void appendCorner(std::string& out, std::uint16_t index, FirstNumbers first, bool normals) {
    out += ' ';
    // Position and UV share one number because a piece writes exactly one "vt" per "v", which
    // exportProblem requires; vertex 0 of a piece starting at 1 is written "1/1".
    appendInteger(out, first.vertex + index);
    out += '/';
    appendInteger(out, first.vertex + index);
    if (normals) {
        out += '/';
        // Normals are counted apart because a piece without normals writes no "vn" lines; after a
        // first piece of 10 vertices without normals, the next piece starts at vertex 11 but still
        // at normal 1.
        appendInteger(out, first.normal + index);
    }
}

// Advances `first` past the piece's lines.
void appendPiece(std::string& out, const LtbPiece& piece, std::string_view name,
                 FirstNumbers& first) {
    out += "g ";
    out += name;
    out += "\nusemtl ";
    out += name;
    out += '\n';
    for (const Vec3 p : piece.positions) {
        const Vec3 v = toRightHanded(p);
        appendNumbers(out, "v", {v.x, v.y, v.z});
    }
    for (const Vec2 uv : piece.uvs)
        appendNumbers(out, "vt", {uv.u, 1 - uv.v});
    const bool normals = hasNormals(piece);
    // Once any normal is non-zero, every normal is written, zero ones included, so the piece has
    // as many "vn" lines as vertices and the index arithmetic holds.
    if (normals) {
        for (const Vec3 n : piece.normals) {
            const Vec3 v = toRightHanded(n);
            appendNumbers(out, "vn", {v.x, v.y, v.z});
        }
    }
    // Z negated: the corners in the other order keep the triangle facing out.
    for (std::size_t t = 0; t + 3 <= piece.indices.size(); t += 3) {
        out += 'f';
        for (const std::size_t corner : {t, t + 2, t + 1})
            appendCorner(out, piece.indices[corner], first, normals);
        out += '\n';
    }
    // The vertex count advances both the "v" and the "vt" numbering, since the two are written one
    // to one.
    first.vertex += piece.positions.size();
    if (normals) first.normal += piece.normals.size();
}

// The PNG file of each distinct texture the exported pieces use, in the order of first use.
struct TextureFiles {
    std::vector<const RgbaImage*> images;
    std::vector<ExportFile> files;
};

TextureFiles textureFiles(const LtbModel& model, std::span<const PieceLook> looks,
                          std::span<const std::string> names, std::string_view stem) {
    TextureFiles textures;
    std::set<std::string> taken;
    for (std::size_t i = 0; i < model.pieces.size(); ++i) {
        const PieceLook& look = lookOf(looks, i);
        // Only exported pieces get files, so a hidden piece's texture is not written; an image
        // already seen, compared by pointer, is skipped.
        if (!isExported(model, looks, i) || look.texture == nullptr ||
            std::find(textures.images.begin(), textures.images.end(), look.texture) !=
                textures.images.end()) {
            continue;
        }
        const std::string base =
            safeFileName(std::string(stem) + "_" + std::string(textureNameOf(names, i)));
        std::string name = base + ".png";
        for (int n = 2; !taken.insert(name).second; ++n)
            name = base + "_" + std::to_string(n) + ".png";
        textures.images.push_back(look.texture);
        // An empty result from encodePng is stored as it is; exportObj checks for it and refuses
        // the export.
        textures.files.push_back({std::move(name), encodePng(*look.texture)});
    }
    return textures;
}

void appendMaterial(std::string& out, std::string_view name, const PieceLook& look,
                    const std::string* textureFile) {
    out += "newmtl ";
    out += name;
    out += '\n';
    if (textureFile != nullptr) {
        // White diffuse so the map shows unchanged, no specular, fully opaque, illumination model
        // 1 (no highlights).
        out += "Kd 1 1 1\nKs 0 0 0\nd 1\nillum 1\nmap_Kd ";
        out += *textureFile;
        out += '\n';
    } else {
        const Rgba8 c = look.colour;
        // The colour bytes are scaled to 0 to 1, so 255 gives 1 and 128 about 0.502; they are
        // written as they are, with no sRGB-to-linear step.
        appendNumbers(out, "Kd", {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f});
        out += "Ks 0 0 0\n";
        appendNumbers(out, "d", {c.a / 255.0f});
        out += "illum 1\n";
    }
    out += '\n';
}

}  // namespace

ObjExport exportObj(const LtbModel& model, std::span<const PieceLook> looks, std::string_view stem,
                    std::span<const std::string> textureNames) {
    ObjExport result;
    result.error = exportProblem(model, looks);
    if (!result.error.empty()) return result;

    TextureFiles textures = textureFiles(model, looks, textureNames, stem);
    for (const ExportFile& file : textures.files) {
        if (file.bytes.empty()) {
            result.error = "the texture " + file.name + " cannot be encoded as PNG";
            return result;
        }
    }
    std::vector<std::string> names;
    for (const LtbPiece& piece : model.pieces)
        names.push_back(piece.name);
    // Names are made for every piece, hidden ones included, so names[i] belongs to piece i, and a
    // hidden piece's name still pushes later duplicates to "_2".
    names = uniqueSafeNames(names, "piece");

    result.mtlName = safeFileName(std::string(stem) + ".mtl");
    result.obj =
        "# LOD 0 of a CF model, written by qm318; Y is up\nmtllib " + result.mtlName + '\n';
    FirstNumbers first;
    for (std::size_t i = 0; i < model.pieces.size(); ++i) {
        if (!isExported(model, looks, i)) continue;
        appendPiece(result.obj, model.pieces[i], names[i], first);

        const PieceLook& look = lookOf(looks, i);
        // textureFiles never stores a null image, so a piece without a texture finds no entry and
        // gets its colour material.
        const auto image = std::find(textures.images.begin(), textures.images.end(), look.texture);
        appendMaterial(result.mtl, names[i], look,
                       image == textures.images.end()
                           ? nullptr
                           : &textures.files[std::size_t(image - textures.images.begin())].name);
    }
    result.textures = std::move(textures.files);
    return result;
}

}  // namespace qm318
