// The renderer's pictures against pixels worked out without it: coverage from a point-in-triangle
// test at pixel centres, texels at the places their UVs give, perspective, depth, culling, light,
// the camera's framing and orientation, and edges.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "render/software_renderer.h"
#include "render_scene.h"

namespace qm318 {
namespace {

struct PicturePoint {
    double x, y;
};

// Whether the centre of pixel (x, y) lies inside the triangle (either winding); nothing when it is
// within 1/1000 pixel of an edge, where a test cannot tell what the renderer rounded to.
std::optional<bool> centreInside(const std::array<PicturePoint, 3>& t, int x, int y) {
    const double px = x + 0.5, py = y + 0.5;
    const double area =
        (t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[1].y - t[0].y) * (t[2].x - t[0].x);
    bool inside = true;
    bool unclear = false;
    for (int i = 0; i < 3; ++i) {
        const PicturePoint& a = t[i];
        const PicturePoint& b = t[(i + 1) % 3];
        const double cross = (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
        const double distance = (area > 0 ? cross : -cross) / std::hypot(b.x - a.x, b.y - a.y);
        if (distance < -1e-3) return false;
        if (distance <= 1e-3) unclear = true;
        inside = inside && distance > 0;
    }
    if (unclear) return std::nullopt;
    return inside;
}

TEST(SoftwareRenderer, TriangleCoversThePixelsWhoseCentresItHolds) {
    struct Case {
        const char* what;
        std::uint32_t width, height;
        std::array<PicturePoint, 3> corners;
        double depth = 0;  // beyond the frame's centre
        Camera camera{};
    };
    const Case cases[] = {
        {"clockwise", 40, 30, {{{5.3, 4.2}, {30.7, 9.9}, {12.1, 25.6}}}},
        {"anticlockwise", 40, 30, {{{12.1, 25.6}, {30.7, 9.9}, {5.3, 4.2}}}},
        {"thin sliver", 40, 30, {{{2.2, 3.1}, {37.9, 5.3}, {2.4, 3.9}}}},
        {"partly outside the picture", 40, 30, {{{-10.3, -5.7}, {25.2, 12.4}, {8.8, 40.1}}}},
        {"behind the centre", 40, 30, {{{3.3, 2.7}, {36.2, 14.1}, {20.4, 27.2}}}, 0.7},
        {"before the centre", 40, 30, {{{3.3, 2.7}, {36.2, 14.1}, {20.4, 27.2}}}, -0.8},
        {"tall picture", 21, 50, {{{1.3, 40.2}, {19.6, 3.9}, {12.2, 47.7}}}},
        {"zoomed and panned",
         40,
         30,
         {{{9.1, 1.2}, {38.3, 28.4}, {2.6, 20.8}}},
         0,
         {0, 0, 2.5f, 0.2f, -0.15f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderSettings settings = settingsOf(c.width, c.height);
        settings.camera = c.camera;
        const ExpectedCamera camera(kUnitFrame, settings);
        TestMesh mesh;
        mesh.addTriangle(camera.pointAt(c.corners[0].x, c.corners[0].y, c.depth),
                         camera.pointAt(c.corners[1].x, c.corners[1].y, c.depth),
                         camera.pointAt(c.corners[2].x, c.corners[2].y, c.depth));
        const RgbaImage image = render({mesh}, kUnitFrame, settings);
        ASSERT_EQ(image.width, c.width);
        ASSERT_EQ(image.height, c.height);
        int drawn = 0;
        for (std::uint32_t y = 0; y < c.height; ++y) {
            for (std::uint32_t x = 0; x < c.width; ++x) {
                const std::optional<bool> inside = centreInside(c.corners, int(x), int(y));
                ASSERT_TRUE(inside.has_value())
                    << "a pixel centre on an edge at " << x << ", " << y;
                EXPECT_EQ(!(pixelAt(image, x, y) == kNothing), *inside)
                    << "pixel " << x << ", " << y;
                drawn += *inside;
            }
        }
        EXPECT_GT(drawn, 0);
    }
}

// Eight triangles round the centre of a 21 x 21 picture, their edges on rows, columns and
// diagonals of pixel centres: each pixel of the square they make is drawn by exactly one of them,
// the pixel at the shared corner included. Of the square's own edges the top and the left draw
// their pixels, the bottom and the right do not.
TEST(SoftwareRenderer, TrianglesSharingEdgesDrawEachPixelOnce) {
    const RenderSettings settings = settingsOf(21, 21);
    const ExpectedCamera camera(kUnitFrame, settings);
    const PicturePoint centre{10.5, 10.5};
    const PicturePoint ring[8] = {{2.5, 2.5},   {10.5, 2.5},  {18.5, 2.5}, {18.5, 10.5},
                                  {18.5, 18.5}, {10.5, 18.5}, {2.5, 18.5}, {2.5, 10.5}};
    std::vector<int> timesDrawn(21 * 21, 0);
    for (int i = 0; i < 8; ++i) {
        PicturePoint a = ring[i], b = ring[(i + 1) % 8];
        if (i % 2) std::swap(a, b);  // both windings
        TestMesh mesh;
        mesh.addTriangle(camera.pointAt(centre.x, centre.y), camera.pointAt(a.x, a.y),
                         camera.pointAt(b.x, b.y));
        const std::vector<bool> drawn = drawnPixels(render({mesh}, kUnitFrame, settings));
        for (std::size_t p = 0; p < drawn.size(); ++p)
            timesDrawn[p] += drawn[p];
    }
    for (int y = 0; y < 21; ++y) {
        for (int x = 0; x < 21; ++x) {
            const bool inSquare = x >= 2 && x <= 17 && y >= 2 && y <= 17;
            EXPECT_EQ(timesDrawn[std::size_t(y * 21 + x)], inSquare ? 1 : 0) << x << ", " << y;
        }
    }
}

// The square spans the UVs from uvOffset to uvOffset + uvScale; the test looks at the centres of
// the blocks it shows (2 x uvScale a side), each of which must show its block's colour alone.
TEST(SoftwareRenderer, TexturedSquareShowsEachTexelWhereItsUvsPutIt) {
    struct Case {
        const char* what;
        std::uint32_t blockSide;
        int uvScale;
        Vec2 uvOffset;
        std::uint8_t lastAlpha;  // of the bottom right block
    };
    const Case cases[] = {
        {"upright, not mirrored", 2, 1, {}, 255},
        {"UVs whole textures away", 2, 1, {1000, -37}, 255},
        {"repeated", 2, 2, {}, 255},
        {"6 x 6, repeated", 3, 2, {}, 255},
        {"6 x 6, UVs whole textures away", 3, 1, {-5, 12}, 255},
        {"alpha 0 cut out", 2, 1, {}, 0},
        {"alpha 127 cut out", 2, 1, {}, 127},
        {"alpha 128 kept", 2, 1, {}, 128},
    };
    const Rgba8 blockColours[2][2] = {{{255, 0, 0, 255}, {0, 255, 0, 255}},
                                      {{0, 0, 255, 255}, {255, 255, 0, 255}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RgbaImage texture = blockTexture(c.blockSide, c.lastAlpha);
        TestMesh square;
        square.addQuad({-1, 1, 0}, {1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, float(c.uvScale),
                       c.uvOffset);
        square.texture = &texture;
        const RenderSettings settings = settingsOf(96, 72);
        const RgbaImage image = render({square}, kUnitFrame, settings);
        const ExpectedCamera camera(kUnitFrame, settings);
        const int side = 2 * c.uvScale;
        for (int row = 0; row < side; ++row) {
            for (int column = 0; column < side; ++column) {
                const Vec3 centre{-1 + (column + 0.5f) * 2 / float(side),
                                  1 - (row + 0.5f) * 2 / float(side), 0};
                const auto [x, y] = camera.project(centre);
                const bool cutOut = row % 2 == 1 && column % 2 == 1 && c.lastAlpha < 128;
                EXPECT_EQ(pixelAt(image, std::uint32_t(x), std::uint32_t(y)),
                          cutOut ? kNothing : blockColours[row % 2][column % 2])
                    << "block " << column << ", " << row;
            }
        }
    }
}

// A square going away to the right: the border between its two halves' colours is where the
// middle of the square lands in perspective, well right of the middle of its picture (the nearer
// half looks larger).
TEST(SoftwareRenderer, TextureFollowsThePerspective) {
    RgbaImage texture = blockTexture(32, 255);  // blended over 1/64 of the square at the border
    TestMesh square;
    square.addQuad({-0.9f, 0.5f, -0.9f}, {0.9f, 0.5f, 0.9f}, {0.9f, -0.5f, 0.9f},
                   {-0.9f, -0.5f, -0.9f});
    square.texture = &texture;
    RenderSettings settings = settingsOf(200, 100);
    settings.camera.zoom = 2;
    const RgbaImage image = render({square}, kUnitFrame, settings);
    const ExpectedCamera camera(kUnitFrame, settings);
    const double left = camera.project({-0.9f, 0, -0.9f}).first;
    const double middle = camera.project({0, 0, 0}).first;
    const double right = camera.project({0.9f, 0, 0.9f}).first;
    ASSERT_GT(middle - (left + right) / 2, 10);                          // far enough apart to tell
    const auto y = std::uint32_t(camera.project({0, 0.25f, 0}).second);  // the upper half
    for (std::uint32_t x = std::uint32_t(left) + 2; x + 2 < right; ++x) {
        if (std::abs(x + 0.5 - middle) < 3) continue;  // filtered across the border
        // Lit at 45 degrees: only the hue is sure.
        const Rgba8 pixel = pixelAt(image, x, y);
        const bool red = pixel.r > 0 && pixel.g == 0, green = pixel.g > 0 && pixel.r == 0;
        EXPECT_TRUE(x + 0.5 < middle ? red : green) << "column " << x;
    }
}

TEST(SoftwareRenderer, NearerFaceHidesTheFartherWhicheverComesFirst) {
    TestMesh nearer, farther;
    nearer.addQuad({-0.8f, 0.4f, -0.5f}, {0.2f, 0.4f, -0.5f}, {0.2f, -0.4f, -0.5f},
                   {-0.8f, -0.4f, -0.5f});
    nearer.colour = {255, 0, 0, 255};
    farther.addQuad({-0.2f, 0.4f, 0.5f}, {0.8f, 0.4f, 0.5f}, {0.8f, -0.4f, 0.5f},
                    {-0.2f, -0.4f, 0.5f});
    farther.colour = {0, 0, 255, 255};
    const RenderSettings settings = settingsOf(80, 60);
    const ExpectedCamera camera(kUnitFrame, settings);
    const auto at = [&](const RgbaImage& image, Vec3 p) {
        const auto [x, y] = camera.project(p);
        return pixelAt(image, std::uint32_t(x), std::uint32_t(y));
    };
    for (const bool nearerFirst : {true, false}) {
        SCOPED_TRACE(nearerFirst ? "nearer first" : "farther first");
        const RgbaImage image =
            render(nearerFirst ? std::vector{nearer, farther} : std::vector{farther, nearer},
                   kUnitFrame, settings);
        EXPECT_EQ(at(image, {-0.6f, 0, -0.5f}), (Rgba8{255, 0, 0, 255}));  // the nearer alone
        EXPECT_EQ(at(image, {0.6f, 0, 0.5f}), (Rgba8{0, 0, 255, 255}));    // the farther alone
        EXPECT_EQ(at(image, {0, 0, -0.5f}), (Rgba8{255, 0, 0, 255}));      // both: the nearer
    }
}

// A face's front is the side (b - a) x (c - a) points to, as in the game's models.
TEST(SoftwareRenderer, BackFacesAreLeftOutOnlyWhenAsked) {
    struct Case {
        const char* what;
        bool clockwiseFromFront;  // as the eye at yaw 0 sees it
        float yaw;
        bool cull;
        bool drawn;
    };
    const Case cases[] = {
        {"front, culling", true, 0, true, true},
        {"back, culling", false, 0, true, false},
        {"back, not culling", false, 0, false, true},
        {"front turned away, culling", true, 180, true, false},
        {"back turned round, culling", false, 180, true, true},
        {"front turned away, not culling", true, 180, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestMesh mesh;
        // Seen from the -Z side: top left, top right, bottom, clockwise; the normal points to -Z.
        const Vec3 a{-0.5f, 0.5f, 0}, b{0.5f, 0.5f, 0}, bottom{0, -0.5f, 0};
        if (c.clockwiseFromFront) {
            mesh.addTriangle(a, b, bottom);
        } else {
            mesh.addTriangle(b, a, bottom);
        }
        RenderSettings settings = settingsOf(40, 30);
        settings.camera.yawDegrees = c.yaw;
        settings.cullBackFaces = c.cull;
        const RgbaImage image = render({mesh}, kUnitFrame, settings);
        EXPECT_EQ(!(pixelAt(image, 20, 14) == kNothing), c.drawn);
    }
}

// The light comes from the eye: a face's brightness is 1/4 + 3/4 of the cosine between its normal
// and the line of sight, the normal being the vertices' own or, without them, the face's.
TEST(SoftwareRenderer, LightFollowsTheNormalsOrTheFaceWithoutThem) {
    const double c60 = 0.5, s60 = std::sqrt(3.0) / 2;
    // A square turned 60 degrees about the vertical axis.
    const auto turned = [&](float x, float y) { return Vec3{float(x * c60), y, float(x * s60)}; };
    struct Case {
        const char* what;
        bool turn;
        std::vector<Vec3> normals;  // for the square's six vertices
        double cosine;
    };
    const Vec3 toEye{0, 0, -1};
    const std::vector<Vec3> none;
    const Case cases[] = {
        {"facing the eye, no normals", false, none, 1},
        {"turned, no normals", true, none, c60},
        {"turned, normals towards the eye", true, std::vector<Vec3>(6, toEye), 1},
        {"turned, normals at 60 degrees, not of unit length", true,
         std::vector<Vec3>(6, Vec3{float(3 * s60), 0, float(-3 * c60)}), c60},
        {"turned, zero normals (a model without them)", true, std::vector<Vec3>(6, Vec3{}), c60},
        {"turned, normals away from the eye", true, std::vector<Vec3>(6, Vec3{0, 0, 1}), 1},
        {"turned, too few normals", true, std::vector<Vec3>(5, toEye), c60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestMesh square;
        if (c.turn) {
            square.addQuad(turned(-0.8f, 0.8f), turned(0.8f, 0.8f), turned(0.8f, -0.8f),
                           turned(-0.8f, -0.8f));
        } else {
            square.addQuad({-0.8f, 0.8f, 0}, {0.8f, 0.8f, 0}, {0.8f, -0.8f, 0}, {-0.8f, -0.8f, 0});
        }
        square.normals = c.normals;
        const RgbaImage image = render({square}, kUnitFrame, settingsOf(40, 30));
        const int expected = int(std::lround(200 * (0.25 + 0.75 * c.cosine)));
        const Rgba8 centre = pixelAt(image, 20, 15);
        EXPECT_NEAR(centre.r, expected, 1);
        EXPECT_EQ(centre.r, centre.g);
        EXPECT_EQ(centre.a, 255);
    }
}

// At zoom 1 the frame box is in the picture whole, whatever the angle and the picture's shape,
// and not lost in it either. The sphere around the box just fits, so at some angles corners of the
// box land on the picture's edge: the test looks from 5% further away, where the edge pixels must
// stay clear.
TEST(SoftwareRenderer, FrameBoxFitsThePictureAtAnyAngle) {
    const Bounds box{{-3, 0, -0.5f}, {5, 1, 0.5f}, false};  // long and flat, off the origin
    const std::vector<TestMesh> faces = boxFaces(box);
    for (const auto& [width, height] : {std::pair{90u, 60u}, {40u, 100u}}) {
        for (float yaw = -180; yaw < 180; yaw += 30) {
            for (const float pitch : {-90.0f, -45.0f, 0.0f, 20.0f, 90.0f}) {
                SCOPED_TRACE(testing::Message()
                             << width << " x " << height << ", yaw " << yaw << ", pitch " << pitch);
                RenderSettings settings = settingsOf(width, height);
                settings.camera.yawDegrees = yaw;
                settings.camera.pitchDegrees = pitch;
                settings.camera.zoom = 0.95f;
                const RgbaImage image = render(faces, box, settings);
                for (std::uint32_t x = 0; x < width; ++x) {
                    ASSERT_EQ(pixelAt(image, x, 0), kNothing);
                    ASSERT_EQ(pixelAt(image, x, height - 1), kNothing);
                }
                for (std::uint32_t y = 0; y < height; ++y) {
                    ASSERT_EQ(pixelAt(image, 0, y), kNothing);
                    ASSERT_EQ(pixelAt(image, width - 1, y), kNothing);
                }
                // The long side runs across the picture, |cos yaw| of its length, and is all but
                // the sphere's diameter, which takes 95% of the narrower side.
                std::uint32_t left = width, right = 0;
                for (std::uint32_t y = 0; y < height; ++y) {
                    for (std::uint32_t x = 0; x < width; ++x) {
                        if (pixelAt(image, x, y) == kNothing) continue;
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
                }
                ASSERT_LE(left, right);
                const double across = std::abs(std::cos(yaw * 3.14159265358979 / 180));
                EXPECT_GE(right - left + 1, 0.8 * std::min(width, height) * across);
            }
        }
    }
}

// Markers on the +X, +Y and -Z sides of the origin show the picture is the game's, not its mirror:
// seen from the front +X is right and +Y up, -Z nearest the eye; turned and tipped, they go where
// the camera's angles say.
TEST(SoftwareRenderer, ModelSpaceAxesLandWhereTheGameShowsThem) {
    const auto marker = [](Vec3 at, Rgba8 colour) {
        TestMesh mesh;
        const float r = 0.15f;
        for (const TestMesh& face :
             boxFaces({{at.x - r, at.y - r, at.z - r}, {at.x + r, at.y + r, at.z + r}, false})) {
            mesh.positions.insert(mesh.positions.end(), face.positions.begin(),
                                  face.positions.end());
        }
        for (std::size_t i = 0; i < mesh.positions.size(); ++i)
            mesh.indices.push_back(std::uint16_t(i));
        mesh.colour = colour;
        return mesh;
    };
    const Rgba8 red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
    const std::vector<TestMesh> markers = {marker({0.8f, 0, 0}, red), marker({0, 0.8f, 0}, green),
                                           marker({0, 0, -0.8f}, blue)};
    struct Case {
        float yaw, pitch;
        Rgba8 left, right, top, bottom, centre;  // what the picture shows there
    };
    const Case cases[] = {
        {0, 0, kNothing, red, green, kNothing, blue},
        {90, 0, kNothing, blue, green, kNothing, red},   // the near side turned right
        {-90, 0, blue, kNothing, green, kNothing, red},  // +X nearest
        {0, 90, kNothing, red, kNothing, blue, green},   // from above: the near side down
        {0, -90, kNothing, red, blue, kNothing, green},  // from below, +Y behind the rest
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "yaw " << c.yaw << ", pitch " << c.pitch);
        RenderSettings settings = settingsOf(60, 60);
        settings.camera.yawDegrees = c.yaw;
        settings.camera.pitchDegrees = c.pitch;
        settings.cullBackFaces = true;
        const RgbaImage image = render(markers, kUnitFrame, settings);
        // Only the hue: the markers' sides are lit differently.
        const auto hue = [&](std::uint32_t x, std::uint32_t y) {
            const Rgba8 p = pixelAt(image, x, y);
            if (p == kNothing) return kNothing;
            return Rgba8{std::uint8_t(p.r ? 255 : 0), std::uint8_t(p.g ? 255 : 0),
                         std::uint8_t(p.b ? 255 : 0), 255};
        };
        // The markers are 0.8 from the centre, about 14 pixels at this size.
        EXPECT_EQ(hue(16, 30), c.left);
        EXPECT_EQ(hue(44, 30), c.right);
        EXPECT_EQ(hue(30, 16), c.top);
        EXPECT_EQ(hue(30, 44), c.bottom);
        EXPECT_EQ(hue(30, 30), c.centre);
    }
}

// A square with corners on pixel centres, drawn as edges: its outline and its diagonal, one pixel
// wide, and nothing inside.
TEST(SoftwareRenderer, WireframeDrawsTheEdgesAlone) {
    RenderSettings settings = settingsOf(20, 20);
    settings.wireframe = true;
    const ExpectedCamera camera(kUnitFrame, settings);
    TestMesh square;
    square.addQuad(camera.pointAt(4.5, 4.5), camera.pointAt(15.5, 4.5), camera.pointAt(15.5, 15.5),
                   camera.pointAt(4.5, 15.5));
    square.colour = {10, 20, 30, 255};
    const RgbaImage image = render({square}, kUnitFrame, settings);
    for (std::uint32_t y = 0; y < 20; ++y) {
        for (std::uint32_t x = 0; x < 20; ++x) {
            const bool inRange = x >= 4 && x <= 15 && y >= 4 && y <= 15;
            const bool onEdge = inRange && (x == 4 || x == 15 || y == 4 || y == 15 || x + y == 19);
            EXPECT_EQ(pixelAt(image, x, y), onEdge ? square.colour : kNothing) << x << ", " << y;
        }
    }
}

}  // namespace
}  // namespace qm318
