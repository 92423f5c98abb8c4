/*
 * Builds the triangle meshes of the sample's models. boxMesh and cylinderMesh each return a new
 * LtbMesh with one normal and one UV per position and three indices per triangle. appendMesh
 * merges one mesh into another: it places the new vertices after the existing ones and shifts
 * their indices by the old vertex count.
 */
#include "sample_mesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace qm318::sample {
namespace {

Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator*(Vec3 a, float k) {
    return {a.x * k, a.y * k, a.z * k};
}
Vec3 absolute(Vec3 a) {
    return {std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)};
}
float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

}  // namespace

// Throws before changing anything, so a failed append leaves mesh as it was. The check also keeps
// the shifted indices within 16 bits: any index below the part's own vertex count still fits after
// the shift. For example, index 5 of a part appended to a 24-vertex mesh becomes 29.
void appendMesh(LtbMesh& mesh, const LtbMesh& part) {
    const std::size_t offset = mesh.positions.size();
    if (offset + part.positions.size() > kMaxLtbMeshVertices) {
        throw std::invalid_argument("a mesh would have more than 65535 vertices");
    }
    // Padding first makes the part's normals and UVs land beside its own positions, even when mesh
    // has fewer of them. The resizes after the inserts pad the part's missing ones the same way.
    mesh.normals.resize(offset);
    mesh.uvs.resize(offset);
    mesh.positions.insert(mesh.positions.end(), part.positions.begin(), part.positions.end());
    mesh.normals.insert(mesh.normals.end(), part.normals.begin(), part.normals.end());
    mesh.uvs.insert(mesh.uvs.end(), part.uvs.begin(), part.uvs.end());
    mesh.normals.resize(mesh.positions.size());
    mesh.uvs.resize(mesh.positions.size());
    for (const std::uint16_t index : part.indices)
        mesh.indices.push_back(std::uint16_t(index + offset));
}

LtbMesh boxMesh(Vec3 centre, Vec3 size, UvRect uv) {
    struct Face {
        Vec3 normal, across, up;  // across x up = normal
    };
    static constexpr Face kFaces[] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    };
    const Vec3 half = size * 0.5f;
    LtbMesh mesh;
    for (const Face& face : kFaces) {
        // Scaling each unit axis by the half-extent along it picks out that axis's component of
        // half. For the +X face of a {3, 5, 18} box, n is (1.5, 0, 0), a is (0, 0, -9) and u is
        // (0, 2.5, 0).
        const Vec3 n = face.normal * dot(absolute(face.normal), half);
        const Vec3 a = face.across * dot(absolute(face.across), half);
        const Vec3 u = face.up * dot(absolute(face.up), half);
        const auto first = std::uint16_t(mesh.positions.size());
        // Bottom left, bottom right, top right, top left as seen from outside.
        mesh.positions.push_back(centre + n + a * -1 + u * -1);
        mesh.positions.push_back(centre + n + a + u * -1);
        mesh.positions.push_back(centre + n + a + u);
        mesh.positions.push_back(centre + n + a * -1 + u);
        for (int i = 0; i < 4; ++i)
            mesh.normals.push_back(face.normal);
        // v0 is the rectangle's top, so the bottom corners take v1.
        mesh.uvs.insert(mesh.uvs.end(),
                        {{uv.u0, uv.v1}, {uv.u1, uv.v1}, {uv.u1, uv.v0}, {uv.u0, uv.v0}});
        mesh.indices.insert(mesh.indices.end(),
                            {first, std::uint16_t(first + 1), std::uint16_t(first + 2), first,
                             std::uint16_t(first + 2), std::uint16_t(first + 3)});
    }
    return mesh;
}

LtbMesh cylinderMesh(Vec3 centre, float radius, float length, Axis axis, unsigned sides,
                     UvRect uv) {
    sides = std::max(sides, 3u);
    // e1 x e2 = along.
    Vec3 e1{1, 0, 0}, e2{0, 1, 0}, along{0, 0, 1};
    if (axis == Axis::X) e1 = {0, 1, 0}, e2 = {0, 0, 1}, along = {1, 0, 0};
    if (axis == Axis::Y) e1 = {0, 0, 1}, e2 = {1, 0, 0}, along = {0, 1, 0};
    const Vec3 bottom = centre + along * (-length / 2);
    const Vec3 top = centre + along * (length / 2);
    const auto direction = [&](unsigned k) {
        const double angle = 2 * std::numbers::pi * k / sides;
        return e1 * float(std::cos(angle)) + e2 * float(std::sin(angle));
    };
    LtbMesh mesh;
    // The side: a ring at each end, the seam's vertices twice for the texture's two edges.
    for (unsigned k = 0; k <= sides; ++k) {
        const Vec3 d = direction(k % sides);
        const float u = uv.u0 + (uv.u1 - uv.u0) * float(k) / float(sides);
        mesh.positions.push_back(bottom + d * radius);
        mesh.positions.push_back(top + d * radius);
        mesh.normals.insert(mesh.normals.end(), {d, d});
        mesh.uvs.insert(mesh.uvs.end(), {{u, uv.v1}, {u, uv.v0}});
    }
    // Side vertices alternate bottom and top, so column k is vertices 2k and 2k + 1, and each quad
    // joins it to column k + 1.
    for (unsigned k = 0; k < sides; ++k) {
        const auto b0 = std::uint16_t(2 * k), t0 = std::uint16_t(b0 + 1);
        const auto b1 = std::uint16_t(b0 + 2), t1 = std::uint16_t(b0 + 3);
        mesh.indices.insert(mesh.indices.end(), {b0, b1, t1, b0, t1, t0});
    }
    // The caps: a centre and a ring each, in the middle of the rectangle.
    const Vec2 middle = {(uv.u0 + uv.u1) / 2, (uv.v0 + uv.v1) / 2};
    // A quarter of the rectangle each way, so each cap's ring spans the middle half. v is
    // subtracted because v grows downward.
    const Vec2 reach = {(uv.u1 - uv.u0) / 4, (uv.v1 - uv.v0) / 4};
    for (const bool isTop : {false, true}) {
        const Vec3 normal = along * (isTop ? 1.0f : -1.0f);
        const auto first = std::uint16_t(mesh.positions.size());
        mesh.positions.push_back(isTop ? top : bottom);
        mesh.normals.push_back(normal);
        mesh.uvs.push_back(middle);
        for (unsigned k = 0; k < sides; ++k) {
            const Vec3 d = direction(k);
            mesh.positions.push_back((isTop ? top : bottom) + d * radius);
            mesh.normals.push_back(normal);
            mesh.uvs.push_back({middle.u + reach.u * dot(d, e1), middle.v - reach.v * dot(d, e2)});
        }
        for (unsigned k = 0; k < sides; ++k) {
            const auto a = std::uint16_t(first + 1 + k);
            // The modulo wraps the last ring vertex back to the first, closing the fan. The bottom
            // cap takes the reverse order so its winding agrees with its downward normal. With 8
            // sides the caps start at vertices 18 and 27, giving 36 vertices in all.
            const auto b = std::uint16_t(first + 1 + (k + 1) % sides);
            if (isTop) {
                mesh.indices.insert(mesh.indices.end(), {first, a, b});
            } else {
                mesh.indices.insert(mesh.indices.end(), {first, b, a});
            }
        }
    }
    return mesh;
}

}  // namespace qm318::sample
