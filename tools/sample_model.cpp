/*
 * Builds the sample tree's model files and the fuzz seeds as LtbModelSpec descriptions, which
 * writeLtb turns into bytes. gunParts makes a gun's meshes with the shape shapeOf derives from a
 * look number. addGunPieces binds those meshes to node numbers that must match the node lists
 * worldGun and firstPersonGun lay out. sampleModelBytes picks a model's variant, packing and
 * deliberate damage from a path hash. sampleSeedModels writes fixed files covering each LOD kind,
 * model version and packing.
 */
#include "sample_model.h"

#include <algorithm>
#include <array>

#include "sample_lzma.h"

namespace qm318 {
namespace {

using sample::LtbLod;
using sample::LtbLodKind;
using sample::LtbMesh;
using sample::LtbModelSpec;
using sample::LtbNode;
using sample::UvRect;

constexpr std::uint8_t kNoBone = sample::kNoBone;

constexpr Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
constexpr Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// A quarter of the texture: 0 top left, 1 top right, 2 bottom left, 3 bottom right.
UvRect quarter(int i) {
    // i % 2 picks the column and i / 2 the row, so quarter(3) is {0.5, 0.5, 1, 1}.
    const float u = 0.5f * float(i % 2);
    const float v = 0.5f * float(i / 2);
    return {u, v, u + 0.5f, v + 0.5f};
}

// The gun's proportions, in the game's units.
struct Shape {
    float barrel;    // length in front of the receiver
    float magazine;  // height below it
    float stock;     // length behind it
    bool scope;      // a scope instead of iron sights
};

// Each field reads its own digit of look in the mixed bases 11, 5, 7 and 3. Look 318, for example,
// gives a barrel of 22, a magazine of 8 and a stock of 13, and a scope because 318 / 385 is 0.
Shape shapeOf(std::uint64_t look) {
    return {12.0f + float(look % 11), 5.0f + float(look / 11 % 5), 8.0f + float(look / 55 % 7),
            look / 385 % 3 == 0};
}

// The gun's parts around its receiver's centre, the barrel along +Z.
struct GunParts {
    LtbMesh body;  // receiver, handguard, stock
    LtbMesh grip;
    LtbMesh barrel;  // barrel and muzzle
    LtbMesh magazine;
    LtbMesh sight;
    Vec3 muzzle;  // where the shots leave it
    Vec3 magazineAt;
};

// The parts meet end to end around at: the receiver spans z from -9 to 9, and the stock is centred
// so it ends at -9. The barrel starts at 9, and the six-sided muzzle cylinder covers 9 + barrel to
// 11 + barrel; muzzle lies on its front face.
GunParts gunParts(const Shape& s, Vec3 at) {
    GunParts parts;
    sample::appendMesh(parts.body, sample::boxMesh(at + Vec3{0, 0, 0}, {3, 5, 18}, quarter(0)));
    sample::appendMesh(parts.body,
                       sample::boxMesh(at + Vec3{0, 0.2f, 13}, {3.4f, 3.6f, 8}, quarter(0)));
    sample::appendMesh(parts.body, sample::boxMesh(at + Vec3{0, -0.5f, -9 - s.stock / 2},
                                                   {2.6f, 4.5f, s.stock}, quarter(0)));
    parts.grip = sample::boxMesh(at + Vec3{0, -4.5f, -5}, {2.4f, 5, 2.8f}, quarter(2));
    parts.barrel = sample::cylinderMesh(at + Vec3{0, 1, 9 + s.barrel / 2}, 0.7f, s.barrel,
                                        sample::Axis::Z, 8, quarter(1));
    sample::appendMesh(parts.barrel, sample::cylinderMesh(at + Vec3{0, 1, 10 + s.barrel}, 1.1f, 2,
                                                          sample::Axis::Z, 6, quarter(1)));
    parts.muzzle = at + Vec3{0, 1, 11 + s.barrel};
    parts.magazineAt = at + Vec3{0, -2.5f, 4};
    // Centred half its height below magazineAt, so its top sits where the Magazine node is placed.
    parts.magazine = sample::boxMesh(parts.magazineAt + Vec3{0, -s.magazine / 2, 0},
                                     {2, s.magazine, 4}, quarter(2));
    if (s.scope) {
        parts.sight =
            sample::cylinderMesh(at + Vec3{0, 4.6f, 1}, 1.2f, 8, sample::Axis::Z, 10, quarter(3));
        sample::appendMesh(parts.sight,
                           sample::boxMesh(at + Vec3{0, 3, 1}, {1, 1.2f, 2}, quarter(3)));
    } else {
        parts.sight = sample::boxMesh(at + Vec3{0, 3.2f, 2}, {1.2f, 1.4f, 3}, quarter(3));
        sample::appendMesh(parts.sight,
                           sample::boxMesh(at + Vec3{0, 2.4f, 16}, {0.5f, 1.6f, 0.6f}, quarter(3)));
    }
    return parts;
}

LtbNode node(std::string name, int parent, Vec3 translation) {
    LtbNode n;
    n.name = std::move(name);
    n.parent = parent;
    n.translation = translation;
    return n;
}

LtbLod rigid(const LtbMesh& mesh, std::int32_t texture, std::uint32_t bone) {
    LtbLod lod;
    lod.mesh = mesh;
    lod.textures = {texture};
    lod.bone = bone;
    return lod;
}

// Starts with an empty mesh, which addBoneSet fills together with the bone sets.
LtbLod skeletal(std::int32_t texture) {
    LtbLod lod;
    lod.kind = LtbLodKind::Skeletal;
    lod.textures = {texture};
    return lod;
}

std::array<std::uint8_t, 4> bones(std::uint8_t a, std::uint8_t b = kNoBone) {
    return {a, b, kNoBone, kNoBone};
}

// The gun's pieces on the nodes gun, magazine and bolt, with their texture slots.
void addGunPieces(LtbModelSpec& model, const GunParts& parts, bool skeletalPieces,
                  std::array<std::int32_t, 4> slots, std::uint8_t gun, std::uint8_t magazine,
                  std::uint8_t bolt, bool barrelWithBody) {
    LtbMesh body = parts.body;
    if (barrelWithBody) sample::appendMesh(body, parts.barrel);
    // Rigid path: the grip joins the body, and every piece except the magazine moves with the gun
    // node. This gives three or four pieces, depending on barrelWithBody.
    if (!skeletalPieces) {
        sample::appendMesh(body, parts.grip);
        model.pieces.push_back({barrelWithBody ? "gun" : "body", {rigid(body, slots[0], gun)}});
        if (!barrelWithBody) {
            model.pieces.push_back({"barrel", {rigid(parts.barrel, slots[1], gun)}});
        }
        model.pieces.push_back({"magazine", {rigid(parts.magazine, slots[2], magazine)}});
        model.pieces.push_back({"sight", {rigid(parts.sight, slots[3], gun)}});
        return;
    }
    // Skeletal path: each mesh becomes a bone set. The grip gets its own set after the body so its
    // vertices alone carry the first blend weight of 0.75; the rest are zero.
    LtbLod bodyLod = skeletal(slots[0]);
    sample::addBoneSet(bodyLod, body, bones(gun));
    // The grip bends a little with the bolt, as a skinned part would.
    sample::addBoneSet(bodyLod, parts.grip, bones(gun, bolt), {0.75f});
    model.pieces.push_back({barrelWithBody ? "gun" : "body", {bodyLod}});
    if (!barrelWithBody) {
        LtbLod barrelLod = skeletal(slots[1]);
        sample::addBoneSet(barrelLod, parts.barrel, bones(gun));
        model.pieces.push_back({"barrel", {barrelLod}});
    }
    LtbLod magazineLod = skeletal(slots[2]);
    sample::addBoneSet(magazineLod, parts.magazine, bones(magazine));
    model.pieces.push_back({"magazine", {magazineLod}});
    LtbLod sightLod = skeletal(slots[3]);
    sample::addBoneSet(sightLod, parts.sight, bones(gun));
    model.pieces.push_back({"sight", {sightLod}});
}

LtbModelSpec worldGun(const SampleGunOptions& options) {
    const GunParts parts = gunParts(shapeOf(options.look), {0, 0, 0});
    LtbModelSpec model;
    // Gun, Magazine and Bolt are nodes 1, 2 and 3, the numbers passed below and used by the
    // socket. Gun sits at the origin, so the meshes and the muzzle are already relative to it.
    model.nodes = {node("Scene Root", -1, {}), node("Gun", 0, {}),
                   node("Magazine", 1, parts.magazineAt), node("Bolt", 1, {0, 1, -2})};
    addGunPieces(model, parts, options.skeletal, {0, 1, 2, 3}, 1, 2, 3, false);
    model.sockets.push_back({1, "gunfire", {0, 0, 0, 1}, parts.muzzle, {1, 1, 1}});
    return model;
}

// Where the first-person gun sits before the camera, and its hands and arms.
constexpr Vec3 kPvGun = {6, -8, 20};
// Absolute positions in model space. The skeleton stores each as the difference from its parent,
// so the sums down the tree give them back. For example, the right hand is kBip + (kRightForearm -
// kBip) + (kRightHand - kRightForearm) = {6.3, -12, 15}.
constexpr Vec3 kRightHand = kPvGun + Vec3{0.3f, -4, -5};
constexpr Vec3 kRightForearm = kPvGun + Vec3{1.5f, -6, -14};
constexpr Vec3 kLeftHand = kPvGun + Vec3{-0.5f, -2.4f, 12};
constexpr Vec3 kLeftForearm = kPvGun + Vec3{-4.5f, -5, 3};
constexpr Vec3 kBip = {0, -10, 0};

std::vector<LtbNode> pvSkeleton(Vec3 magazineAt) {
    // In pre-order: 0 root, 1 Bip01, 2 and 3 the right forearm and hand, 4 and 5 the left ones, 6
    // Gun, 7 Magazine, 8 Bolt. firstPersonGun's bone numbers depend on this order.
    return {node("Scene Root", -1, {}),
            node("Bip01", 0, kBip),
            node("Bip01 R Forearm", 1, kRightForearm - kBip),
            node("Bip01 R Hand", 2, kRightHand - kRightForearm),
            node("Bip01 L Forearm", 1, kLeftForearm - kBip),
            node("Bip01 L Hand", 4, kLeftHand - kLeftForearm),
            node("Gun", 0, kPvGun),
            node("Magazine", 6, magazineAt - kPvGun),
            node("Bolt", 6, {0, 1, -2})};
}

LtbModelSpec firstPersonGun(const SampleGunOptions& options) {
    const GunParts parts = gunParts(shapeOf(options.look), kPvGun);
    LtbModelSpec model;
    model.nodes = pvSkeleton(parts.magazineAt);
    // The hands on slot 0 (the fingers blend the hand and the forearm), the arms with their cuffs
    // on slot 1.
    LtbLod hands = skeletal(0);
    // Node 3 is the right hand and node 5 the left. The smaller boxes add the forearm node, 2 or
    // 4, with a first blend weight of 0.8.
    sample::addBoneSet(hands, sample::boxMesh(kRightHand, {3.6f, 3.5f, 4}, quarter(0)), bones(3));
    sample::addBoneSet(hands,
                       sample::boxMesh(kRightHand + Vec3{-1.6f, 0, 1.2f}, {1, 3, 3}, quarter(1)),
                       bones(3, 2), {0.8f});
    sample::addBoneSet(hands, sample::boxMesh(kLeftHand, {3.6f, 2.5f, 4.5f}, quarter(0)), bones(5));
    sample::addBoneSet(hands,
                       sample::boxMesh(kLeftHand + Vec3{1.8f, 1, 0}, {1, 1, 2.5f}, quarter(1)),
                       bones(5, 4), {0.8f});
    model.pieces.push_back({"Fview-hand", {hands}});
    LtbLod arms = skeletal(1);
    // Each forearm box, and its cuff cylinder 8 units behind the box's centre, use only that
    // forearm's node.
    sample::addBoneSet(arms, sample::boxMesh(kRightForearm, {3.2f, 3.2f, 16}, quarter(0)),
                       bones(2));
    sample::addBoneSet(arms,
                       sample::cylinderMesh(kRightForearm + Vec3{0, 0, -8}, 2.4f, 3,
                                            sample::Axis::Z, 10, quarter(3)),
                       bones(2));
    sample::addBoneSet(arms, sample::boxMesh(kLeftForearm, {3, 3, 16}, quarter(0)), bones(4));
    sample::addBoneSet(arms,
                       sample::cylinderMesh(kLeftForearm + Vec3{0, 0, -8}, 2.3f, 3, sample::Axis::Z,
                                            10, quarter(3)),
                       bones(4));
    model.pieces.push_back({"Fview-arm", {arms}});
    // The barrel joins the body in one "gun" piece, so slots[1] goes unused. Gun, Magazine and
    // Bolt are nodes 6, 7 and 8 here.
    addGunPieces(model, parts, options.skeletal, {2, 2, 3, 3}, 6, 7, 8, true);
    // Socket positions are relative to their node, hence the muzzle minus the Gun node's kPvGun.
    model.sockets.push_back({6, "gunfire", {0, 0, 0, 1}, parts.muzzle - kPvGun, {1, 1, 1}});
    // Sets 1 for nodes 1 to 5 (Bip01 and the arm nodes) and 0 for the root and the gun's nodes 6
    // to 8.
    std::vector<float> upper(model.nodes.size(), 0.0f);
    std::fill(upper.begin() + 1, upper.begin() + 6, 1.0f);
    model.weightSets.push_back({"Upper", upper});
    return model;
}

// A motion file: the first-person skeleton, no pieces.
LtbModelSpec motion() {
    LtbModelSpec model;
    // The same magazine point gunParts gives for a gun at kPvGun, so this skeleton matches
    // firstPersonGun's.
    model.nodes = pvSkeleton(kPvGun + Vec3{0, -2.5f, 4});
    model.animation = "Idle";
    return model;
}

std::string_view fileNameOf(std::string_view key) {
    const std::size_t slash = key.rfind('/');
    return slash == std::string_view::npos ? key : key.substr(slash + 1);
}

LtbMesh smallBox() {
    return sample::boxMesh({1, 2, 3}, {2, 1, 4}, {0, 0, 0.5f, 0.5f});
}

}  // namespace

sample::LtbModelSpec sampleGun(const SampleGunOptions& options) {
    return options.firstPerson ? firstPersonGun(options) : worldGun(options);
}

// Each choice reads its own part of the hash: bits 16 and up the look, bit 8 the skeletal pieces,
// hash % 50 the damage and hash / 50 % 3 the packing. Hash 150 is packed (3 % 3 is 0) and then cut
// to two thirds (150 % 50 is 0), so the packed stream loses its tail. Hash 100 is cut while still
// unpacked.
std::string sampleModelBytes(std::uint64_t pathHash, std::string_view key) {
    const std::string_view name = fileNameOf(key);
    LtbModelSpec model;
    if (name == "m-motion.ltb") {
        model = motion();
    } else {
        SampleGunOptions options;
        options.look = pathHash >> 16;
        options.firstPerson = name.starts_with("pv-");
        options.skeletal = (pathHash >> 8) % 2 == 1;
        model = sampleGun(options);
    }
    model.command = std::string(key.substr(0, 0xFFFF));
    const std::uint64_t hostile = pathHash % 50;
    // Points the second triangle's first index one past the last vertex of the last piece's LOD 0.
    // A motion file has no pieces, so it stays intact.
    if (hostile == 1 && !model.pieces.empty()) {
        LtbMesh& mesh = model.pieces.back().lods[0].mesh;
        mesh.indices[3] = std::uint16_t(mesh.positions.size());
    }
    std::string bytes = sample::writeLtb(model);
    if (pathHash / 50 % 3 == 0) bytes = sample::packLzmaAlone(bytes);
    if (hostile == 0) bytes.resize(bytes.size() * 2 / 3);
    return bytes;
}

std::vector<std::pair<std::string, std::string>> sampleSeedModels() {
    std::vector<std::pair<std::string, std::string>> seeds;
    const auto add = [&seeds](std::string name, const LtbModelSpec& model) {
        seeds.emplace_back(std::move(name), sample::writeLtb(model));
    };
    // A pre-order tree: a and c are children of root, and b is a child of a. The LODs below bind
    // to its nodes 1 to 3.
    const std::vector<LtbNode> nodes = {node("root", -1, {}), node("a", 0, {0, 1, 0}),
                                        node("b", 1, {0, 1, 0}), node("c", 0, {1, 0, 0})};

    // Gives no nodes, so the writer adds its single root, and the box moves with node 0.
    LtbModelSpec model;
    model.pieces.push_back({"box", {rigid(smallBox(), 0, 0)}});
    add("rigid.ltb", model);
    // Both seeds.back() and seeds[0] are rigid.ltb at this point; they are packed without and with
    // an end marker.
    seeds.emplace_back("packed.ltb", sample::packLzmaAlone(seeds.back().second));
    seeds.emplace_back("packed-end-marker.ltb", sample::packLzmaAlone(seeds[0].second, true));

    // The same piece again. Version 23 writes its two OBB records as 64-byte ones, and version 24
    // its one record as a 68-byte one.
    model.modelVersion = 23;
    model.obbCount = 2;
    add("version-23-obbs.ltb", model);
    model.modelVersion = 24;
    model.obbCount = 1;
    add("version-24-obbs.ltb", model);

    model = {};
    model.nodes = nodes;
    LtbLod nothing;
    nothing.kind = LtbLodKind::Null;
    // A rigid LOD 0 on node 1 followed by a Null LOD, then a piece whose only LOD is Null.
    model.pieces.push_back({"lods", {rigid(smallBox(), 1, 1), nothing}});
    model.pieces.push_back({"empty", {nothing}});
    LtbLod streams = rigid(sample::cylinderMesh({0, 0, 0}, 1, 2, sample::Axis::Y, 3), 2, 3);
    // Spreads the vertex data over three streams: position and colour, then the normal and all
    // four UV sets (0x0F2), then the basis.
    streams.streams = {0x005, 0x0F2, 0x100, 0};
    model.pieces.push_back({"streams", {streams}});
    add("lods-null-streams.ltb", model);

    model.pieces.clear();
    LtbLod direct;
    direct.kind = LtbLodKind::Skeletal;
    direct.textures = {0, 1};
    sample::addBoneSet(direct, smallBox(), bones(1));
    // The LOD names two texture slots, and its second bone set blends nodes 1, 2 and 3 with
    // weights 0.25 and 0.5.
    sample::addBoneSet(direct, smallBox(), {1, 2, 3, kNoBone}, {0.25f, 0.5f});
    model.pieces.push_back({"direct", {direct}});
    add("skeletal-render-direct.ltb", model);

    model.pieces.clear();
    LtbLod palette;
    palette.kind = LtbLodKind::MatrixPalette;
    palette.mesh = smallBox();
    // Each position carries one blend weight, zero because weights is empty. Every vertex also
    // takes palette indices 0 and 1, within bones 0 to maxBone 3.
    palette.bonesPerTriangle = 2;
    palette.bonesPerVertex = 2;
    palette.maxBone = 3;
    palette.paletteIndices.assign(palette.mesh.positions.size(), {0, 1, 0, 0});
    model.pieces.push_back({"palette", {palette}});
    // The copy maps palette entries 0 and 1 to nodes 3 and 2, so maxBone drops to 1.
    palette.reindexed = true;
    palette.maxBone = 1;
    palette.reindexedBones = {3, 2};
    model.pieces.push_back({"reindexed", {palette}});
    add("skeletal-matrix-palette.ltb", model);

    model.pieces.clear();
    LtbLod animated = rigid(smallBox(), 0, 1);
    animated.kind = LtbLodKind::VertexAnimated;
    // Moves with node 1 and takes its vertex animation from node 2; vertex 4 copies vertex 0.
    animated.animationNode = 2;
    animated.duplicates = {{0, 4}};
    model.pieces.push_back({"animated", {animated}});
    add("vertex-animated.ltb", model);

    add("gun.ltb", sampleGun({318, false, false}));
    add("gun-skeletal.ltb", sampleGun({97, false, true}));
    add("pv-gun.ltb", sampleGun({5, true, false}));
    // Written and packed here directly, because add stores only unpacked bytes.
    seeds.emplace_back("pv-gun-skeletal-packed.ltb",
                       sample::packLzmaAlone(sample::writeLtb(sampleGun({1000, true, true}))));
    return seeds;
}

std::string largeSampleModel() {
    sample::LtbModelSpec spec;
    for (int part = 0; part < 8; ++part) {
        sample::LtbPieceSpec piece;
        piece.name = "part" + std::to_string(part);
        sample::LtbLod lod;
        lod.textures = {part % 4};
        // 15000 sides give 2 × 15001 side and 2 × 15001 cap vertices, 60004 per piece, under the
        // 65535 limit. Each piece sits 3 units higher along Y, with a radius 0.1 larger.
        lod.mesh = sample::cylinderMesh({0, float(part) * 3, 0}, 1 + float(part) * 0.1f, 30,
                                        sample::Axis::Z, 15000);
        piece.lods.push_back(std::move(lod));
        spec.pieces.push_back(std::move(piece));
    }
    return sample::packLzmaAlone(sample::writeLtb(spec));
}

}  // namespace qm318
