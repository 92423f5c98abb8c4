// Pictures of whole models: which pieces are framed and drawn, and how.

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "render/model_picture.h"
#include "render_scene.h"

namespace qm318 {
namespace {

// A square piece facing the eye, from x0 to x1 and y -0.5 to 0.5.
LtbPiece squarePiece(float x0, float x1, float z = 0) {
    // The square is built as a test mesh and its arrays copied into a piece, with one zero normal
    // per vertex.
    TestMesh mesh;
    mesh.addQuad({x0, 0.5f, z}, {x1, 0.5f, z}, {x1, -0.5f, z}, {x0, -0.5f, z});
    LtbPiece piece;
    piece.positions = mesh.positions;
    piece.normals.assign(mesh.positions.size(), Vec3{});  // the file had none
    piece.uvs = mesh.uvs;
    piece.indices = mesh.indices;
    return piece;
}

void expectBounds(const Bounds& bounds, Vec3 min, Vec3 max) {
    EXPECT_FALSE(bounds.empty);
    EXPECT_EQ(bounds.min, min);
    EXPECT_EQ(bounds.max, max);
}

// The frame covers the shown pieces only. Piece 1 also has a NaN vertex that must not widen it,
// and piece 2 has no vertices at all.
TEST(ModelPicture, FramesTheShownPiecesOrAllWhenNoneIs) {
    LtbModel model;
    model.pieces = {squarePiece(-3, -1, 2), squarePiece(1, 2)};
    model.pieces[1].positions.push_back({std::numeric_limits<float>::quiet_NaN(), 100, 100});
    model.pieces.push_back(LtbPiece{});  // no vertices

    const PieceLook hidden{false};
    // With piece 0 hidden, only piece 1's square remains: x 1 to 2, z 0; the NaN vertex is
    // ignored.
    expectBounds(frameOf(model, std::vector<PieceLook>{hidden, {}, {}}), {1, -0.5f, 0},
                 {2, 0.5f, 0});
    expectBounds(frameOf(model, std::vector<PieceLook>{{}, hidden, hidden}), {-3, -0.5f, 2},
                 {-1, 0.5f, 2});
    // Pieces beyond the looks are shown.
    expectBounds(frameOf(model, std::vector<PieceLook>{hidden}), {1, -0.5f, 0}, {2, 0.5f, 0});
    // With no looks, every piece is shown: x -3 to 2 and z 0 to 2 across both squares.
    expectBounds(frameOf(model, {}), {-3, -0.5f, 0}, {2, 0.5f, 2});
    // When every piece is hidden, the frame falls back to all pieces, as with no looks.
    expectBounds(frameOf(model, std::vector<PieceLook>(3, hidden)), {-3, -0.5f, 0}, {2, 0.5f, 2});
    EXPECT_TRUE(frameOf(LtbModel{}, {}).empty);
}

// Two squares lie on either side of x = 0. The pixels where x = -0.5 and x = 0.5 project show each
// piece's colour, or its texture, or nothing when it is hidden.
TEST(ModelPicture, DrawsTheShownPiecesEachWithItsTextureOrColour) {
    LtbModel model;
    model.pieces = {squarePiece(-1, -0.1f), squarePiece(0.1f, 1)};
    const RgbaImage green{1, 1, {0, 255, 0, 255}};
    const Rgba8 red{255, 0, 0, 255};
    const Bounds frame{{-1, -1, -1}, {1, 1, 1}, false};
    RenderSettings settings = settingsOf(40, 30);
    const ExpectedCamera camera(frame, settings);
    const auto [leftX, y] = camera.project({-0.5f, 0, 0});
    const auto rightX = camera.project({0.5f, 0, 0}).first;
    // y is captured by init-capture because C++17 lambdas cannot capture a structured binding
    // directly.
    const auto at = [&, y = y](const RgbaImage& image, double x) {
        return pixelAt(image, std::uint32_t(x), std::uint32_t(y));
    };
    const struct {
        const char* what;
        std::vector<PieceLook> looks;
        Rgba8 left, right;
    } cases[] = {
        {"both", {{true, nullptr, red}, {true, &green}}, red, {0, 255, 0, 255}},
        {"left hidden", {{false, nullptr, red}, {true, &green}}, {0, 0, 0, 0}, {0, 255, 0, 255}},
        {"right hidden", {{true, nullptr, red}, {false, &green}}, red, {0, 0, 0, 0}},
        {"none shown", {{false}, {false}}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RgbaImage image = renderModel(model, c.looks, frame, settings);
        EXPECT_EQ(at(image, leftX), c.left);
        EXPECT_EQ(at(image, rightX), c.right);
    }
    // Framed by the shown piece alone, the left square fills the middle of the picture.
    const RgbaImage alone =
        renderModel(model, std::vector<PieceLook>{{true, nullptr, red}, {false}}, settings);
    EXPECT_EQ(pixelAt(alone, 20, 15), red);
}

}  // namespace
}  // namespace qm318
