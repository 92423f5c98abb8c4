// Binary glTF exports checked by the Khronos glTF validator, and read back by a reader of the
// test's own (the GLB chunks, and the JSON through nlohmann's parser): the model's vertices in
// right-handed space, its triangles still facing out, and a material per piece.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "model_export/export_fixture.h"
#include "model_export/gltf_writer.h"
#include "support/temp_dir.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace qm318 {
namespace {

using nlohmann::json;
using test_support::facesAlong;
using test_support::fixtureLooks;
using test_support::fixtureModel;
using test_support::fixtureTexture;
using test_support::readBytes;
using test_support::TempDir;

// Copies four bytes rather than casting the pointer, so an offset that is not a multiple of four
// can be read. The bytes are taken in the machine's own order, and GLB writes its numbers
// little-endian.
std::uint32_t u32At(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// The pieces of a GLB the tests look into. binOffset lets a test find an accessor's bytes in the
// whole file, as the validator test does when it overwrites an index.
struct Glb {
    json gltf;
    std::string bin;
    std::size_t binOffset = 0;  // where the binary chunk's data begins in the file
};

// A GLB begins with a 12-byte header (magic, version, total length), then the JSON chunk's 8-byte
// header (length, type) and its text, then the BIN chunk's 8-byte header and its data. That makes
// 28 the least a file can be with both chunk headers. With a JSON length of 100, the BIN header
// sits at 120 and its data begins at 128. EXPECT rather than ASSERT keeps reading after a bad
// field, so one run reports every wrong field.
Glb readGlb(const std::string& bytes) {
    Glb glb;
    EXPECT_GE(bytes.size(), 28u);
    if (bytes.size() < 28) return glb;
    EXPECT_EQ(bytes.substr(0, 4), "glTF");
    EXPECT_EQ(u32At(bytes, 4), 2u);
    EXPECT_EQ(u32At(bytes, 8), bytes.size());
    const std::uint32_t jsonLength = u32At(bytes, 12);
    EXPECT_EQ(bytes.substr(16, 4), "JSON");
    // jsonLength counts any padding spaces the writer added, and the parser takes them as
    // whitespace.
    glb.gltf = json::parse(bytes.substr(20, jsonLength));
    const std::size_t bin = 20 + jsonLength;
    EXPECT_EQ(bytes.substr(bin + 4, 4), std::string("BIN\0", 4));
    glb.binOffset = bin + 8;
    // The BIN chunk's own length field bounds its data, so padding or anything after it is left
    // out.
    glb.bin = bytes.substr(glb.binOffset, u32At(bytes, bin));
    return glb;
}

// Where an accessor's data begins in the binary chunk.
std::size_t accessorOffset(const Glb& glb, int accessor) {
    // The offset is the sum of the view's and the accessor's byteOffset, each 0 when absent as
    // glTF allows. It is measured from the BIN chunk's data, the one buffer of a GLB.
    const json& a = glb.gltf["accessors"][accessor];
    const json& view = glb.gltf["bufferViews"][a["bufferView"].get<int>()];
    return view.value("byteOffset", std::size_t(0)) + a.value("byteOffset", std::size_t(0));
}

// Copies an accessor's values as packed, without a byteStride. Value must match the accessor's
// componentType: float for positions, normals and UVs, uint16 for indices.
template <typename Value>
std::vector<Value> accessorValues(const Glb& glb, int accessor) {
    const json& a = glb.gltf["accessors"][accessor];
    // Any type but SCALAR or VEC2 is taken as three components. So a VEC3 accessor with count 4
    // gives 12 floats, 48 bytes.
    const std::size_t components = a["type"] == "SCALAR" ? 1 : a["type"] == "VEC2" ? 2 : 3;
    std::vector<Value> values(a["count"].get<std::size_t>() * components);
    std::memcpy(values.data(), glb.bin.data() + accessorOffset(glb, accessor),
                values.size() * sizeof(Value));
    return values;
}

// The i-th triple of a packed x, y, z array: for i = 2 it reads values 6, 7 and 8.
Vec3 vec3At(const std::vector<float>& values, std::size_t i) {
    return {values[3 * i], values[3 * i + 1], values[3 * i + 2]};
}

// What the validator said: its count of errors, then its lines; nothing when it is not installed.
std::optional<std::string> validatorReport(const std::string& glb) {
    // The environment variable wins over the folder fixed at build time. An empty folder, or one
    // without node_modules/gltf-validator, yields nullopt so the caller can skip.
    const char* fromEnvironment = std::getenv("QM318_GLTF_VALIDATOR");
    const std::string folder = fromEnvironment ? fromEnvironment : QM318_GLTF_VALIDATOR;
    if (folder.empty() || !std::filesystem::exists(std::filesystem::path(folder) / "node_modules" /
                                                   "gltf-validator")) {
        return std::nullopt;
    }
    TempDir dir;
    const std::filesystem::path file = dir.write("model.glb", glb);
    const std::filesystem::path report = dir.path() / "report.txt";
    // Every path is single-quoted for the shell, and both stdout and stderr go to the report. Even
    // when node fails, the report is returned and carries the reason.
    const std::string command = "node '" + std::string(QM318_GLTF_VALIDATE_SCRIPT) + "' '" +
                                folder + "' '" + file.string() + "' > '" + report.string() +
                                "' 2>&1";
    const int status = std::system(command.c_str());
    // A nonzero exit fails the test, yet the report is still returned for the checks that follow.
    EXPECT_EQ(status, 0) << readBytes(report);
    return readBytes(report);
}

#if defined(_WIN32)
#define SKIP_WITHOUT_VALIDATOR()                                                                 \
    GTEST_SKIP() << "the glTF validator runs in the Linux build; the Windows build's files are " \
                    "compared with the Linux build's byte for byte (compare_with_linux.sh)"
#else
#define SKIP_WITHOUT_VALIDATOR()                                                           \
    GTEST_SKIP() << "the glTF validator is not installed: scripts/install-gltf-validator " \
                    "installs it, and scripts/test passes its folder as QM318_GLTF_VALIDATOR"
#endif

// The fixture, and a model that takes the other ways: two pieces sharing one texture, a
// translucent colour, and a piece without normals.
std::vector<std::string> filesToValidate(const RgbaImage& texture) {
    // The second model zeroes the quad's normals, gives the quad and the triangle the same
    // texture, and shows the third piece in a colour whose alpha is 100. The fourth piece has no
    // geometry either way.
    const LtbModel model = fixtureModel();
    LtbModel other = fixtureModel();
    for (Vec3& normal : other.pieces[0].normals)
        normal = {};
    std::vector<PieceLook> looks(4);
    looks[0].texture = &texture;
    looks[1].texture = &texture;
    looks[2].colour = {10, 20, 30, 100};
    return {exportGlb(model, fixtureLooks(texture), "gun").bytes,
            exportGlb(other, looks, "gun").bytes};
}

// Each export must start its report with "errors 0". The skip comes at the first file when no
// validator is found, so nothing after it runs without one.
TEST(GltfWriter, TheKhronosValidatorFindsNoErrorButFindsThoseOfABrokenFile) {
    const RgbaImage texture = fixtureTexture();
    for (const std::string& glb : filesToValidate(texture)) {
        ASSERT_FALSE(glb.empty());
        const std::optional<std::string> report = validatorReport(glb);
        if (!report) SKIP_WITHOUT_VALIDATOR();
        EXPECT_TRUE(report->starts_with("errors 0\n")) << *report;
    }

    // An index past the quad's vertices, and an accessor's box that is not its values': the
    // check must fail on them, or it would pass anything.
    std::string broken = exportGlb(fixtureModel(), fixtureLooks(texture), "gun").bytes;
    const Glb glb = readGlb(broken);
    const json& primitive = glb.gltf["meshes"][0]["primitives"][0];
    // The first index of the quad's first triangle is 0. Writing 4 into its low byte makes it 4,
    // one past the quad's vertices 0 to 3.
    broken[glb.binOffset + accessorOffset(glb, primitive["indices"].get<int>())] = 4;
    const std::optional<std::string> report = validatorReport(broken);
    // Reached only with a validator, since the loop above skips without one.
    ASSERT_TRUE(report);
    EXPECT_FALSE(report->starts_with("errors 0\n")) << *report;
    EXPECT_NE(report->find("ACCESSOR_INDEX_OOB"), std::string::npos) << *report;
}

// Game space is mirrored in z to reach glTF's right-handed space. Positions and normals come back
// with z negated, normals of unit length, UVs unchanged, exact bounds, and each triangle's last
// two indices swapped.
TEST(GltfWriter, ReadsBackAsTheModelInRightHandedSpaceWithItsTrianglesFacingOut) {
    const LtbModel model = fixtureModel();
    const RgbaImage texture = fixtureTexture();
    const Glb glb = readGlb(exportGlb(model, fixtureLooks(texture), "PV-M4A1").bytes);
    EXPECT_EQ(glb.gltf["asset"]["version"], "2.0");
    EXPECT_EQ(glb.gltf["scenes"][0]["nodes"], json::array({0}));
    EXPECT_EQ(glb.gltf["nodes"][0]["mesh"], 0);
    EXPECT_EQ(glb.gltf["nodes"][0]["name"], "PV-M4A1");
    ASSERT_EQ(glb.gltf["meshes"].size(), 1u);
    const json& primitives = glb.gltf["meshes"][0]["primitives"];
    // Primitive p matches piece p only for the first two pieces, because the two pieces left out
    // come last.
    ASSERT_EQ(primitives.size(), 2u);  // the hidden piece and the null one are left out

    for (std::size_t p = 0; p < 2; ++p) {
        const LtbPiece& piece = model.pieces[p];
        SCOPED_TRACE(piece.name);
        const json& attributes = primitives[p]["attributes"];
        const int positionAccessor = attributes["POSITION"];
        const auto positions = accessorValues<float>(glb, positionAccessor);
        const auto normals = accessorValues<float>(glb, attributes["NORMAL"]);
        const auto uvs = accessorValues<float>(glb, attributes["TEXCOORD_0"]);
        const auto indices = accessorValues<std::uint16_t>(glb, primitives[p]["indices"]);
        EXPECT_EQ(glb.gltf["accessors"][primitives[p]["indices"].get<int>()]["componentType"],
                  5123);  // unsigned 16 bits
        ASSERT_EQ(positions.size(), 3 * piece.positions.size());
        ASSERT_EQ(normals.size(), positions.size());
        ASSERT_EQ(uvs.size(), 2 * piece.positions.size());
        ASSERT_EQ(indices.size(), piece.indices.size());

        // Starting at plus and minus infinity lets the first vertex set both bounds. Doubles match
        // what the JSON parser gives back.
        std::vector<double> low(3, INFINITY), high(3, -INFINITY);
        for (std::size_t i = 0; i < piece.positions.size(); ++i) {
            const Vec3 game = piece.positions[i];
            // Negating a float is exact, so plain equality holds.
            EXPECT_EQ(vec3At(positions, i), (Vec3{game.x, game.y, -game.z}));
            const Vec3 n = vec3At(normals, i);
            // The sight's normals are twice a unit long, so this checks that the writer normalises
            // them.
            EXPECT_NEAR(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 1, 1e-6);
            const Vec3 along = piece.normals[i];
            // A dot product above 0.999 times the game normal's length keeps the exported normal
            // within about 2.6 degrees of the mirrored one.
            EXPECT_GT(test_support::dot(n, {along.x, along.y, -along.z}),
                      0.999f * std::sqrt(test_support::dot(along, along)));
            EXPECT_EQ((Vec2{uvs[2 * i], uvs[2 * i + 1]}), piece.uvs[i]);
            for (std::size_t c = 0; c < 3; ++c) {
                low[c] = std::min(low[c], double(positions[3 * i + c]));
                high[c] = std::max(high[c], double(positions[3 * i + c]));
            }
        }
        const json& accessor = glb.gltf["accessors"][positionAccessor];
        // Exact equality means the writer prints min and max with enough digits for 0.1f to read
        // back as the same float.
        EXPECT_EQ(accessor["min"].get<std::vector<double>>(), low);
        EXPECT_EQ(accessor["max"].get<std::vector<double>>(), high);
        // Mirroring one axis reverses a triangle's winding, and swapping its last two indices
        // restores it: the quad's 0, 1, 2 becomes 0, 2, 1. facesAlong then holds against the
        // mirrored normal.
        for (std::size_t t = 0; t < indices.size(); t += 3) {
            EXPECT_EQ(indices[t], piece.indices[t]);
            EXPECT_EQ(indices[t + 1], piece.indices[t + 2]);
            EXPECT_EQ(indices[t + 2], piece.indices[t + 1]);
            EXPECT_TRUE(facesAlong(vec3At(positions, indices[t]), vec3At(positions, indices[t + 1]),
                                   vec3At(positions, indices[t + 2]), vec3At(normals, indices[t])))
                << "triangle " << t / 3;
        }
    }
}

TEST(GltfWriter, GivesEachPieceAMaterialWithItsEmbeddedTextureOrItsColour) {
    const LtbModel model = fixtureModel();
    const RgbaImage texture = fixtureTexture();
    const Glb glb = readGlb(exportGlb(model, fixtureLooks(texture), "gun").bytes);
    const json& materials = glb.gltf["materials"];
    // Two materials, because the hidden piece and the piece without geometry get none.
    ASSERT_EQ(materials.size(), 2u);
    for (const json& material : materials) {
        EXPECT_EQ(material["pbrMetallicRoughness"]["metallicFactor"], 0.0);
        EXPECT_EQ(material["pbrMetallicRoughness"]["roughnessFactor"], 0.8);
        EXPECT_FALSE(material.value("doubleSided", false));
    }

    const json& body = materials[glb.gltf["meshes"][0]["primitives"][0]["material"].get<int>()];
    // The space in "Gun body" comes out as an underscore.
    EXPECT_EQ(body["name"], "Gun_body");
    const int textureIndex = body["pbrMetallicRoughness"]["baseColorTexture"]["index"];
    const json& image = glb.gltf["images"][glb.gltf["textures"][textureIndex]["source"].get<int>()];
    EXPECT_EQ(image["mimeType"], "image/png");
    const json& view = glb.gltf["bufferViews"][image["bufferView"].get<int>()];
    const std::string png =
        glb.bin.substr(view.value("byteOffset", 0), view["byteLength"].get<std::size_t>());
    int width = 0;
    int height = 0;
    int channels = 0;
    // stbi_image_free releases the pixels on every exit, even when an ASSERT below returns early.
    // Asking for 4 channels makes stb give RGBA whatever the PNG holds.
    const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()), int(png.size()), &width,
                              &height, &channels, 4),
        stbi_image_free);
    ASSERT_TRUE(pixels);
    ASSERT_EQ(width * height, 4);
    // 16 bytes are 2 x 2 pixels of four channels each, so the last pixel's alpha of 128 must
    // survive too.
    EXPECT_EQ(std::vector<std::uint8_t>(pixels.get(), pixels.get() + 16), texture.pixels);

    // Orange on screen (sRGB 255, 128, 0) is linear 1, 0.2158605, 0.
    const json& sight = materials[glb.gltf["meshes"][0]["primitives"][1]["material"].get<int>()];
    EXPECT_EQ(sight["name"], "sight");
    EXPECT_FALSE(sight["pbrMetallicRoughness"].contains("baseColorTexture"));
    // json compares doubles exactly, so the factor must be written rounded to six decimals:
    // 0.2158605 becomes 0.215861.
    EXPECT_EQ(sight["pbrMetallicRoughness"]["baseColorFactor"],
              json::array({1.0, 0.215861, 0.0, 1.0}));
}

// The three looks cover the quad, the triangle and the third piece, which is shown here. The
// fourth piece has no geometry and no look. All three materials must point at texture 0, from one
// image.
TEST(GltfWriter, PiecesSharingATextureShareItsImage) {
    const LtbModel model = fixtureModel();
    const RgbaImage texture = fixtureTexture();
    std::vector<PieceLook> looks(3);
    for (PieceLook& look : looks)
        look.texture = &texture;
    const Glb glb = readGlb(exportGlb(model, looks, "gun").bytes);
    EXPECT_EQ(glb.gltf["images"].size(), 1u);
    EXPECT_EQ(glb.gltf["materials"].size(), 3u);
    for (const json& material : glb.gltf["materials"])
        EXPECT_EQ(material["pbrMetallicRoughness"]["baseColorTexture"]["index"], 0);
}

// With every piece hidden, no primitive is left. The export must then carry an error and no bytes.
TEST(GltfWriter, MakesNoFileOfAModelThatCannotBeExported) {
    std::vector<PieceLook> hidden(4);
    for (PieceLook& look : hidden)
        look.shown = false;
    const GlbExport exported = exportGlb(fixtureModel(), hidden, "gun");
    EXPECT_NE(exported.error.find("nothing to export"), std::string::npos) << exported.error;
    EXPECT_EQ(exported.bytes, "");
}

}  // namespace
}  // namespace qm318
