/*
 * Carries out the model command: it reads an LTB model and the DTX textures named for its slots,
 * then prints an info line and writes OBJ, glTF binary and PNG files as asked. runModel sets the
 * order: read the model, load every given texture, pair each piece with its first slot's texture
 * in a Looks, then run each requested output in turn, stopping at the first failure with exit code
 * 2. The Looks holds pointers into the GivenTextures, so the textures must outlive every writer
 * call. modelInfoJson builds the info object by hand, with helpers that turn GBK names into UTF-8
 * and non-finite numbers into null.
 */
#include "cli/model_command.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "cli/option_values.h"
#include "cli/table_output.h"
#include "ltb/ltb_reader.h"
#include "model_export/gltf_writer.h"
#include "model_export/obj_writer.h"
#include "platform/file_system.h"
#include "render/model_picture.h"
#include "text/encoding.h"
#include "text/number_text.h"
#include "texture/dtx_reader.h"
#include "texture/png_writer.h"

namespace qm318::cli {
namespace {

// Returned for every failure, whether in reading input or in writing output; 0 means all the
// asked-for work was done.
constexpr int kExitBadInput = 2;

std::string_view typeWord(RenderObjectType type) {
    switch (type) {
        case RenderObjectType::Rigid: return "rigid";
        case RenderObjectType::Skeletal: return "skeletal";
        case RenderObjectType::VertexAnimated: return "vertex-animated";
        case RenderObjectType::Null: return "null";
    }
    // Reached only for a value outside the four named enumerators, since the switch returns for
    // each of those.
    return "unknown";
}

// Names are bytes; the game's texts are GBK. The conversion stops at a zero byte, which is kept.
std::string utf8OfName(std::string_view name) {
    std::string utf8;
    // Each part between zero bytes is converted on its own, so a name such as "gun\0tail" gives
    // "gun", the kept zero byte, then "tail", rather than losing everything after the zero.
    for (std::size_t at = 0;;) {
        // find gives npos when no zero byte is left; min turns that into the end of the name so
        // the last part runs to the end.
        const std::size_t zero = std::min(name.find('\0', at), name.size());
        const std::string_view part = name.substr(at, zero - at);
        const bool ascii = std::none_of(
            part.begin(), part.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
        // All-ASCII parts are copied unchanged, skipping the conversion.
        utf8 += ascii ? std::string(part) : gbkToUtf8(part);
        if (zero == name.size()) return utf8;
        utf8 += '\0';
        at = zero + 1;
    }
}

// JSON has no spelling for NaN or infinity, so those become null instead of a number.
void appendNumber(std::string& out, float value) {
    if (std::isfinite(value)) {
        appendFloat(out, value);
    } else {
        out += "null";
    }
}

void appendPoint(std::string& out, const Bounds& bounds, Vec3 point) {
    // A model without vertices has no box, so the whole point is null rather than three numbers.
    if (bounds.empty) {
        out += "null";
        return;
    }
    out += '[';
    appendNumber(out, point.x);
    out += ',';
    appendNumber(out, point.y);
    out += ',';
    appendNumber(out, point.z);
    out += ']';
}

void appendPiece(std::string& out, const LtbPiece& piece) {
    out += "{\"name\":";
    appendJsonString(out, utf8OfName(piece.name));
    out += ",\"type\":\"";
    out += typeWord(piece.type);
    out += "\",\"vertices\":" + std::to_string(piece.positions.size());
    // Counts whole triangles only: 7 indices count as 2.
    out += ",\"triangles\":" + std::to_string(piece.indices.size() / 3);
    out += ",\"textures\":[";
    for (std::size_t i = 0; i < piece.textureSlots.size(); ++i) {
        if (i > 0) out += ',';
        out += std::to_string(piece.textureSlots[i]);
    }
    out += "]}";
}

// A texture given on the command line: its image, and its file's name without the extension.
struct GivenTexture {
    RgbaImage image;
    std::string name;
};

// The textures given, each file read once however many slots it fills.
struct GivenTextures {
    std::map<std::string, GivenTexture> files;
    // Maps a slot to its file's entry; std::map keeps its entries in place while others are
    // inserted, so these pointers stay valid as files fills up.
    std::map<std::uint32_t, const GivenTexture*> slots;
};

// The textures of the slots given, or nothing after one line on err.
std::optional<GivenTextures> loadTextures(const ModelOptions& options, std::ostream& err) {
    GivenTextures textures;
    // Files are keyed by the argument as written, so "2=a.dtx" and "3=a.dtx" decode a.dtx once and
    // both slots point at the same image; the same file spelled two ways is read twice.
    for (const auto& [slot, file] : options.textures) {
        auto known = textures.files.find(file);
        if (known == textures.files.end()) {
            const std::filesystem::path path = pathOfArgument(file);
            DtxDecodeResult texture = loadDtxFile(path, 0);
            if (!texture.image) {
                // The first texture that fails ends the loading, before any output is made, and
                // the message names the file and the slot it was given for.
                err << "qm318: " << file << ": " << texture.error << " (the texture of slot "
                    << slot << ")\n";
                return std::nullopt;
            }
            // The stem's UTF-8 bytes are copied into a plain std::string, the form the exporters
            // take for names.
            const std::u8string stem = path.stem().u8string();
            known = textures.files
                        .emplace(file, GivenTexture{std::move(*texture.image),
                                                    std::string(stem.begin(), stem.end())})
                        .first;
        }
        textures.slots[slot] = &known->second;
    }
    return textures;
}

// Each piece with the texture given for its first slot, and what that texture is called.
struct Looks {
    std::vector<PieceLook> pieces;
    std::vector<std::string> textureNames;
};

Looks looksOf(const LtbModel& model, const GivenTextures& textures) {
    Looks looks;
    // Both vectors hold one entry per piece, index for index; a piece without slots or without a
    // given texture keeps a default PieceLook and an empty name.
    looks.pieces.resize(model.pieces.size());
    looks.textureNames.resize(model.pieces.size());
    for (std::size_t i = 0; i < model.pieces.size(); ++i) {
        const std::vector<std::uint32_t>& slots = model.pieces[i].textureSlots;
        if (slots.empty()) continue;
        if (const auto given = textures.slots.find(slots.front()); given != textures.slots.end()) {
            // Points into textures, which must outlive the Looks.
            looks.pieces[i].texture = &given->second->image;
            looks.textureNames[i] = given->second->name;
        }
    }
    return looks;
}

std::string utf8Stem(const std::filesystem::path& path) {
    const std::u8string stem = path.stem().u8string();
    return std::string(stem.begin(), stem.end());
}

bool writeOrReport(const std::filesystem::path& file, std::string_view bytes,
                   std::string_view option, const std::string& given, std::ostream& err) {
    // A message is written only when writeFileAtomically returns false.
    if (writeFileAtomically(file, bytes)) return true;
    err << "qm318: " << option << ' ' << given << ": cannot write ";
    const std::u8string name = file.filename().u8string();
    // The option's own file is called "the file", and a file written beside it (an MTL or a
    // texture) is named by its file name, so the reader can tell which of several failed.
    err << (file == pathOfArgument(given) ? "the file" : std::string(name.begin(), name.end()))
        << '\n';
    return false;
}

// The OBJ, its MTL and its textures, all in the OBJ's folder.
bool writeObj(const ModelOptions& options, const LtbModel& model, const Looks& looks,
              std::ostream& err) {
    const std::filesystem::path objFile = pathOfArgument(options.objFile);
    // The OBJ's stem is passed to exportObj, and the MTL's name comes back in exported.mtlName.
    const ObjExport exported =
        exportObj(model, looks.pieces, utf8Stem(objFile), looks.textureNames);
    if (!exported.error.empty()) {
        err << "qm318: " << options.file << ": cannot export it: " << exported.error << '\n';
        return false;
    }
    const std::filesystem::path folder = objFile.parent_path();
    // Turns a UTF-8 name from the exporter into a path in the OBJ's folder.
    const auto beside = [&](const std::string& name) {
        return folder / std::filesystem::path(std::u8string(name.begin(), name.end()));
    };
    // Files are written in the order OBJ, MTL, textures; a failure stops the rest, and files
    // already written stay on disk.
    if (!writeOrReport(objFile, exported.obj, "--obj", options.objFile, err) ||
        !writeOrReport(beside(exported.mtlName), exported.mtl, "--obj", options.objFile, err)) {
        return false;
    }
    for (const ExportFile& texture : exported.textures) {
        if (!writeOrReport(beside(texture.name), texture.bytes, "--obj", options.objFile, err))
            return false;
    }
    return true;
}

bool writeGlb(const ModelOptions& options, const LtbModel& model, const Looks& looks,
              std::ostream& err) {
    // Unlike the OBJ, the glTF is given the stem of the LTB input file, not the stem of the file
    // being written.
    const GlbExport exported =
        exportGlb(model, looks.pieces, utf8Stem(pathOfArgument(options.file)), looks.textureNames);
    if (!exported.error.empty()) {
        err << "qm318: " << options.file << ": cannot export it: " << exported.error << '\n';
        return false;
    }
    return writeOrReport(pathOfArgument(options.glbFile), exported.bytes, "--glb", options.glbFile,
                         err);
}

bool writePicture(const ModelOptions& options, const LtbModel& model, const Looks& looks,
                  std::ostream& err) {
    RenderSettings settings;
    settings.width = options.width;
    settings.height = options.height;
    settings.camera.yawDegrees = options.yawDegrees;
    settings.camera.pitchDegrees = options.pitchDegrees;
    // An empty encoding is taken as a failure to make the picture.
    const std::string png = encodePng(renderModel(model, looks.pieces, settings));
    if (png.empty()) {
        err << "qm318: --png " << options.pngFile << ": cannot make the picture\n";
        return false;
    }
    return writeOrReport(pathOfArgument(options.pngFile), png, "--png", options.pngFile, err);
}

}  // namespace

// Totals are summed in the same pass that writes each piece, and the box comes from boundsOf over
// the whole model, giving
// {"compressed":…,"pieces":[…],"vertices":N,"triangles":M,"min":…,"max":…}.
std::string modelInfoJson(const LtbModel& model) {
    std::string json = "{\"compressed\":";
    json += model.compressed ? "true" : "false";
    json += ",\"pieces\":[";
    std::size_t vertices = 0;
    std::size_t triangles = 0;
    for (std::size_t i = 0; i < model.pieces.size(); ++i) {
        if (i > 0) json += ',';
        appendPiece(json, model.pieces[i]);
        vertices += model.pieces[i].positions.size();
        triangles += model.pieces[i].indices.size() / 3;
    }
    json += "],\"vertices\":" + std::to_string(vertices);
    json += ",\"triangles\":" + std::to_string(triangles);
    const Bounds bounds = boundsOf(model);
    json += ",\"min\":";
    appendPoint(json, bounds, bounds.min);
    json += ",\"max\":";
    appendPoint(json, bounds, bounds.max);
    json += '}';
    return json;
}

int runModel(const ModelOptions& options, std::ostream& out, std::ostream& err) {
    const LtbReadResult read = loadLtbFile(pathOfArgument(options.file));
    if (!read.model) {
        err << "qm318: " << options.file << ": " << read.error << '\n';
        return kExitBadInput;
    }
    const LtbModel& model = *read.model;
    // Textures are loaded before anything is printed or written, so a bad texture leaves no
    // partial output.
    const std::optional<GivenTextures> textures = loadTextures(options, err);
    if (!textures) return kExitBadInput;
    const Looks looks = looksOf(model, *textures);

    if (options.info) {
        out << modelInfoJson(model) << '\n';
        // A failed write to out returns 2 without a line on err.
        if (!out.good()) return kExitBadInput;
    }
    // Outputs run in the order OBJ, glTF, PNG; the first failure skips the ones after it.
    if (!options.objFile.empty() && !writeObj(options, model, looks, err)) return kExitBadInput;
    if (!options.glbFile.empty() && !writeGlb(options, model, looks, err)) return kExitBadInput;
    if (!options.pngFile.empty() && !writePicture(options, model, looks, err)) {
        return kExitBadInput;
    }
    return 0;
}

}  // namespace qm318::cli
