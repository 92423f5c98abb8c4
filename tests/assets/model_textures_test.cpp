// The default mapping of a weapon's texture columns to a model's texture slots.

#include <gtest/gtest.h>

#include "assets/model_textures.h"
#include "model/weapon_columns.h"

namespace qm318 {
namespace {

TEST(ModelTextures, EachModelKindTakesItsOwnTextureColumns) {
    struct Case {
        std::size_t modelColumn;
        std::uint32_t slot;
        std::optional<std::size_t> column;
    };
    const Case cases[] = {
        // The PV model: slots 0 and 1 are the hand and arm, the gun starts at slot 2.
        {kColumnPvModel, 0, std::nullopt},
        {kColumnPvModel, 1, std::nullopt},
        {kColumnPvModel, 2, 13},
        {kColumnPvModel, 4, 15},
        {kColumnPvModel, 5, std::nullopt},
        // The single, left-hand and change models: slot k is "单-贴图路径" k + 1.
        {17, 0, 27},
        {17, 3, 30},
        {17, 4, std::nullopt},
        {25, 1, 28},
        {17, 31, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "model column " << c.modelColumn << ", slot " << c.slot);
        EXPECT_EQ(defaultTextureColumn(c.modelColumn, c.slot), c.column);
    }
    EXPECT_EQ(kWeaponColumns[13].titleUtf8, "PV-模型贴图1");
    EXPECT_EQ(kWeaponColumns[27].titleUtf8, "单-贴图路径1");
}

TEST(ModelTextures, OnlyAPvModelsPiecesOnSlotsZeroAndOneAreHandsAndArms) {
    LtbPiece hand;
    hand.textureSlots = {0};
    LtbPiece arm;
    arm.textureSlots = {1, 0};
    LtbPiece gun;
    gun.textureSlots = {2};
    LtbPiece mixed;
    mixed.textureSlots = {1, 2};
    LtbPiece untextured;
    EXPECT_TRUE(isHandOrArmPiece(hand, kColumnPvModel));
    EXPECT_TRUE(isHandOrArmPiece(arm, kColumnPvModel));
    EXPECT_FALSE(isHandOrArmPiece(gun, kColumnPvModel));
    EXPECT_FALSE(isHandOrArmPiece(mixed, kColumnPvModel));
    EXPECT_FALSE(isHandOrArmPiece(untextured, kColumnPvModel));
    EXPECT_FALSE(isHandOrArmPiece(hand, 17));
    EXPECT_TRUE(isModelPath("MODEL\\PV\\AK.LTB"));
    EXPECT_TRUE(isModelPath("a.ltb"));
    EXPECT_FALSE(isModelPath("a.dtx"));
    EXPECT_FALSE(isModelPath("ltb"));
}

}  // namespace
}  // namespace qm318
