/*
 * Computes the axis-aligned box over all pieces' positions. The first vertex seen seeds both
 * corners, and each later one widens them per axis. With no vertex at all, the result keeps empty
 * set and zero corners.
 */
#include "ltb/ltb_model.h"

#include <algorithm>

namespace qm318 {

Bounds boundsOf(const LtbModel& model) {
    Bounds bounds;
    for (const LtbPiece& piece : model.pieces) {
        for (const Vec3& p : piece.positions) {
            if (bounds.empty) {
                bounds.min = bounds.max = p;
                bounds.empty = false;
                continue;
            }
            bounds.min = {std::min(bounds.min.x, p.x), std::min(bounds.min.y, p.y),
                          std::min(bounds.min.z, p.z)};
            bounds.max = {std::max(bounds.max.x, p.x), std::max(bounds.max.y, p.y),
                          std::max(bounds.max.z, p.z)};
        }
    }
    return bounds;
}

}  // namespace qm318
