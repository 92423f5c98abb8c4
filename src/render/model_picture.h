#pragma once
// A picture of a whole model: each piece shown or hidden, textured or in a colour of its own.

#include <span>

#include "ltb/ltb_model.h"
#include "render/software_renderer.h"
#include "texture/rgba_image.h"

namespace qm318 {

struct PieceLook {
    bool shown = true;
    const RgbaImage* texture = nullptr;  // null: drawn in `colour`
    Rgba8 colour{200, 200, 200, 255};
};

// The box the camera frames: around the shown pieces, or around all of them when none is shown.
// Vertices that are not finite numbers are left out. `looks[i]` is piece i's; a piece beyond the
// list is shown in the default colour. (A view that keeps its camera still while pieces are shown
// and hidden keeps the frame it started with.)
Bounds frameOf(const LtbModel& model, std::span<const PieceLook> looks);

// The shown pieces drawn within `frame`, as renderMeshes draws them.
RgbaImage renderModel(const LtbModel& model, std::span<const PieceLook> looks, const Bounds& frame,
                      const RenderSettings& settings);
// The same within frameOf(model, looks).
RgbaImage renderModel(const LtbModel& model, std::span<const PieceLook> looks,
                      const RenderSettings& settings);

}  // namespace qm318
