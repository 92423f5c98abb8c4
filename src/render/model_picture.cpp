/*
 * Turns an LtbModel into a picture. Each piece takes its look from looks by index, and a piece
 * past the end of looks gets a default PieceLook. frameOf boxes the finite positions of the shown
 * pieces, or of every piece when none is shown. renderModel passes the shown pieces to
 * renderMeshes, framed by a given box or by frameOf.
 */
#include "render/model_picture.h"

#include <algorithm>
#include <vector>

namespace qm318 {
namespace {

PieceLook lookOf(std::span<const PieceLook> looks, std::size_t piece) {
    return piece < looks.size() ? looks[piece] : PieceLook{};
}

// x - x is 0 only for a finite x, so an infinite or NaN coordinate leaves the point out of the
// bounds.
bool isFinite(const Vec3& v) {
    return v.x - v.x == 0 && v.y - v.y == 0 && v.z - v.z == 0;
}

void extend(Bounds& bounds, const LtbPiece& piece) {
    for (const Vec3& p : piece.positions) {
        if (!isFinite(p)) continue;
        // The first finite point opens the box at itself, so a piece with no finite points leaves
        // bounds empty.
        if (bounds.empty) {
            bounds = {p, p, false};
            continue;
        }
        bounds.min = {std::min(bounds.min.x, p.x), std::min(bounds.min.y, p.y),
                      std::min(bounds.min.z, p.z)};
        bounds.max = {std::max(bounds.max.x, p.x), std::max(bounds.max.y, p.y),
                      std::max(bounds.max.z, p.z)};
    }
}

}  // namespace

Bounds frameOf(const LtbModel& model, std::span<const PieceLook> looks) {
    Bounds shown;
    Bounds all;
    bool anyShown = false;
    for (std::size_t i = 0; i < model.pieces.size(); ++i) {
        if (lookOf(looks, i).shown) {
            anyShown = true;
            extend(shown, model.pieces[i]);
        }
        extend(all, model.pieces[i]);
    }
    // anyShown counts shown pieces even when they have no finite points, and then an empty box is
    // returned rather than all.
    return anyShown ? shown : all;
}

RgbaImage renderModel(const LtbModel& model, std::span<const PieceLook> looks, const Bounds& frame,
                      const RenderSettings& settings) {
    std::vector<RenderMesh> meshes;
    for (std::size_t i = 0; i < model.pieces.size(); ++i) {
        const PieceLook look = lookOf(looks, i);
        if (!look.shown) continue;
        const LtbPiece& piece = model.pieces[i];
        meshes.push_back(
            {piece.positions, piece.normals, piece.uvs, piece.indices, look.texture, look.colour});
    }
    return renderMeshes(meshes, frame, settings);
}

RgbaImage renderModel(const LtbModel& model, std::span<const PieceLook> looks,
                      const RenderSettings& settings) {
    return renderModel(model, looks, frameOf(model, looks), settings);
}

}  // namespace qm318
