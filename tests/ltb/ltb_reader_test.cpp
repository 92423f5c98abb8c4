// The LTB reader against models written for the test whose contents are known, and against hostile
// files: each is refused with its reason, never a crash.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "ltb/ltb_reader.h"
#include "sample_ltb.h"
#include "sample_lzma.h"
#include "support/temp_dir.h"

namespace qm318 {
namespace {

using sample::LtbLayout;
using sample::LtbLod;
using sample::LtbLodKind;
using sample::LtbMesh;
using sample::LtbModelSpec;
using sample::LtbNode;
using sample::LtbPieceSpec;

// A box whose place and size follow `shift`, with UVs unlike its coordinates, so that a field read
// from the wrong place shows.
LtbMesh boxAt(float shift) {
    // With shift 1 the box is centred at (1, 2, 3) and measures 2 by 2 by 3, so it spans x 0 to 2,
    // y 1 to 3 and z 1.5 to 4.5. Each shift gives different coordinates, and the UVs stay apart
    // from both, which is what the corner checks below rely on.
    return sample::boxMesh({shift, 2 * shift, 3 * shift}, {1 + shift, 2, 3},
                           {0.125f, 0.25f, 0.5f, 0.75f});
}

// The texture list holds texture slots, one per texture the LOD names. The default {0} names only
// slot 0, and an empty list names none.
LtbLod rigidLod(const LtbMesh& mesh, std::vector<std::int32_t> textures = {0}) {
    LtbLod lod;
    lod.kind = LtbLodKind::Rigid;
    lod.mesh = mesh;
    lod.textures = std::move(textures);
    return lod;
}

// Node i's parent is node i - 1, and node 0's parent is -1, so count nodes nest count levels deep.
// The depth-limit cases below are built from this.
std::vector<LtbNode> nodeChain(std::size_t count) {
    std::vector<LtbNode> nodes(count);
    for (std::size_t i = 0; i < count; ++i) {
        nodes[i].name = "node" + std::to_string(i);
        nodes[i].parent = int(i) - 1;
        nodes[i].translation = {0, 1, 0};
    }
    return nodes;
}

// Root, then its three children.
std::vector<LtbNode> fourNodes() {
    // Each node's x translation is its own index, so two nodes read in swapped places would not
    // compare equal.
    std::vector<LtbNode> nodes(4);
    const char* names[] = {"Scene Root", "Gun", "Magazine", "Hand"};
    for (int i = 0; i < 4; ++i) {
        nodes[i].name = names[i];
        nodes[i].parent = i == 0 ? -1 : 0;
        nodes[i].translation = {float(i), 0, 0};
    }
    return nodes;
}

// The only texture slot is 3 rather than the default 0, so a slot read back as 0 by mistake would
// show. The other fields are the spec's defaults, and those read back as model version 25 with one
// node.
LtbModelSpec oneRigidPiece() {
    LtbModelSpec model;
    model.pieces.push_back({"gun", {rigidLod(boxAt(1), {3})}});
    return model;
}

// Writes value little-endian, lowest byte first, over the four bytes at `at`, so 0x213 becomes 13
// 02 00 00. No bounds are checked, so callers take their offsets from a layout of the same file.
void patch32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(value >> (8 * i));
}

// EXPECT rather than ASSERT lets the calling test go on. A failed read gives an empty model, so
// the size assertions that follow fail cleanly instead of touching a missing value.
LtbModel modelOf(const LtbReadResult& result) {
    EXPECT_TRUE(result.model) << result.error;
    EXPECT_EQ(result.error, "");
    return result.model.value_or(LtbModel{});
}

// The arrays are compared with ==, so the reader must return every float exactly as written, and
// the triangle indices in their original order.
void expectPieceIs(const LtbPiece& piece, const LtbMesh& mesh) {
    EXPECT_EQ(piece.positions, mesh.positions);
    EXPECT_EQ(piece.normals, mesh.normals);
    EXPECT_EQ(piece.uvs, mesh.uvs);
    EXPECT_EQ(piece.indices, mesh.indices);
}

TEST(LtbReader, ARigidPieceReadsBackExactly) {
    const LtbModelSpec spec = oneRigidPiece();
    const LtbReadResult result = readLtb(sample::writeLtb(spec));
    const LtbModel model = modelOf(result);
    EXPECT_FALSE(model.compressed);
    EXPECT_EQ(model.modelVersion, 25u);
    EXPECT_EQ(model.nodeCount, 1u);
    ASSERT_EQ(model.pieces.size(), 1u);
    const LtbPiece& piece = model.pieces[0];
    EXPECT_EQ(piece.name, "gun");
    EXPECT_EQ(piece.type, RenderObjectType::Rigid);
    EXPECT_EQ(piece.textureSlots, std::vector<std::uint32_t>{3});
    expectPieceIs(piece, spec.pieces[0].lods[0].mesh);
    // A box has 6 faces of 4 corners each, which gives 24 positions, and 6 faces of 2 triangles of
    // 3 indices, which gives 36 indices.
    ASSERT_EQ(piece.positions.size(), 24u);
    // The box's first face: +X, at x = 1 + 2 / 2, its first corner at the bottom (y 2 - 1) and at
    // the far end (z 3 + 1.5).
    EXPECT_EQ(piece.positions[0], (Vec3{2, 1, 4.5f}));
    EXPECT_EQ(piece.normals[0], (Vec3{1, 0, 0}));
    EXPECT_EQ(piece.uvs[0], (Vec2{0.125f, 0.75f}));
    EXPECT_EQ(piece.indices.size(), 36u);
}

// Each piece's first LOD is a plain box, and every later LOD breaks one of the reader's rules. The
// model can only load if those later LODs are stepped over by their size fields and never checked.
TEST(LtbReader, OnlyLodZeroOfEachPieceIsReadAndTheOthersAreSkipped) {
    LtbModelSpec spec;
    spec.nodes = fourNodes();
    // The later LODs hold what LOD 0 may not (an index out of range, slot 40, a bone past the
    // nodes, an unknown type's size): skipped by their sizes, they never count.
    LtbLod broken = rigidLod(boxAt(9), {40});
    broken.mesh.indices[0] = 500;
    broken.bone = 99;
    broken.distance = 100;
    LtbLod skeletal;
    skeletal.kind = LtbLodKind::Skeletal;
    skeletal.distance = 50;
    sample::addBoneSet(skeletal, boxAt(7), {1, 2, sample::kNoBone, sample::kNoBone}, {0.5f});
    LtbLod nothing;
    nothing.kind = LtbLodKind::Null;
    nothing.distance = 200;

    // The receiver's broken LOD sits right after LOD 0. The null one comes last, so skipping must
    // keep going past a LOD of a different kind.
    spec.pieces.push_back({"receiver", {rigidLod(boxAt(1), {0}), broken, nothing}});
    spec.pieces.push_back({"barrel", {rigidLod(boxAt(2), {1, 2}), skeletal}});
    spec.pieces.push_back({"magazine", {rigidLod(boxAt(3), {}), nothing, broken, skeletal}});
    const LtbModel model = modelOf(readLtb(sample::writeLtb(spec)));
    EXPECT_EQ(model.nodeCount, 4u);
    ASSERT_EQ(model.pieces.size(), 3u);
    // The magazine's empty texture list must come back empty, not as a default slot.
    const std::vector<std::vector<std::uint32_t>> slots = {{0}, {1, 2}, {}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(model.pieces[i].name, spec.pieces[i].name);
        EXPECT_EQ(model.pieces[i].type, RenderObjectType::Rigid);
        EXPECT_EQ(model.pieces[i].textureSlots, slots[i]);
        expectPieceIs(model.pieces[i], spec.pieces[i].lods[0].mesh);
    }
}

// Each bone count from 1 to 4 produces a layout of a different size, so every width of blend data
// must be skipped exactly.
TEST(LtbReader, SkeletalPositionsAreReadWithoutTheirBlendWeights) {
    for (const std::uint32_t bones : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(bones);
        LtbModelSpec spec;
        spec.nodes = fourNodes();
        LtbLod lod;
        lod.kind = LtbLodKind::Skeletal;
        lod.textures = {0, 1};
        LtbMesh expected;
        for (int part = 0; part < 3; ++part) {
            // Slots past the bone count stay at kNoBone. Part p uses nodes (p + b) % 4, so with 3
            // bones part 2 names nodes 2, 3 and 0.
            std::array<std::uint8_t, 4> set = {sample::kNoBone, sample::kNoBone, sample::kNoBone,
                                               sample::kNoBone};
            for (std::uint32_t b = 0; b < bones; ++b)
                set[b] = std::uint8_t((part + b) % 4);
            // Weights that would show as coordinates if they were read as such.
            sample::addBoneSet(lod, boxAt(float(part)), set, {-777, -888, -999});
            // The expected piece is the three boxes appended in set order. The reader must
            // therefore merge the bone sets back into a single mesh.
            sample::appendMesh(expected, boxAt(float(part)));
        }
        // addBoneSet sets bonesPerTriangle from how many slots of the set are not kNoBone.
        ASSERT_EQ(lod.bonesPerTriangle, bones);
        ASSERT_EQ(lod.boneSets.size(), 3u);
        // Each box brings 24 vertices, so the second set starts at vertex 24. Three sets of 36
        // indices end at index 108.
        EXPECT_EQ(lod.boneSets[1].firstVertex, 24);
        EXPECT_EQ(lod.boneSets[2].indexEnd, 108u);
        spec.pieces.push_back({"Fview-hand", {lod}});
        const LtbModel model = modelOf(readLtb(sample::writeLtb(spec)));
        ASSERT_EQ(model.pieces.size(), 1u);
        EXPECT_EQ(model.pieces[0].type, RenderObjectType::Skeletal);
        EXPECT_EQ(model.pieces[0].textureSlots, (std::vector<std::uint32_t>{0, 1}));
        expectPieceIs(model.pieces[0], expected);
    }
}

// Both the plain palette and the re-indexed one (which has an extra bone list) must give just the
// mesh.
TEST(LtbReader, MatrixPalettePositionsSkipTheirWeightsAndPaletteIndices) {
    for (const bool reindexed : {false, true}) {
        SCOPED_TRACE(reindexed);
        LtbModelSpec spec;
        spec.nodes = fourNodes();
        LtbLod lod;
        lod.kind = LtbLodKind::MatrixPalette;
        lod.mesh = boxAt(2);
        lod.bonesPerTriangle = 3;
        lod.bonesPerVertex = 3;
        // Each vertex carries three negative weights and four palette bytes. Values like these
        // would break the comparison if they were ever taken as coordinates.
        lod.weights.assign(lod.mesh.positions.size(), {-5, -6, -7});
        lod.paletteIndices.assign(lod.mesh.positions.size(), {0, 1, 2, 0xFF});
        lod.minBone = 0;
        lod.maxBone = 2;
        lod.reindexed = reindexed;
        // Every re-indexed bone is below the four nodes, and maxBone 2 stays within the three
        // bones listed.
        if (reindexed) lod.reindexedBones = {3, 1, 2};
        spec.pieces.push_back({"arm", {lod}});
        const LtbModel model = modelOf(readLtb(sample::writeLtb(spec)));
        ASSERT_EQ(model.pieces.size(), 1u);
        EXPECT_EQ(model.pieces[0].type, RenderObjectType::Skeletal);
        expectPieceIs(model.pieces[0], lod.mesh);
    }
}

// Each row spreads the vertex fields over the four streams differently. The reader has to find
// positions, normals and the first UV set wherever they sit, and step over every other field by
// its size.
TEST(LtbReader, ColoursBasisVectorsAndOtherUvSetsAreSkippedByTheirSizes) {
    using Streams = std::array<std::uint32_t, 4>;
    const Streams cases[] = {
        {0x13, 0, 0, 0},
        {0x1F7, 0, 0, 0},              // everything in one stream
        {0x01, 0x02, 0x10, 0},         // one field a stream
        {0, 0x05, 0, 0x1E2 | 0x10},    // colour with the positions; basis and all UV sets
        {0x103, 0x004, 0x020, 0x0D0},  // UV set 1 among sets 3 and 4
        {0x11, 0x0E0, 0x102, 0},       // normals after the other sets
    };
    for (const Streams& streams : cases) {
        SCOPED_TRACE(::testing::PrintToString(streams));
        LtbModelSpec spec;
        LtbLod lod = rigidLod(boxAt(4));
        lod.streams = streams;
        spec.pieces.push_back({"gun", {lod}});
        const LtbModel model = modelOf(readLtb(sample::writeLtb(spec)));
        ASSERT_EQ(model.pieces.size(), 1u);
        expectPieceIs(model.pieces[0], lod.mesh);
    }
    // Without normals or UVs in any stream, they are zero.
    LtbModelSpec spec;
    LtbLod lod = rigidLod(boxAt(4));
    lod.streams = {0x01, 0x04, 0, 0};
    spec.pieces.push_back({"gun", {lod}});
    const LtbModel model = modelOf(readLtb(sample::writeLtb(spec)));
    ASSERT_EQ(model.pieces.size(), 1u);
    EXPECT_EQ(model.pieces[0].positions, lod.mesh.positions);
    // std::vector<Vec3>(24) value-initialises its entries, so the reader must give one zero normal
    // and one zero UV per vertex, not empty arrays.
    EXPECT_EQ(model.pieces[0].normals, std::vector<Vec3>(24));
    EXPECT_EQ(model.pieces[0].uvs, std::vector<Vec2>(24));
}

// The packed file must read like the plain one whether or not its LZMA stream ends with an end
// marker. The cylinder piece makes the unpacked data longer than a single box.
TEST(LtbReader, ACompressedModelReadsLikeItsPlainTwinWithOrWithoutAnEndMarker) {
    LtbModelSpec spec = oneRigidPiece();
    spec.pieces.push_back({"barrel", {rigidLod(sample::cylinderMesh({0, 0, 20}, 1, 30), {1})}});
    const std::string plain = sample::writeLtb(spec);
    const LtbModel expected = modelOf(readLtb(plain));
    for (const bool endMarker : {false, true}) {
        SCOPED_TRACE(endMarker);
        const std::string packed = sample::packLzmaAlone(plain, endMarker);
        // This checks that the packed bytes really differ from a model header at the first byte,
        // so the read below has to go through unpacking. model.compressed then confirms that it
        // did.
        ASSERT_EQ(std::uint8_t(packed[0]), 0x5D);
        const LtbModel model = modelOf(readLtb(packed));
        EXPECT_TRUE(model.compressed);
        ASSERT_EQ(model.pieces.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(model.pieces[i].positions, expected.pieces[i].positions);
            EXPECT_EQ(model.pieces[i].normals, expected.pieces[i].normals);
            EXPECT_EQ(model.pieces[i].uvs, expected.pieces[i].uvs);
            EXPECT_EQ(model.pieces[i].indices, expected.pieces[i].indices);
            EXPECT_EQ(model.pieces[i].textureSlots, expected.pieces[i].textureSlots);
        }
    }
}

TEST(LtbReader, VertexAnimatedPiecesGiveTheirBasePoseAndNullPiecesNothing) {
    LtbModelSpec spec;
    spec.nodes = fourNodes();
    LtbLod animated = rigidLod(boxAt(5), {2});
    animated.kind = LtbLodKind::VertexAnimated;
    animated.animationNode = 2;
    animated.bone = 1;
    // Each pair names two vertices below the 24 of the box. The test at the end expects vertex 24
    // to be refused.
    animated.duplicates = {{0, 23}, {1, 22}};
    LtbLod nothing;
    nothing.kind = LtbLodKind::Null;
    nothing.textures = {4};
    spec.pieces.push_back({"flag", {animated}});
    // The null LOD 0 keeps its texture slot but has no geometry. The rigid LOD 1 behind it is
    // skipped, so the piece stays empty.
    spec.pieces.push_back({"empty", {nothing, rigidLod(boxAt(1))}});
    const LtbModel model = modelOf(readLtb(sample::writeLtb(spec)));
    ASSERT_EQ(model.pieces.size(), 2u);
    EXPECT_EQ(model.pieces[0].type, RenderObjectType::VertexAnimated);
    EXPECT_EQ(model.pieces[0].textureSlots, std::vector<std::uint32_t>{2});
    expectPieceIs(model.pieces[0], animated.mesh);
    EXPECT_EQ(model.pieces[1].type, RenderObjectType::Null);
    EXPECT_EQ(model.pieces[1].textureSlots, std::vector<std::uint32_t>{4});
    EXPECT_TRUE(model.pieces[1].positions.empty());
    EXPECT_TRUE(model.pieces[1].indices.empty());
}

// A three-entry OBB count and a command string are written for each version. The pieces can only
// be found if the reader steps over that version's OBB records at their right size.
TEST(LtbReader, ModelVersionsTwentyThreeToTwentyFiveWithTheirOwnObbRecords) {
    for (const std::uint32_t version : {23u, 24u, 25u}) {
        SCOPED_TRACE(version);
        LtbModelSpec spec = oneRigidPiece();
        spec.modelVersion = version;
        spec.obbCount = 3;
        spec.command = "advanced_shader";
        const LtbModel model = modelOf(readLtb(sample::writeLtb(spec)));
        EXPECT_EQ(model.modelVersion, version);
        ASSERT_EQ(model.pieces.size(), 1u);
        expectPieceIs(model.pieces[0], spec.pieces[0].lods[0].mesh);
    }
}

// A model with no pieces has empty bounds. Piece 1 has no positions and must add nothing. The
// minimum and maximum are taken per axis, so x runs from -1 to 1, y from -4 to 5 and z from 0 to
// 9.
TEST(LtbReader, BoundsSpanEveryVertexOfEveryPiece) {
    LtbModel model;
    EXPECT_TRUE(boundsOf(model).empty);
    model.pieces.resize(3);
    model.pieces[0].positions = {{1, 2, 3}, {-1, 5, 0}};
    model.pieces[2].positions = {{0, -4, 9}};
    const Bounds bounds = boundsOf(model);
    EXPECT_FALSE(bounds.empty);
    EXPECT_EQ(bounds.min, (Vec3{-1, -4, 0}));
    EXPECT_EQ(bounds.max, (Vec3{1, 5, 9}));
}

// Every cut before the end of the node tree must fail with a one-line reason and never crash.
// Piece a mixes a skeletal LOD 0 with a skipped LOD 1.
TEST(LtbReader, EveryPrefixOfAModelIsRefusedWithAReason) {
    LtbModelSpec spec;
    spec.nodes = fourNodes();
    LtbLod skeletal;
    skeletal.kind = LtbLodKind::Skeletal;
    sample::addBoneSet(skeletal, sample::boxMesh({0, 0, 0}, {1, 1, 1}), {1, 2, 0xFF, 0xFF}, {0.5f});
    LtbLod small = rigidLod(sample::boxMesh({0, 0, 0}, {1, 1, 1}));
    small.streams = {0x01, 0x1F6, 0, 0};
    spec.pieces.push_back({"a", {skeletal, small}});
    spec.pieces.push_back({"b", {small}});
    const std::string plain = sample::writeLtb(spec);
    ASSERT_TRUE(readLtb(plain).model);
    // The reader stops after the node tree: a file cut after it is read.
    LtbLayout layout;
    sample::writeLtb(spec, &layout);
    // The sizes run from 0 to nodeTreeEnd - 1, so every field of the header and pieces is cut
    // somewhere inside it.
    for (std::size_t size = 0; size < layout.nodeTreeEnd; ++size) {
        const LtbReadResult result = readLtb(std::string_view(plain).substr(0, size));
        ASSERT_FALSE(result.model) << size;
        ASSERT_NE(result.error, "") << size;
        ASSERT_EQ(result.error.find('\n'), std::string::npos) << size;
    }
    EXPECT_TRUE(readLtb(std::string_view(plain).substr(0, layout.nodeTreeEnd)).model);

    // A packed file's last bytes may only flush the decoder: without them the model is whole or
    // refused.
    const std::string packed = sample::packLzmaAlone(plain);
    const LtbModel whole = modelOf(readLtb(packed));
    // A cut packed file may still load only when fewer than 8 bytes are missing. In that case it
    // must match the whole model: the same piece count and the same positions for the last piece.
    for (std::size_t size = 0; size < packed.size(); ++size) {
        const LtbReadResult result = readLtb(std::string_view(packed).substr(0, size));
        if (result.model) {
            ASSERT_GT(size, packed.size() - 8) << size;
            ASSERT_EQ(result.model->pieces.size(), whole.pieces.size());
            ASSERT_EQ(result.model->pieces[1].positions, whole.pieces[1].positions);
            continue;
        }
        ASSERT_NE(result.error, "") << size;
    }
}

TEST(LtbReader, HostileFilesAreRefusedWithTheirReasons) {
    struct Case {
        std::string what;
        std::string bytes;
        // The reader's message must contain this text. An empty text means the file must load.
        std::string error;  // a part of the sentence
    };
    std::vector<Case> cases;
    const auto add = [&](std::string what, std::string bytes, std::string error) {
        cases.push_back({std::move(what), std::move(bytes), std::move(error)});
    };
    const auto written = [](const LtbModelSpec& spec, LtbLayout* layout = nullptr) {
        return sample::writeLtb(spec, layout);
    };
    LtbLayout layout;
    const std::string good = written(oneRigidPiece(), &layout);
    // The render object's size field sits at this offset. Reading the offsets used below, the type
    // field sits 4 bytes before it, and after it come the vertex count at +4, the triangle count
    // at +8, the stream flags at +20 and +24, and the first vertex at +40.
    const std::size_t object = layout.pieces[0].lods[0].objectSizeAt;  // its size field
    // 36 bytes of counts, flags and bone, 24 vertices of 32 bytes, 36 indices of 2.
    ASSERT_EQ(layout.pieces[0].lods[0].objectEnd - object - 4, 876u);
    const auto patched = [&](std::size_t at, std::uint32_t value) {
        std::string bytes = good;
        patch32(bytes, at, value);
        return bytes;
    };

    add("empty", "", "not an LTB model: the file is empty");
    add("one byte", "\x01", "the file is 1 byte long");
    add("text", "<html><body>",
        "neither a model's file type nor an LZMA header (its first bytes are 3C 68)");
    {
        LtbModelSpec spec = oneRigidPiece();
        spec.fileType = 2;
        add("a PS2 model", written(spec), "its file type is 2 (a PS2 model), not 1");
        spec.fileType = 7;
        add("a render object", written(spec), "file type is 7 (a Direct3D render object)");
    }
    {
        LtbModelSpec spec = oneRigidPiece();
        spec.ltbVersion = 10;
        add("LTB version 10", written(spec), "its LTB version is 10, not 9");
        spec.ltbVersion = 9;
        spec.modelVersion = 22;
        add("model version 22", written(spec), "model version 22 is not one this tool reads");
        spec.modelVersion = 26;
        add("model version 26", written(spec), "model version 26 is not one this tool reads");
    }
    add("cut in the header", good.substr(0, 50), "the file ends inside the allocation counts");
    // The OBB count sits just before the piece count. 268435456 × 68 = 18253611008, so one OBB
    // takes 68 bytes.
    add("a huge OBB count", patched(layout.pieceCountAt - 4, 0x10000000),
        "268435456 OBBs would take 18253611008 bytes, more than the");
    {
        LtbModelSpec spec;
        for (int i = 0; i < 65; ++i)
            spec.pieces.push_back({"p" + std::to_string(i), {rigidLod(boxAt(0))}});
        add("65 pieces", written(spec),
            "the model has 65 pieces, more than the 64 the game allows");
    }
    add("a piece count of 4 billion", patched(layout.pieceCountAt, 0xFFFFFFFF),
        "4294967295 pieces");
    add("a huge LOD count", patched(layout.pieces[0].lodCountAt, 0x7FFFFFFF),
        "piece 0 (\"gun\"): 2147483647 LODs would take");
    add("no LOD", patched(layout.pieces[0].lodCountAt, 0), "piece 0 (\"gun\"): it has no LOD");
    {
        std::string bytes = good;
        // The first two bytes of the name's length field become F0 FF, which gives a length that
        // runs far past the end of the file.
        bytes[layout.pieces[0].at] = char(0xF0);  // the name's length
        bytes[layout.pieces[0].at + 1] = char(0xFF);
        add("a name longer than the file", bytes, "piece 0: the file ends inside the piece name");
    }
    add("70000 vertices", patched(object + 4, 70000),
        "70000 vertices are more than the 65535 a mesh with 16-bit indices can have");
    // 65535 vertices × 32 bytes = 2097120 bytes. Only 876 - 36 = 840 bytes remain after the
    // counts.
    add("65535 vertices", patched(object + 4, 65535),
        "65535 vertices would take 2097120 bytes, more than the 840 left in its render object");
    // 4294967295 triangles × 3 indices × 2 bytes = 25769803770 bytes, a value that does not fit in
    // 32 bits.
    add("a huge triangle count", patched(object + 8, 0xFFFFFFFF),
        "4294967295 triangles would take 25769803770 bytes");
    add("a render object larger than the file", patched(object, 1 << 30),
        "its render object's size field gives 1073741824 bytes, more than the");
    add("a render object one byte too large", patched(object, 876 + 1),
        "its render object's size field gives 877 bytes, but its contents take 876");
    // A size one byte too small leaves 875 - 36 - 768 = 71 bytes for the indices. 12 triangles
    // need 72, so the triangles are the check that fails.
    add("a render object one byte too small", patched(object, 876 - 1),
        "12 triangles would take 72 bytes, more than the 71 left in its render object");
    add("a render object type of 9", patched(object - 4, 9),
        "its render object type 9 is none of 4 (rigid), 5 (skeletal), 6 (vertex-animated) and 7");
    add("unknown stream flags", patched(object + 20, 0x213),
        "vertex stream 0 has flags 0x213, with bits this reader does not know (0x200)");
    add("two streams of positions", patched(object + 24, 0x1),
        "vertex stream 1 repeats what an earlier stream holds (flags 0x1)");
    add("no positions", patched(object + 20, 0x12), "no vertex stream holds positions");
    // 0x7FC00000 is an IEEE 754 single-precision NaN, written over the y coordinate of vertex 0.
    add("a position that is not a number", patched(object + 40 + 12 * 0 + 4, 0x7FC00000),
        "the position of vertex 0 is not a finite number");
    // 0x7F800000 is IEEE 754 positive infinity, written over the first UV value of vertex 5.
    add("an infinite UV", patched(object + 40 + 24 + 32 * 5, 0x7F800000),
        "the UV of vertex 5 is not a finite number");
    {
        LtbModelSpec spec = oneRigidPiece();
        // Index 10 lies in the fourth triangle, which is triangle 3 counted from 0. An index equal
        // to the vertex count is just out of range.
        spec.pieces[0].lods[0].mesh.indices[10] = 24;
        add("an index equal to the vertex count", written(spec),
            "piece 0 (\"gun\"): triangle index 24 (of triangle 3) is not below its 24 vertices");
        spec.pieces[0].lods[0].mesh.indices[10] = 65535;
        add("index 65535", written(spec), "triangle index 65535 (of triangle 3)");
    }
    {
        LtbModelSpec spec = oneRigidPiece();
        spec.pieces[0].lods[0].textures = {32};
        add("texture slot 32", written(spec), "texture slot 32 (texture 0) is outside 0 to 31");
        spec.pieces[0].lods[0].textures = {0, -1};
        add("texture slot -1", written(spec), "texture slot -1 (texture 1) is outside 0 to 31");
        spec.pieces[0].lods[0].textures = {0, 1, 2, 3, 4};
        add("five textures", written(spec), "it names 5 textures, more than the 4 a LOD has");
        // Slot 31 is the top of the range 0 to 31, and four textures is the most a LOD may name,
        // so this LOD must load.
        spec.pieces[0].lods[0].textures = {31, 0, 0, 0};
        cases.push_back({"slot 31 is fine", written(spec), ""});
    }
    {
        LtbModelSpec spec = oneRigidPiece();
        spec.nodes = fourNodes();
        // The control byte and the lone lead byte must appear in the message as \x01 and \xb0, so
        // the message stays a single printable line.
        spec.pieces[0].name = "gun\x01\xb0";
        spec.pieces[0].lods[0].bone = 4;
        add("a rigid bone past the nodes", written(spec),
            "piece 0 (\"gun\\x01\\xb0\"): its bone names node 4, but the model has only 4 nodes");
        spec.pieces[0].lods[0].bone = 3;
        cases.push_back({"the last node is fine", written(spec), ""});
    }
    {
        LtbModelSpec spec;
        spec.nodes = fourNodes();
        LtbLod lod;
        lod.kind = LtbLodKind::Skeletal;
        sample::addBoneSet(lod, boxAt(0), {0, 1, 0xFF, 0xFF});
        // The second set's third slot names node 9 while the first set is valid. The message must
        // say which set it is.
        sample::addBoneSet(lod, boxAt(1), {2, 0xFF, 9, 0xFF});
        spec.pieces.push_back({"first", {rigidLod(boxAt(0))}});
        spec.pieces.push_back({"hand", {lod}});
        add("a bone set's bone past the nodes", written(spec),
            "piece 1 (\"hand\"): bone set 1 names node 9, but the model has only 4 nodes");
        // This keeps the bad bone set from the previous case and expects the blend-count message
        // instead.
        spec.pieces[1].lods[0].bonesPerTriangle = 5;
        add("five bones a triangle", written(spec),
            "its skeletal mesh blends 5 bones per triangle, not 1 to 4");
    }
    {
        LtbModelSpec spec;
        spec.nodes = fourNodes();
        LtbLod lod;
        lod.kind = LtbLodKind::MatrixPalette;
        lod.mesh = boxAt(0);
        lod.bonesPerVertex = 2;
        lod.maxBone = 4;
        spec.pieces.push_back({"arm", {lod}});
        add("a palette past the nodes", written(spec), "its palette's last bone names node 4");
        // Each step changes only some fields of the previous case, so node 7 is still re-indexed
        // at maxBone 2 and the blend count of 1 follows all of them. Each expected message shows
        // which check speaks first.
        spec.pieces[0].lods[0].reindexed = true;
        spec.pieces[0].lods[0].maxBone = 1;
        spec.pieces[0].lods[0].reindexedBones = {0, 7};
        add("a re-indexed bone past the nodes", written(spec), "re-indexed bone 1 names node 7");
        spec.pieces[0].lods[0].maxBone = 2;
        add("a palette past its re-indexed bones", written(spec),
            "its palette runs from bone 0 to 2, but it re-indexes only 2 bones");
        spec.pieces[0].lods[0].bonesPerVertex = 1;
        add("one bone a vertex", written(spec), "blends 1 bone per vertex, not 2 to 4");
    }
    {
        LtbModelSpec spec;
        spec.nodes = fourNodes();
        LtbLod lod = rigidLod(boxAt(0));
        lod.kind = LtbLodKind::VertexAnimated;
        lod.animationNode = 4;
        spec.pieces.push_back({"flag", {lod}});
        add("an animation node past the nodes", written(spec), "its animation node names node 4");
        spec.pieces[0].lods[0].animationNode = 0;
        spec.pieces[0].lods[0].duplicates = {{1, 24}};
        add("a duplicate past the vertices", written(spec),
            "duplicated vertex 0 copies vertex 1 to vertex 24, not both below its 24 vertices");
    }
    {
        LtbModelSpec spec = oneRigidPiece();
        LtbLod nothing;
        nothing.kind = LtbLodKind::Null;
        // The writer's size field says 4 bytes more than the null object holds. Four zero bytes
        // are inserted right after that field, so the file stays walkable and only the size check
        // can refuse it.
        nothing.sizeError = 4;
        spec.pieces[0].lods[0] = nothing;
        LtbLayout placed;
        std::string bytes = written(spec, &placed);
        const std::size_t data = placed.pieces[0].lods[0].objectSizeAt + 4;
        bytes.insert(bytes.begin() + std::ptrdiff_t(data), 4, '\0');
        add("a null object with data", bytes,
            "its render object's size field gives 4 bytes, but its contents take 0");
    }
    {
        LtbModelSpec spec = oneRigidPiece();
        spec.pieces[0].lods.push_back(rigidLod(boxAt(1)));
        // LOD 1 is never read, yet its size field must still fit in the file before the reader can
        // step over it.
        spec.pieces[0].lods[1].sizeError = 100000;
        add("a LOD 1 larger than the file", written(spec),
            "piece 0 (\"gun\"), LOD 1: its render object's size field gives");
    }
    {
        LtbModelSpec spec = oneRigidPiece();
        // nodeChain(kMaxLtbNodeDepth + 1) nests 257 levels deep, and node 256 is the first node
        // past the limit. A chain of exactly 256 must still load.
        spec.nodes = nodeChain(kMaxLtbNodeDepth + 1);
        add("nodes nested 257 deep", written(spec),
            "node 256: the node tree nests deeper than 256 levels");
        spec.nodes = nodeChain(kMaxLtbNodeDepth);
        cases.push_back({"nodes nested 256 deep", written(spec), ""});
        spec.nodes = nodeChain(100000);
        add("nodes nested 100000 deep", written(spec), "nests deeper than 256 levels");
    }
    {
        LtbLayout nodes;
        std::string bytes = written(oneRigidPiece(), &nodes);
        // The default model's node tree is a single root with no children. Its child count is the
        // tree's last four bytes.
        patch32(bytes, nodes.nodeTreeEnd - 4, 0x40000000);
        // 1073741824 children × 73 bytes = 78383153152 bytes, so one child node takes at least 73
        // bytes.
        add("a huge child count", bytes,
            "node 0 (\"root\"): 1073741824 child nodes would take 78383153152 bytes, more than");
        patch32(bytes, nodes.nodeTreeEnd - 4, 1);
        // With a count of 1 and the file cut where the tree ends, no bytes are left for the child.
        add("a child that is not there", bytes.substr(0, nodes.nodeTreeEnd),
            "node 0 (\"root\"): 1 child node would take 73 bytes, more than the 0 left in the "
            "file");
    }
    {
        std::string bomb = sample::packLzmaAlone(good);
        // In an LZMA-alone header, bytes 5 to 12 hold the unpacked size as a little-endian 64-bit
        // number. 1 << 40 is over the 268435456-byte default limit.
        for (int i = 0; i < 8; ++i)
            bomb[5 + i] = char((std::uint64_t(1) << 40) >> (8 * i));
        add("an LZMA header that declares 1 TiB", bomb,
            "the model is LZMA-compressed and cannot be unpacked: the LZMA stream says it unpacks "
            "to 1099511627776 bytes, more than the 268435456 this tool reads");
        for (int i = 0; i < 8; ++i)
            bomb[5 + i] = char(std::uint64_t(300 << 20) >> (8 * i));
        // 300 << 20 = 314572800, which is also over the default limit, so this header is refused
        // before anything is unpacked.
        add("an LZMA header that declares 300 MiB", bomb, "unpacks to 314572800 bytes");
        for (int i = 0; i < 8; ++i)
            bomb[5 + i] = char(~std::uint64_t(0) >> (8 * i));
        // In an LZMA-alone header, a size of all ones bytes means the size is unknown, and the
        // reader refuses that.
        add("an LZMA header without a size", bomb, "does not say how large it unpacks");
        const std::string packed = sample::packLzmaAlone(good);
        add("a packed model cut short", packed.substr(0, packed.size() - 10), "truncated");
        add("a packed file that is no model", sample::packLzmaAlone("(Weapon\r\n"),
            "not an LTB model for the PC: its file type is 40");
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LtbReadResult result = readLtb(c.bytes);
        if (c.error.empty()) {
            EXPECT_TRUE(result.model) << result.error;
            continue;
        }
        EXPECT_FALSE(result.model);
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
        EXPECT_EQ(result.error.find('\n'), std::string::npos) << result.error;
    }
}

// The limit is passed to the reader, so the same packed model, accepted under the default, is
// refused once it unpacks to more than 100 bytes.
TEST(LtbReader, ALowerUnpackLimitRefusesALargerModel) {
    const std::string packed = sample::packLzmaAlone(sample::writeLtb(oneRigidPiece()));
    LtbLimits limits;
    limits.unpackedBytes = 100;
    const LtbReadResult result = readLtb(packed, limits);
    EXPECT_FALSE(result.model);
    EXPECT_NE(result.error.find("more than the 100 this tool reads"), std::string::npos)
        << result.error;
}

// The file on disk is packed, so loading from a path must also unpack it. pieces.at(0) throws
// rather than reading past an empty vector.
TEST(LtbReader, FilesOnDiskAreReadAndThoseThatCannotBeSaySo) {
    test_support::TempDir dir;
    const LtbModelSpec spec = oneRigidPiece();
    const auto file = dir.write("PV-M4A1.LTB", sample::packLzmaAlone(sample::writeLtb(spec)));
    const LtbReadResult result = loadLtbFile(file);
    ASSERT_TRUE(result.model) << result.error;
    EXPECT_TRUE(result.model->compressed);
    expectPieceIs(result.model->pieces.at(0), spec.pieces[0].lods[0].mesh);

    // A missing path and a directory each produce their own message instead of a model.
    EXPECT_EQ(loadLtbFile(dir.path() / "missing.ltb").error, "no such file");
    EXPECT_EQ(loadLtbFile(dir.path()).error, "not a regular file");
}

}  // namespace
}  // namespace qm318
