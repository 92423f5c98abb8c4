// OBJ exports read back by a reader of the test's own: the model's vertices in right-handed
// space, its triangles still facing out, its UVs counted upwards, and a material per piece.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "model_export/export_fixture.h"
#include "model_export/obj_writer.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace qm318 {
namespace {

using test_support::facesAlong;
using test_support::fixtureLooks;
using test_support::fixtureModel;
using test_support::fixtureTexture;
using test_support::kFixtureTextureNames;

// One corner of an "f" record as cornerOf splits it. A default Corner has all three indices at 0.
struct Corner {
    std::size_t v = 0, vt = 0, vn = 0;  // 1-based, 0 when missing
};
using Face = std::vector<Corner>;

// Holds what readObj collects. faces and materialOf are keyed by the name from the latest "g"
// line, so records before any "g" land under the empty name. A group named twice is listed twice
// in groups, but its faces merge under one key.
struct ObjFile {
    std::string mtllib;
    std::vector<Vec3> v;
    std::vector<Vec2> vt;
    std::vector<Vec3> vn;
    std::vector<std::string> groups;  // in file order
    std::map<std::string, std::vector<Face>> faces;
    std::map<std::string, std::string> materialOf;  // group: usemtl
};

// Splits on '/' and fills at most three fields in the order v, vt, vn. An empty field, as in
// "3//3", and a missing trailing field both stay 0, so "5/5" gives v 5, vt 5, vn 0. Text that is
// not a number makes stoul throw, which fails the test.
Corner cornerOf(const std::string& text) {
    Corner corner;
    std::size_t* fields[] = {&corner.v, &corner.vt, &corner.vn};
    std::istringstream in(text);
    std::string field;
    for (std::size_t i = 0; i < 3 && std::getline(in, field, '/'); ++i)
        *fields[i] = field.empty() ? 0 : std::stoul(field);
    return corner;
}

// The first word of each line picks the record. Keywords that none of the ifs test, such as "#",
// "o" or "s", are skipped.
ObjFile readObj(const std::string& text) {
    ObjFile obj;
    std::istringstream lines(text);
    std::string line;
    std::string group;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string keyword;
        in >> keyword;
        if (keyword == "mtllib") in >> obj.mtllib;
        if (keyword == "v") {
            Vec3& p = obj.v.emplace_back();
            in >> p.x >> p.y >> p.z;
        }
        if (keyword == "vt") {
            Vec2& uv = obj.vt.emplace_back();
            in >> uv.u >> uv.v;
        }
        if (keyword == "vn") {
            Vec3& n = obj.vn.emplace_back();
            in >> n.x >> n.y >> n.z;
        }
        if (keyword == "g") {
            in >> group;
            obj.groups.push_back(group);
        }
        // Binds the material to the group named last, so the test can check each group's material
        // by name.
        if (keyword == "usemtl") in >> obj.materialOf[group];
        if (keyword == "f") {
            Face& face = obj.faces[group].emplace_back();
            // Reads every blank-separated corner, so a face may hold any number; the tests check
            // for three.
            for (std::string corner; in >> corner;)
                face.push_back(cornerOf(corner));
        }
    }
    return obj;
}

// Each material's lines after "newmtl", by name.
std::map<std::string, std::vector<std::string>> readMtl(const std::string& text) {
    // Lines before any "newmtl" collect under the empty name. Blank lines are dropped, so the
    // blank line closing each material never appears.
    std::map<std::string, std::vector<std::string>> materials;
    std::istringstream lines(text);
    std::string line;
    std::string name;
    while (std::getline(lines, line)) {
        if (line.starts_with("newmtl ")) {
            // Seven characters: "newmtl" and its space.
            name = line.substr(7);
        } else if (!line.empty()) {
            materials[name].push_back(line);
        }
    }
    return materials;
}

TEST(ObjWriter, ReadsBackAsTheModelInRightHandedSpaceWithItsTrianglesFacingOut) {
    const LtbModel model = fixtureModel();
    const RgbaImage texture = fixtureTexture();
    const ObjExport exported = exportObj(model, fixtureLooks(texture), "gun", kFixtureTextureNames);
    ASSERT_EQ(exported.error, "");
    const ObjFile obj = readObj(exported.obj);

    EXPECT_EQ(obj.mtllib, "gun.mtl");
    EXPECT_EQ(exported.mtlName, "gun.mtl");
    // The hidden piece and the one without triangles are left out; blanks do not reach a name.
    EXPECT_EQ(obj.groups, (std::vector<std::string>{"Gun_body", "sight"}));
    // Seven vertices across the two groups: four for the body, as a later test confirms by finding
    // the sight's first vertex at 5, and three for the sight.
    ASSERT_EQ(obj.v.size(), 7u);
    ASSERT_EQ(obj.vt.size(), 7u);
    ASSERT_EQ(obj.vn.size(), 7u);

    std::size_t first = 0;  // the piece's first vertex in the file, from 0
    // Pieces 0 and 1 are the two exported ones, and they are written in this order, so first can
    // run on from one to the next.
    for (std::size_t p = 0; p < 2; ++p) {
        const LtbPiece& piece = model.pieces[p];
        SCOPED_TRACE(piece.name);
        for (std::size_t i = 0; i < piece.positions.size(); ++i) {
            const Vec3 game = piece.positions[i];
            // Negating z turns the game's space into right-handed space. The V coordinate is
            // counted from the other edge, so 0.3 is written as 0.7.
            EXPECT_EQ(obj.v[first + i], (Vec3{game.x, game.y, -game.z}));
            const Vec3 normal = piece.normals[i];
            EXPECT_EQ(obj.vn[first + i], (Vec3{normal.x, normal.y, -normal.z}));
            EXPECT_EQ(obj.vt[first + i], (Vec2{piece.uvs[i].u, 1 - piece.uvs[i].v}));
        }
        const std::vector<Face>& faces = obj.faces.at(obj.groups[p]);
        ASSERT_EQ(faces.size(), piece.indices.size() / 3);
        for (std::size_t t = 0; t < faces.size(); ++t) {
            const Face& face = faces[t];
            ASSERT_EQ(face.size(), 3u);
            for (std::size_t c = 0; c < 3; ++c) {
                // Every vertex is written with one line each of v, vt and vn, so a corner uses the
                // same index in all three.
                EXPECT_EQ(face[c].vt, face[c].v);
                EXPECT_EQ(face[c].vn, face[c].v);
            }
            // The game's triangle a, b, c, as a, c, b.
            EXPECT_EQ(face[0].v - 1 - first, piece.indices[3 * t]);
            EXPECT_EQ(face[1].v - 1 - first, piece.indices[3 * t + 2]);
            EXPECT_EQ(face[2].v - 1 - first, piece.indices[3 * t + 1]);
            // Checks that the winding after the b/c swap agrees with the normal of the first
            // corner.
            EXPECT_TRUE(facesAlong(obj.v[face[0].v - 1], obj.v[face[1].v - 1], obj.v[face[2].v - 1],
                                   obj.vn[face[0].vn - 1]))
                << "triangle " << t;
        }
        first += piece.positions.size();
    }
}

TEST(ObjWriter, GivesEachPieceAMaterialWithItsTextureAsPngOrItsColour) {
    const LtbModel model = fixtureModel();
    const RgbaImage texture = fixtureTexture();
    const ObjExport exported = exportObj(model, fixtureLooks(texture), "gun", kFixtureTextureNames);
    ASSERT_EQ(exported.error, "");
    const ObjFile obj = readObj(exported.obj);
    // Each material takes its group's name.
    EXPECT_EQ(obj.materialOf.at("Gun_body"), "Gun_body");
    EXPECT_EQ(obj.materialOf.at("sight"), "sight");

    const auto materials = readMtl(exported.mtl);
    // Only the two exported pieces get a material.
    ASSERT_EQ(materials.size(), 2u);
    const std::vector<std::string>& body = materials.at("Gun_body");
    // The texture file is named from the base name "gun" and the piece's entry in
    // kFixtureTextureNames.
    EXPECT_NE(std::find(body.begin(), body.end(), "map_Kd gun_PV-AK47.png"), body.end());
    const std::vector<std::string>& sight = materials.at("sight");
    EXPECT_NE(std::find(sight.begin(), sight.end(), "Kd 1 0.5019608 0"), sight.end());
    // The sight has no texture, so its material has only a colour.
    EXPECT_EQ(std::count_if(sight.begin(), sight.end(),
                            [](const std::string& line) { return line.starts_with("map_Kd"); }),
              0);

    // One PNG, because only the body has a texture.
    ASSERT_EQ(exported.textures.size(), 1u);
    EXPECT_EQ(exported.textures[0].name, "gun_PV-AK47.png");
    const std::string& png = exported.textures[0].bytes;
    int width = 0;
    int height = 0;
    int channels = 0;
    // The deleter is stbi_image_free. Asking for 4 channels gives RGBA bytes, which compare
    // directly with the fixture's pixels.
    const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()), int(png.size()), &width,
                              &height, &channels, 4),
        stbi_image_free);
    ASSERT_TRUE(pixels);
    // Equality needs texture.pixels to hold exactly these 16 bytes, four RGBA pixels.
    EXPECT_EQ(std::vector<std::uint8_t>(pixels.get(), pixels.get() + 16), texture.pixels);
}

// Traced: -0.0 becomes 0. z is negated, so -1.5 becomes 1.5 and 2 becomes -2. UV v 0.3 becomes
// 0.7, and normal z -1 becomes 1. The game triangle 0, 1, 2 is written as 1 3 2.
TEST(ObjWriter, WritesShortestExactNumbersWithoutAMinusZero) {
    LtbModel model;
    model.pieces.push_back(test_support::piece(
        "tri", {{0.1f, -0.0f, 0}, {1e-7f, 3, -1.5f}, {0, 1, 2}},
        {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}}, {{0, 0}, {1, 0.3f}, {0.5f, 1}}, {0, 1, 2}));
    const PieceLook look;  // no texture, the default colour
    // A span of one look. No texture names are passed, and none are needed without a texture.
    const ObjExport exported = exportObj(model, {&look, 1}, "tri");
    ASSERT_EQ(exported.error, "");
    EXPECT_EQ(exported.obj,
              "# LOD 0 of a CF model, written by qm318; Y is up\n"
              "mtllib tri.mtl\n"
              "g tri\nusemtl tri\n"
              "v 0.1 0 0\nv 1e-07 3 1.5\nv 0 1 -2\n"
              "vt 0 1\nvt 1 0.7\nvt 0.5 0\n"
              "vn 0 0 1\nvn 0 0 1\nvn 0 0 1\n"
              "f 1/1/1 3/3/3 2/2/2\n");
    // Each material block ends with a blank line.
    EXPECT_EQ(exported.mtl,
              "newmtl tri\nKd 0.78431374 0.78431374 0.78431374\nKs 0 0 0\nd 1\n"
              "illum 1\n\n");
}

TEST(ObjWriter, WritesEachTextureOnceUnderANameOfItsOwn) {
    LtbModel model = fixtureModel();
    // Without the rename, the third group would also be named "sight". With it, the third group
    // takes the suffix "_2".
    model.pieces[2].name = "sight";  // made unique as a group name
    const RgbaImage first = fixtureTexture();
    const RgbaImage second = fixtureTexture();
    std::vector<PieceLook> looks(3);
    looks[0].texture = &first;
    looks[1].texture = &second;
    // Piece 0 and piece 2 share a texture, so it is written once; the second image gets its own
    // file with "_2".
    looks[2].texture = &first;
    const std::vector<std::string> names(3, "skin one");
    const ObjExport exported = exportObj(model, looks, "my gun", names);
    ASSERT_EQ(exported.error, "");
    // Spaces in the base name and texture name become underscores.
    EXPECT_EQ(exported.mtlName, "my_gun.mtl");
    ASSERT_EQ(exported.textures.size(), 2u);
    EXPECT_EQ(exported.textures[0].name, "my_gun_skin_one.png");
    EXPECT_EQ(exported.textures[1].name, "my_gun_skin_one_2.png");
    const auto materials = readMtl(exported.mtl);
    // pieces[1] keeps the name "sight" and uses the second image. pieces[2] becomes "sight_2" and
    // uses the first.
    EXPECT_EQ(materials.at("sight").back(), "map_Kd my_gun_skin_one_2.png");
    EXPECT_EQ(materials.at("sight_2").back(), "map_Kd my_gun_skin_one.png");
}

// A piece without normals (all zero) has faces of v/vt; the next piece's normals are counted on.
TEST(ObjWriter, APieceWithoutNormalsLeavesThemOutAndTheNextCountsOn) {
    LtbModel model = fixtureModel();
    // Zeroed normals count as no normals for the whole piece.
    for (Vec3& normal : model.pieces[0].normals)
        normal = {};
    // No looks at all, so every piece is exported, the third one included.
    const ObjExport exported = exportObj(model, {}, "gun");
    ASSERT_EQ(exported.error, "");
    const ObjFile obj = readObj(exported.obj);
    // Six normals: three from the sight and three from the third piece.
    EXPECT_EQ(obj.vn.size(), 6u);  // the sight's and the third piece's
    for (const Face& face : obj.faces.at("Gun_body")) {
        for (const Corner& corner : face)
            EXPECT_EQ(corner.vn, 0u);
    }
    const Face& sight = obj.faces.at("sight").at(0);
    // v is 5 because the body's four vertices come first. vn is 1 because the body wrote no
    // normals.
    EXPECT_EQ(sight[0].v, 5u);
    EXPECT_EQ(sight[0].vn, 1u);
}

TEST(ModelExport, RefusesWhatCannotBeExported) {
    struct Case {
        const char* what;
        void (*spoil)(LtbModel&, std::vector<PieceLook>&);
        const char* error;
    };
    // Each case spoils a fresh fixture in one way. Errors are compared by substring, so a case can
    // give only the part that matters.
    const Case cases[] = {
        {"every piece hidden",
         [](LtbModel&, std::vector<PieceLook>& looks) {
             for (PieceLook& look : looks)
                 look.shown = false;
         },
         "nothing to export"},
        {"an index past the vertices",
         [](LtbModel& model, std::vector<PieceLook>&) { model.pieces[1].indices[2] = 3; },
         "piece 1 has a triangle with a vertex it does not have"},
        {"a position that is not a number",
         [](LtbModel& model, std::vector<PieceLook>&) {
             model.pieces[0].positions[2].y = std::nanf("");
         },
         "piece 0 has a vertex with a number that is not finite"},
        {"an infinite UV",
         [](LtbModel& model, std::vector<PieceLook>&) { model.pieces[1].uvs[0].u = INFINITY; },
         "not finite"},
        {"a normal short",
         [](LtbModel& model, std::vector<PieceLook>&) { model.pieces[0].normals.pop_back(); },
         "piece 0 has 3 normals and 4 UVs for 4 vertices"},
        {"a texture short of pixels",
         [](LtbModel&, std::vector<PieceLook>& looks) {
             // A 4 by 4 RGBA image needs 64 bytes, and this has 12. The image is static so the
             // pointer stays valid after the lambda returns.
             static const RgbaImage shortTexture{4, 4, std::vector<std::uint8_t>(12)};
             looks[1].texture = &shortTexture;
         },
         "piece 1 has a texture without pixels"},
    };
    const RgbaImage texture = fixtureTexture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LtbModel model = fixtureModel();
        std::vector<PieceLook> looks = fixtureLooks(texture);
        c.spoil(model, looks);
        const ObjExport exported = exportObj(model, looks, "gun");
        EXPECT_NE(exported.error.find(c.error), std::string::npos) << exported.error;
        // A refused export leaves the OBJ text and the texture list empty, with nothing written in
        // part.
        EXPECT_EQ(exported.obj, "");
        EXPECT_TRUE(exported.textures.empty());
    }
    // What a hidden piece holds does not matter.
    LtbModel model = fixtureModel();
    // Piece 2 is hidden by fixtureLooks, so a NaN in it is never checked.
    model.pieces[2].positions[0].x = std::nanf("");
    EXPECT_EQ(exportObj(model, fixtureLooks(texture), "gun", kFixtureTextureNames).error, "");
}

}  // namespace
}  // namespace qm318
