// qm318 model run as a user runs it, on LTB files written by the sample writer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sample_ltb.h"
#include "sample_lzma.h"
#include "sample_texture.h"
#include "support/cli_run.h"
#include "support/temp_dir.h"
#include "text/encoding.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace qm318 {
namespace {

using test_support::CliRun;
using test_support::lineCount;
using test_support::readBytes;
using test_support::runCli;
using test_support::TempDir;

// A piece of each kind: a rigid box (the gun, slot 2), a skeletal box (the arm, slots 0 and 1),
// a vertex-animated triangle and a piece without geometry, whose name needs escapes and GBK.
sample::LtbModelSpec fourKindsOfPiece() {
    sample::LtbModelSpec model;
    // Left at its default kind, which --info reports as rigid. Its 24 vertices and 12 triangles
    // appear in the info test, and the expected max z of 12 comes from this box.
    sample::LtbLod gun;
    gun.textures = {2};
    gun.mesh = sample::boxMesh({0, 0, 10}, {2, 1, 4});
    model.pieces.push_back({"gun", {gun}});

    sample::LtbLod arm;
    arm.kind = sample::LtbLodKind::Skeletal;
    arm.textures = {0, 1};
    // Of the four bone entries only the first names a bone.
    sample::addBoneSet(arm, sample::boxMesh({0, 3, 0}, {1, 1, 1}),
                       {0, sample::kNoBone, sample::kNoBone, sample::kNoBone});
    model.pieces.push_back({"arm", {arm}});

    sample::LtbLod flag;
    flag.kind = sample::LtbLodKind::VertexAnimated;
    flag.textures = {3};
    // Three corners and the index list 0, 1, 2 make a single triangle.
    flag.mesh = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {}, {0, 1, 2}};
    model.pieces.push_back({"flag", {flag}});

    sample::LtbLod null;
    null.kind = sample::LtbLodKind::Null;
    // Cleared, so --info lists [] here, while nothing.ltb keeps the default list and shows [0].
    null.textures = {};
    // Written in GBK with a quote inside, so --info must convert the name to UTF-8 and escape the
    // quote.
    model.pieces.push_back({utf8ToGbk("枪\"1"), {null}});
    return model;
}

void writeModels(const TempDir& dir) {
    const std::string plain = sample::writeLtb(fourKindsOfPiece());
    dir.write("gun.ltb", plain);
    // The same bytes packed with LZMA; --info must report them exactly as the plain file, apart
    // from the compressed flag.
    dir.write("packed.ltb", sample::packLzmaAlone(plain));
    // An 8 by 8 BGRA texture, the width the exported PNG is later checked for.
    dir.write("skin.dtx", encodeSampleDtx(samplePicture(1, 8, 8), DtxFormat::Bgra32, ""));
    // A model of one piece without geometry.
    sample::LtbModelSpec nothing;
    sample::LtbLod null;
    null.kind = sample::LtbLodKind::Null;
    // Its only LOD keeps the default texture list.
    nothing.pieces.push_back({"null", {null}});
    dir.write("nothing.ltb", sample::writeLtb(nothing));
}

TEST(ModelCli, InfoTellsWhatTheModelHoldsOnOneJsonLine) {
    TempDir dir;
    writeModels(dir);
    // The totals add up the pieces: 24 + 24 + 3 + 0 = 51 vertices and 12 + 12 + 1 = 25 triangles.
    // Min and max enclose the gun, the arm near y 3 and the flag together.
    const std::string pieces =
        R"("pieces":[{"name":"gun","type":"rigid","vertices":24,"triangles":12,"textures":[2]},)"
        R"({"name":"arm","type":"skeletal","vertices":24,"triangles":12,"textures":[0,1]},)"
        R"({"name":"flag","type":"vertex-animated","vertices":3,"triangles":1,"textures":[3]},)"
        R"({"name":"枪\"1","type":"null","vertices":0,"triangles":0,"textures":[]}],)"
        R"("vertices":51,"triangles":25,"min":[-1,-0.5,-0.5],"max":[1,3.5,12]})";
    for (const auto& [file, compressed] : {std::pair{"gun.ltb", "false"}, {"packed.ltb", "true"}}) {
        const CliRun run = runCli(dir, std::string("model ") + file + " --info");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, std::string("{\"compressed\":") + compressed + "," + pieces + "\n");
    }
    // Without a vertex there is no box.
    EXPECT_EQ(runCli(dir, "model nothing.ltb --info").out,
              R"({"compressed":false,"pieces":[{"name":"null","type":"null","vertices":0,)"
              R"("triangles":0,"textures":[0]}],"vertices":0,"triangles":0,"min":null,"max":null})"
              "\n");
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t found = 0;
    // Searching again one character past each match counts overlapping matches too: "aaa" holds
    // "aa" twice.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

std::size_t linesStartingWith(const std::string& text, const std::string& start) {
    // A line break is put in front so that the first line is matched like the others.
    return count("\n" + text, "\n" + start);
}

// stb_image's reading of a PNG file: width, height and pixels, or nothing.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};
std::optional<Picture> readPng(const std::filesystem::path& file) {
    const std::string png = readBytes(file);
    Picture picture;
    int channels = 0;
    // Asking for 4 channels makes stb_image return RGBA whatever the file holds. The unique_ptr
    // frees the buffer with stbi_image_free on every path out.
    const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()), int(png.size()),
                              &picture.width, &picture.height, &channels, 4),
        stbi_image_free);
    // stb_image returns null when it cannot decode the bytes as PNG.
    if (!pixels) return std::nullopt;
    // Width times height times 4 bytes, one byte per channel.
    picture.pixels.assign(pixels.get(), pixels.get() + picture.width * picture.height * 4);
    return picture;
}

TEST(ModelCli, WritesObjAndGlbWithTheTexturesOfTheSlotsGiven) {
    TempDir dir;
    writeModels(dir);
    // The OBJ goes into this subfolder, which must exist beforehand; a missing folder is an error
    // in the mistakes test.
    std::filesystem::create_directory(dir.path() / "out");
    // The gun draws with slot 2 and the arm with slot 0 first: one file for both, one PNG.
    const CliRun run = runCli(dir,
                              "model gun.ltb --obj out/gun.obj --glb gun.glb "
                              "--texture 2=skin.dtx --texture 0=skin.dtx");
    // ASSERT ends the test here, since the files read below would not exist.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");

    const std::string obj = readBytes(dir.path() / "out" / "gun.obj");
    EXPECT_NE(obj.find("\nmtllib gun.mtl\n"), std::string::npos);
    // The piece without triangles is left out.
    EXPECT_EQ(linesStartingWith(obj, "g "), 3u);
    // One vertex and one texture coordinate for each vertex of gun, arm and flag (24 + 24 + 3),
    // and one face per triangle.
    EXPECT_EQ(linesStartingWith(obj, "v "), 51u);
    EXPECT_EQ(linesStartingWith(obj, "vt "), 51u);
    EXPECT_EQ(linesStartingWith(obj, "f "), 25u);
    const std::string mtl = readBytes(dir.path() / "out" / "gun.mtl");
    // Slots 2 and 0 both name skin.dtx, so two materials point to one PNG, named from the OBJ and
    // the DTX. The flag's slot 3 is given no texture, so the third material has no map.
    EXPECT_EQ(count(mtl, "\nmap_Kd gun_skin.png\n"), 2u) << mtl;
    EXPECT_EQ(count(mtl, "newmtl "), 3u);
    const std::vector<std::filesystem::path> written = {dir.path() / "out" / "gun.obj",
                                                        dir.path() / "out" / "gun.mtl",
                                                        dir.path() / "out" / "gun_skin.png"};
    // The folder holds exactly the OBJ, MTL and PNG, so nothing else is written beside them.
    EXPECT_EQ(std::vector(std::filesystem::directory_iterator(dir.path() / "out"),
                          std::filesystem::directory_iterator())
                  .size(),
              written.size());
    const std::optional<Picture> skin = readPng(dir.path() / "out" / "gun_skin.png");
    ASSERT_TRUE(skin);
    EXPECT_EQ(skin->width, 8);

    const std::string glb = readBytes(dir.path() / "gun.glb");
    // The GLB magic comes first. The texture is embedded once and used by two materials.
    EXPECT_EQ(glb.substr(0, 4), "glTF");
    EXPECT_EQ(count(glb, R"("mimeType":"image/png")"), 1u);
    EXPECT_EQ(count(glb, R"("baseColorTexture")"), 2u);

    // Without --texture the compressed file yields a GLB with no images, its three materials
    // coloured by factor only.
    const CliRun plain = runCli(dir, "model packed.ltb --glb plain.glb");
    ASSERT_EQ(plain.status, 0) << plain.err;
    const std::string untextured = readBytes(dir.path() / "plain.glb");
    EXPECT_EQ(count(untextured, "image/png"), 0u);
    EXPECT_EQ(count(untextured, R"("baseColorFactor")"), 3u);
}

TEST(ModelCli, DrawsAPictureOfTheSizeAndFromTheAngleGiven) {
    TempDir dir;
    writeModels(dir);
    const CliRun plain = runCli(dir, "model gun.ltb --png plain.png");
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out, "");
    const std::optional<Picture> byDefault = readPng(dir.path() / "plain.png");
    ASSERT_TRUE(byDefault);
    // Without --size the picture is 640 by 480.
    EXPECT_EQ(byDefault->width, 640);
    EXPECT_EQ(byDefault->height, 480);

    for (const char* angles : {"", "--yaw 90", "--yaw -37.5 --pitch 60"}) {
        // Names come from the length of the angle arguments: 0, 8 and 22 characters give picture0,
        // picture8 and picture22.
        const std::string file = "picture" + std::to_string(std::strlen(angles)) + ".png";
        const CliRun run = runCli(dir, "model packed.ltb --png " + file +
                                           " --size 200X100 --texture 2=skin.dtx " + angles);
        ASSERT_EQ(run.status, 0) << angles << ": " << run.err;
    }
    const std::optional<Picture> front = readPng(dir.path() / "picture0.png");
    const std::optional<Picture> side = readPng(dir.path() / "picture8.png");
    const std::optional<Picture> above = readPng(dir.path() / "picture22.png");
    ASSERT_TRUE(front && side && above);
    EXPECT_EQ(front->width, 200);
    EXPECT_EQ(front->height, 100);
    // Turning by yaw, then by yaw and pitch, must change the picture.
    EXPECT_NE(front->pixels, side->pixels);
    EXPECT_NE(side->pixels, above->pixels);
    // The model is drawn: the gun seen from the side, the arm far above it (about 300 pixels).
    const std::vector<std::uint8_t> background(side->pixels.begin(), side->pixels.begin() + 4);
    std::size_t drawn = 0;
    for (std::size_t at = 0; at < side->pixels.size(); at += 4)
        drawn += !std::equal(background.begin(), background.end(), side->pixels.begin() + at);
    // More than 200 of the 20,000 pixels must differ from the background.
    EXPECT_GT(drawn, 200u);
}

TEST(ModelCli, EachMistakeIsToldOnOneLineNamingTheFileOrValue) {
    TempDir dir;
    writeModels(dir);
    // Files with the right endings but the wrong contents, so the tool has to check contents and
    // not just names.
    dir.write("text.ltb", "not a model at all, just some text");
    dir.write("text.dtx", "not a texture");
    struct Case {
        std::string arguments;
        std::vector<std::string> words;
    };
    // Slots run from 0 to 31, and each may be given only once. Sizes are WIDTHxHEIGHT up to 8192.
    // --texture needs an output and --size needs --png. Angles must be numbers of degrees, and nan
    // is refused. An output's folder must exist, and --obj needs a name ending in .obj.
    const std::vector<Case> cases = {
        {"model", {"no FILE", "qm318 model FILE.ltb"}},
        {"model gun.ltb", {"nothing to do", "--info", "--obj", "--glb", "--png"}},
        {"model gun.ltb other.ltb --info", {"\"other.ltb\"", "one LTB FILE"}},
        {"model missing.ltb --info", {"missing.ltb", "no such file"}},
        {"model text.ltb --info", {"text.ltb", "not an LTB model"}},
        {"model nothing.ltb --obj x.obj", {"nothing.ltb", "nothing to export"}},
        {"model nothing.ltb --glb x.glb", {"nothing.ltb", "nothing to export"}},
        {"model gun.ltb --glb x.glb --texture 32=skin.dtx", {"--texture 32=skin.dtx", "0 to 31"}},
        {"model gun.ltb --glb x.glb --texture skin.dtx", {"--texture skin.dtx", "SLOT"}},
        {"model gun.ltb --glb x.glb --texture 2=", {"--texture 2=", "0 to 31"}},
        {"model gun.ltb --glb x.glb --texture 2=a.dtx --texture 2=b.dtx", {"slot 2", "twice"}},
        {"model gun.ltb --glb x.glb --texture", {"--texture needs a value", "SLOT"}},
        {"model gun.ltb --info --texture 2=skin.dtx", {"--texture", "--obj, --glb or --png"}},
        {"model gun.ltb --glb x.glb --texture 2=missing.dtx",
         {"missing.dtx", "no such file", "slot 2"}},
        {"model gun.ltb --glb x.glb --texture 2=text.dtx", {"text.dtx", "not a DTX texture"}},
        {"model gun.ltb --png x.png --size 0x10", {"--size 0x10", "800x600", "8192"}},
        {"model gun.ltb --png x.png --size 10x", {"--size 10x", "800x600"}},
        {"model gun.ltb --png x.png --size 9000x10", {"--size 9000x10", "8192"}},
        {"model gun.ltb --png x.png --size big", {"--size big"}},
        {"model gun.ltb --info --size 10x10", {"--size", "only with --png"}},
        {"model gun.ltb --png x.png --yaw left", {"--yaw left", "degrees"}},
        {"model gun.ltb --png x.png --pitch nan", {"--pitch nan", "degrees"}},
        {"model gun.ltb --obj no/such/folder/x.obj",
         {"--obj no/such/folder/x.obj", "cannot write"}},
        {"model gun.ltb --glb no/such/folder/x.glb",
         {"--glb no/such/folder/x.glb", "cannot write"}},
        {"model gun.ltb --obj gun.MTL", {"--obj gun.MTL", "ending in .obj"}},
        {"model gun.ltb --info --frobnicate", {"--frobnicate", "--info, --obj, --glb, --png"}},
    };
    for (const Case& c : cases) {
        const CliRun run = runCli(dir, c.arguments);
        // Each mistake gives status 2, nothing on standard output and a single error line. That
        // line holds every listed word: the file or value concerned and a hint at what is valid.
        EXPECT_EQ(run.status, 2) << c.arguments;
        EXPECT_EQ(run.out, "") << c.arguments;
        EXPECT_EQ(lineCount(run.err), 1u) << c.arguments << ": " << run.err;
        for (const std::string& word : c.words)
            EXPECT_NE(run.err.find(word), std::string::npos) << c.arguments << ": " << run.err;
    }
    // No failing run may leave an output file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "x.obj"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "x.glb"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "x.png"));
}

}  // namespace
}  // namespace qm318
