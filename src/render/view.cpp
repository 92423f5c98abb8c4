#include "render/view.h"

#include <cmath>

#include "render/angles.h"

namespace qm318 {
namespace {

bool isFinite(float x) {
    return x - x == 0;  // false for infinities and NaN
}

bool isFinite(const Vec3& v) {
    return isFinite(v.x) && isFinite(v.y) && isFinite(v.z);
}

// A box with nothing finite in it is framed as the unit box around the origin.
struct Sphere {
    Vec3 centre;
    double radius = 1;
};

Sphere sphereAround(const Bounds& frame) {
    if (frame.empty || !isFinite(frame.min) || !isFinite(frame.max)) return {};
    const double dx = double(frame.max.x) - frame.min.x;
    const double dy = double(frame.max.y) - frame.min.y;
    const double dz = double(frame.max.z) - frame.min.z;
    Sphere sphere;
    sphere.centre = {float((double(frame.min.x) + frame.max.x) / 2),
                     float((double(frame.min.y) + frame.max.y) / 2),
                     float((double(frame.min.z) + frame.max.z) / 2)};
    sphere.radius = std::sqrt(dx * dx + dy * dy + dz * dz) / 2;
    // A single point (or a box too large for a float) still needs a distance to look from.
    if (!(sphere.radius > 1e-20 && sphere.radius < 1e30)) sphere.radius = 1;
    return sphere;
}

double finiteOr(float value, double fallback) {
    return isFinite(value) ? value : fallback;
}

}  // namespace

ViewTransform makeView(const Bounds& frame, const Camera& camera, std::uint32_t width,
                       std::uint32_t height) {
    const Sphere sphere = sphereAround(frame);
    // Yaw turns the model's near side to the right; pitch tips its top towards the eye.
    const SinCos yaw = sinCosDegrees(finiteOr(camera.yawDegrees, 0));
    const SinCos pitch = sinCosDegrees(finiteOr(camera.pitchDegrees, 0));
    ViewTransform view;
    const double axes[3][3] = {
        {yaw.cos, 0, -yaw.sin},
        {pitch.sin * yaw.sin, pitch.cos, pitch.sin * yaw.cos},
        {pitch.cos * yaw.sin, -pitch.sin, pitch.cos * yaw.cos},
    };
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            view.axes[row][column] = float(axes[row][column]);
    }
    view.centre = sphere.centre;

    // The sphere around the box fits the picture's narrower side: seen from the distance at which
    // its angular radius is half that side's field of view.
    const double focal = height / 2.0 / kTanHalfFieldOfView;
    const double halfSide = (width < height ? width : height) / 2.0;
    const double fitDistance =
        sphere.radius * std::sqrt(halfSide * halfSide + focal * focal) / halfSide;
    double zoom = finiteOr(camera.zoom, 1);
    if (!(zoom > 0)) zoom = 1;
    zoom = zoom < kMinZoom ? kMinZoom : zoom > kMaxZoom ? kMaxZoom : zoom;
    view.distance = float(fitDistance / zoom);
    view.nearZ = float(sphere.radius / 1000);
    view.focal = float(focal);
    const double panX = finiteOr(camera.panX, 0);
    const double panY = finiteOr(camera.panY, 0);
    // Pan beyond a few pictures shows nothing anyway; the bound keeps the sums in range.
    const auto bounded = [](double pan) { return pan < -64 ? -64 : pan > 64 ? 64 : pan; };
    view.centreX = float(width / 2.0 + bounded(panX) * height);
    view.centreY = float(height / 2.0 - bounded(panY) * height);
    return view;
}

Vec3 rotateToView(const ViewTransform& view, const Vec3& d) {
    const auto& a = view.axes;
    return {a[0][0] * d.x + a[0][1] * d.y + a[0][2] * d.z,
            a[1][0] * d.x + a[1][1] * d.y + a[1][2] * d.z,
            a[2][0] * d.x + a[2][1] * d.y + a[2][2] * d.z};
}

Vec3 toView(const ViewTransform& view, const Vec3& point) {
    const Vec3 offset{point.x - view.centre.x, point.y - view.centre.y, point.z - view.centre.z};
    Vec3 result = rotateToView(view, offset);
    result.z += view.distance;
    return result;
}

}  // namespace qm318
