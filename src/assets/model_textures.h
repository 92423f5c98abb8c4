#pragma once
// Which of a weapon's textures a model of the weapon draws in each texture slot.
//
// A model's pieces name slots, never files; the game fills the slots from its weapon data. In the
// game's own first-person (PV) models, slots 0 and 1 are the hand and the arm, whose textures
// belong to the character, and the gun's pieces use slot 2. So by default, for the PV model, slot
// 2 + k takes "PV-模型贴图" k + 1 (k = 0, 1, 2), and its hand and arm pieces are drawn in a skin
// tone and hidden; for every other model, slot k takes "单-贴图路径" k + 1 (k = 0 to 3). It is a
// default the user can change: nothing in the files says it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "ltb/ltb_model.h"

namespace qm318 {

// Whether a path names a model: it ends in ".ltb", in any letter case.
bool isModelPath(std::string_view path);

// The table column whose texture a model from `modelColumn` draws in `slot` by default; none when
// no column fills that slot.
std::optional<std::size_t> defaultTextureColumn(std::size_t modelColumn, std::uint32_t slot);

// Whether a piece of a model from `modelColumn` is the first-person hand or arm: a PV model's
// piece that draws only with slots 0 and 1.
bool isHandOrArmPiece(const LtbPiece& piece, std::size_t modelColumn);

}  // namespace qm318
