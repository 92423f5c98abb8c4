#include "render/triangle_setup.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <utility>

#include "render/angles.h"

namespace qm318 {
namespace {

// How far beyond the picture's edges corners may lie before the triangle is clipped there: far
// enough that clipping is rare, near enough that edge functions of 1/256-pixel coordinates stay
// well inside 64 bits.
constexpr float kGuardBand = 8192;
constexpr std::int64_t kSubpixels = 256;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

std::int64_t ceilDiv(std::int64_t a, std::int64_t b) {
    return -floorDiv(-a, b);
}

// The signed distances (up to a positive factor) to the near plane and to the guard band's sides;
// a point is inside where all are at least 0.
using PlaneDistance = float (*)(const PictureFrame&, const ViewVertex&);
constexpr PlaneDistance kClipPlanes[] = {
    [](const PictureFrame& f, const ViewVertex& v) { return v.z - f.view.nearZ; },
    [](const PictureFrame& f, const ViewVertex& v) {
        return f.view.focal * v.x + (f.view.centreX + kGuardBand) * v.z;
    },
    [](const PictureFrame& f, const ViewVertex& v) {
        return (float(f.width) + kGuardBand - f.view.centreX) * v.z - f.view.focal * v.x;
    },
    [](const PictureFrame& f, const ViewVertex& v) {
        return (f.view.centreY + kGuardBand) * v.z - f.view.focal * v.y;
    },
    [](const PictureFrame& f, const ViewVertex& v) {
        return f.view.focal * v.y + (float(f.height) + kGuardBand - f.view.centreY) * v.z;
    },
};

std::int32_t toFixed(float pixels) {
    // Bounded first: clipping leaves corners within the guard band, give or take rounding.
    constexpr float kBound = 32768;
    pixels = pixels > -kBound ? (pixels < kBound ? pixels : kBound) : -kBound;
    const float scaled = pixels * float(kSubpixels) + 0.5f;
    auto whole = static_cast<std::int32_t>(scaled);
    if (float(whole) > scaled) --whole;
    return whole - std::int32_t(kSubpixels / 2);  // pixel centres at whole multiples
}

void project(const PictureFrame& frame, ViewVertex& vertex) {
    const float inverseZ = 1.0f / vertex.z;
    vertex.fixedX = toFixed(frame.view.centreX + frame.view.focal * vertex.x * inverseZ);
    vertex.fixedY = toFixed(frame.view.centreY - frame.view.focal * vertex.y * inverseZ);
}

ViewVertex between(const ViewVertex& inside, const ViewVertex& outside, float t) {
    const auto mix = [t](float a, float b) { return a + (b - a) * t; };
    ViewVertex v;
    v.x = mix(inside.x, outside.x);
    v.y = mix(inside.y, outside.y);
    v.z = mix(inside.z, outside.z);
    v.u = mix(inside.u, outside.u);
    v.v = mix(inside.v, outside.v);
    v.light = mix(inside.light, outside.light);
    return v;
}

// A triangle clipped by five planes has at most eight corners; rounding may make the polygon a
// little concave, which the spare room absorbs.
using Polygon = std::array<ViewVertex, 16>;

// Sutherland-Hodgman against one plane. A crossing point is always computed from the corner
// inside towards the one outside, so that two triangles sharing an edge get the same point.
// Returns 0 when the result would not fit.
std::size_t clipPolygon(const PictureFrame& frame, PlaneDistance plane, const Polygon& in,
                        std::size_t count, Polygon& out) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (kept + 2 > out.size()) return 0;
        const ViewVertex& from = in[i];
        const ViewVertex& to = in[(i + 1) % count];
        const float dFrom = plane(frame, from);
        const float dTo = plane(frame, to);
        if (dFrom >= 0) out[kept++] = from;
        if ((dFrom >= 0) != (dTo >= 0)) {
            out[kept++] = dFrom >= 0 ? between(from, to, dFrom / (dFrom - dTo))
                                     : between(to, from, dTo / (dTo - dFrom));
        }
    }
    return kept;
}

// The corners relative to the first, in pixels, and 1 / twice the triangle's area.
struct PlaneInputs {
    float dxb, dyb, dxc, dyc, inverseArea;
};

AttributePlane planeOf(const PlaneInputs& p, float a, float b, float c) {
    const float db = b - a;
    const float dc = c - a;
    return {a, (db * p.dyc - dc * p.dyb) * p.inverseArea,
            (dc * p.dxb - db * p.dxc) * p.inverseArea};
}

EdgeFunction edgeOf(const ViewVertex& from, const ViewVertex& to) {
    const std::int64_t dx = std::int64_t(to.fixedX) - from.fixedX;
    const std::int64_t dy = std::int64_t(to.fixedY) - from.fixedY;
    // Pixel centres on an edge belong to the triangle when the edge is a top or a left one, so
    // that of two triangles sharing the edge exactly one draws them.
    const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
    EdgeFunction edge;
    edge.stepX = -dy * kSubpixels;
    edge.stepY = dx * kSubpixels;
    edge.offset = std::int64_t(from.fixedX) * to.fixedY - std::int64_t(to.fixedX) * from.fixedY -
                  (topLeft ? 0 : 1);
    return edge;
}

void setUpProjected(const PictureFrame& frame, const ViewVertex& a, ViewVertex b, ViewVertex c,
                    const TriangleLook& look, std::vector<SetUpTriangle>& out) {
    std::int64_t area = (std::int64_t(b.fixedX) - a.fixedX) * (std::int64_t(c.fixedY) - a.fixedY) -
                        (std::int64_t(b.fixedY) - a.fixedY) * (std::int64_t(c.fixedX) - a.fixedX);
    if (area == 0) return;
    if (area < 0) {
        std::swap(b, c);
        area = -area;
    }
    SetUpTriangle t;
    const auto [minX, maxX] = std::minmax({a.fixedX, b.fixedX, c.fixedX});
    const auto [minY, maxY] = std::minmax({a.fixedY, b.fixedY, c.fixedY});
    t.minX = std::int32_t(std::max<std::int64_t>(ceilDiv(minX, kSubpixels), 0));
    t.maxX = std::int32_t(std::min<std::int64_t>(floorDiv(maxX, kSubpixels), frame.width - 1));
    t.minY = std::int32_t(std::max<std::int64_t>(ceilDiv(minY, kSubpixels), 0));
    t.maxY = std::int32_t(std::min<std::int64_t>(floorDiv(maxY, kSubpixels), frame.height - 1));
    if (t.minX > t.maxX || t.minY > t.maxY) return;
    t.edges[0] = edgeOf(a, b);
    t.edges[1] = edgeOf(b, c);
    t.edges[2] = edgeOf(c, a);

    // Exact: differences of 1/256-pixel coordinates within the guard band fit a float.
    constexpr float kPixel = float(kSubpixels);
    const PlaneInputs inputs{float(b.fixedX - a.fixedX) / kPixel,
                             float(b.fixedY - a.fixedY) / kPixel,
                             float(c.fixedX - a.fixedX) / kPixel,
                             float(c.fixedY - a.fixedY) / kPixel, (kPixel * kPixel) / float(area)};
    t.originX = float(a.fixedX) / kPixel;
    t.originY = float(a.fixedY) / kPixel;
    const float ia = 1.0f / a.z, ib = 1.0f / b.z, ic = 1.0f / c.z;
    t.inverseZ = planeOf(inputs, ia, ib, ic);
    t.uOverZ = planeOf(inputs, a.u * ia, b.u * ib, c.u * ic);
    t.vOverZ = planeOf(inputs, a.v * ia, b.v * ib, c.v * ic);
    t.lightOverZ = planeOf(inputs, a.light * ia, b.light * ib, c.light * ic);
    t.texture = look.texture;
    t.colour = look.colour;
    out.push_back(t);
}

// Moves the UVs by whole textures towards 0 (the texture repeats), so that the values the
// rasteriser interpolates stay small.
void shiftUvs(ViewVertex (&corners)[3]) {
    const float shiftU = float(floorOf(std::min({corners[0].u, corners[1].u, corners[2].u})));
    const float shiftV = float(floorOf(std::min({corners[0].v, corners[1].v, corners[2].v})));
    for (ViewVertex& corner : corners) {
        corner.u -= shiftU;
        corner.v -= shiftV;
    }
}

Vec3 faceNormal(const ViewVertex& a, const ViewVertex& b, const ViewVertex& c) {
    const float bx = b.x - a.x, by = b.y - a.y, bz = b.z - a.z;
    const float cx = c.x - a.x, cy = c.y - a.y, cz = c.z - a.z;
    return {by * cz - bz * cy, bz * cx - bx * cz, bx * cy - by * cx};
}

constexpr std::uint32_t kOutsidePicture =
    kOutsideLeft | kOutsideRight | kOutsideTop | kOutsideBottom;

}  // namespace

void placeInPicture(const PictureFrame& frame, ViewVertex& v) {
    const ViewTransform& view = frame.view;
    const float w = float(frame.width), h = float(frame.height);
    std::uint32_t outcode = 0;
    if (!(v.z >= view.nearZ)) outcode |= kOutsideNear;
    // Each side as a plane through the eye, so that the test holds behind the eye too.
    if (view.focal * v.x + view.centreX * v.z < 0) outcode |= kOutsideLeft;
    if ((w - view.centreX) * v.z - view.focal * v.x < 0) outcode |= kOutsideRight;
    if (view.centreY * v.z - view.focal * v.y < 0) outcode |= kOutsideTop;
    if (view.focal * v.y + (h - view.centreY) * v.z < 0) outcode |= kOutsideBottom;
    for (std::size_t i = 1; i < std::size(kClipPlanes); ++i) {
        if (kClipPlanes[i](frame, v) < 0) outcode |= kOutsideGuard;
    }
    v.outcode = outcode;
    if ((outcode & (kOutsideNear | kOutsideGuard)) == 0) project(frame, v);
}

bool isBackFacing(const ViewVertex& a, const ViewVertex& b, const ViewVertex& c) {
    // The eye is at the origin: the front faces it when the normal points back along a.
    const Vec3 n = faceNormal(a, b, c);
    return !(n.x * a.x + n.y * a.y + n.z * a.z < 0);
}

void lightFromFace(ViewVertex (&corners)[3]) {
    if (corners[0].light >= 0 && corners[1].light >= 0 && corners[2].light >= 0) return;
    const Vec3 n = faceNormal(corners[0], corners[1], corners[2]);
    const float lengthSquared = n.x * n.x + n.y * n.y + n.z * n.z;
    float light = 1;
    if (lengthSquared > 0 && lengthSquared < 1e38f)
        light = kAmbientLight + kDiffuseLight * (std::fabs(n.z) / std::sqrt(lengthSquared));
    for (ViewVertex& corner : corners) {
        if (corner.light < 0) corner.light = light;
    }
}

void setUpTriangle(const PictureFrame& frame, const ViewVertex (&corners)[3],
                   const TriangleLook& look, std::vector<SetUpTriangle>& out) {
    const std::uint32_t all = corners[0].outcode & corners[1].outcode & corners[2].outcode;
    if (all & (kOutsidePicture | kOutsideNear)) return;
    ViewVertex shifted[3] = {corners[0], corners[1], corners[2]};
    if (look.texture) shiftUvs(shifted);
    const std::uint32_t any = corners[0].outcode | corners[1].outcode | corners[2].outcode;
    if ((any & (kOutsideNear | kOutsideGuard)) == 0) {
        setUpProjected(frame, shifted[0], shifted[1], shifted[2], look, out);
        return;
    }
    Polygon polygons[2];
    std::size_t count = 3;
    std::copy(std::begin(shifted), std::end(shifted), polygons[0].begin());
    int current = 0;
    for (PlaneDistance plane : kClipPlanes) {
        const Polygon& in = polygons[current];
        if (std::all_of(in.begin(), in.begin() + count,
                        [&](const ViewVertex& v) { return plane(frame, v) >= 0; }))
            continue;
        count = clipPolygon(frame, plane, in, count, polygons[1 - current]);
        current = 1 - current;
        if (count < 3) return;
    }
    Polygon& polygon = polygons[current];
    for (std::size_t i = 0; i < count; ++i)
        project(frame, polygon[i]);
    for (std::size_t i = 1; i + 1 < count; ++i)
        setUpProjected(frame, polygon[0], polygon[i], polygon[i + 1], look, out);
}

void setUpEdges(const PictureFrame& frame, const ViewVertex (&corners)[3], std::uint32_t colour,
                std::vector<SetUpLine>& out) {
    for (int i = 0; i < 3; ++i) {
        const ViewVertex* from = &corners[i];
        const ViewVertex* to = &corners[(i + 1) % 3];
        if (from->outcode & to->outcode & (kOutsidePicture | kOutsideNear)) continue;
        // Both triangles along an edge clip it from the same end, so both draw the same pixels.
        if (std::tie(from->x, from->y, from->z) > std::tie(to->x, to->y, to->z))
            std::swap(from, to);
        float first = 0, last = 1;
        for (PlaneDistance plane : kClipPlanes) {
            const float dFrom = plane(frame, *from);
            const float dTo = plane(frame, *to);
            if (dFrom < 0 && dTo < 0)
                first = 2;
            else if (dFrom < 0)
                first = std::max(first, dFrom / (dFrom - dTo));
            else if (dTo < 0)
                last = std::min(last, dFrom / (dFrom - dTo));
        }
        if (!(first <= last)) continue;
        ViewVertex a = first == 0 ? *from : between(*from, *to, first);
        ViewVertex b = last == 1 ? *to : between(*from, *to, last);
        project(frame, a);
        project(frame, b);
        out.push_back({a.fixedX, a.fixedY, b.fixedX, b.fixedY, colour});
    }
}

}  // namespace qm318
