#pragma once
// The models of the sample REZ tree: LTB files a person recognises as guns (receiver, barrel,
// muzzle, handguard, magazine, grip, stock and a sight or scope, built from boxes and cylinders),
// with hands and arms in the first-person ("PV-") models, as the game's files are made.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sample_ltb.h"

namespace qm318 {

struct SampleGunOptions {
    std::uint64_t look = 0;    // the proportions: barrel, magazine and stock lengths, the sight
    bool firstPerson = false;  // a PV model: hands and arms, the gun before the camera
    bool skeletal = false;     // the gun's pieces skeletal (render direct) instead of rigid
};

// A gun. A first-person model has the hand (texture slot 0) and the arm (slot 1), skeletal, on a
// skeleton of forearms and hands, and the gun's pieces on slots 2 (body and barrel) and 3
// (magazine and sight); any other model has the body, barrel, magazine and sight on slots 0 to 3.
// The muzzle holds the "gunfire" socket.
sample::LtbModelSpec sampleGun(const SampleGunOptions& options);

// What the sample tree holds for a model path (its key: lower case, "/" between names) of the
// given hash. The choices follow from the hash: a first-person model when the file name begins
// with "pv-", a skeleton without pieces for "m-motion.ltb"; skeletal or rigid, the proportions, one
// in three packed as the game packs models (LZMA, no end marker); and about one in fifty of each
// of two hostile kinds, so that the tool's error paths show: a file cut short, and one whose
// triangle names a vertex it does not have. The command string holds the key, so that every file
// differs from the others.
std::string sampleModelBytes(std::uint64_t pathHash, std::string_view key);

// Small models of every kind the reader knows, by a file name, for fuzz seeds and tests: rigid,
// skeletal render-direct and matrix-palette, vertex-animated, null, several LODs, other vertex
// streams, model version 23 with OBBs, packed with and without an end marker, and a gun of each
// kind.
std::vector<std::pair<std::string, std::string>> sampleSeedModels();

// A model as large as the game's largest (about 16 MiB unpacked: eight pieces near the vertex limit,
// each a finely divided cylinder), packed as the game packs models, for benchmarks.
std::string largeSampleModel();

}  // namespace qm318
