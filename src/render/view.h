#pragma once
// The camera of the renderer: model space (left-handed, Y up) to view space (x right, y up, z ahead
// of the eye, the eye at the origin) and view space to the picture (pixels from the top left).

#include <cstdint>

#include "ltb/ltb_model.h"
#include "render/software_renderer.h"

namespace qm318 {

struct ViewTransform {
    float axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // view x, y and z in model space
    Vec3 centre;                                           // of the frame box
    float distance = 1;                                    // from the eye to the centre
    float nearZ = 1;    // what is nearer the eye than this is clipped away
    float focal = 1;    // pixels per unit of x / z at the picture
    float centreX = 0;  // where the line of sight meets the picture, pan included
    float centreY = 0;
};

ViewTransform makeView(const Bounds& frame, const Camera& camera, std::uint32_t width,
                       std::uint32_t height);

// The point in view space.
Vec3 toView(const ViewTransform& view, const Vec3& point);
// The direction (a normal, say) in view space.
Vec3 rotateToView(const ViewTransform& view, const Vec3& direction);

}  // namespace qm318
