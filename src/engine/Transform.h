/*
 * Builds, chains and undoes placements in the plane: local makes a map, parent * child chains two,
 * apply carries a point out and inverseApply carries it back.
 */
#pragma once
#include <cmath>

#include "Vec.h"

namespace engine {

// A 2D affine map (x' = a x + b y + tx, y' = c x + d y + ty) with z carried alongside.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    float tz = 0, sz = 1;  // world z offset and z scale

    // Scales first, then turns, then moves: scale (2, 1), 90 degrees and position (5, 0) take
    // point (1, 0) to (2, 0), (0, 2) and finally (5, 2).
    static Affine local(const Vec3& pos, const Vec3& scale, float rotationDeg) {
        float r = rotationDeg * 3.14159265358979f / 180.0f;
        float cs = std::cos(r), sn = std::sin(r);
        Affine m;
        m.a = cs * scale.x;
        m.b = -sn * scale.y;
        m.c = sn * scale.x;
        m.d = cs * scale.y;
        m.tx = pos.x;
        m.ty = pos.y;
        m.tz = pos.z;
        m.sz = scale.z;
        return m;
    }
    // The right-hand map acts first, so a parent goes on the left.
    Affine operator*(const Affine& o) const {
        Affine m;
        m.a = a * o.a + b * o.c;
        m.b = a * o.b + b * o.d;
        m.c = c * o.a + d * o.c;
        m.d = c * o.b + d * o.d;
        m.tx = a * o.tx + b * o.ty + tx;
        m.ty = c * o.tx + d * o.ty + ty;
        m.tz = tz + sz * o.tz;
        m.sz = sz * o.sz;
        return m;
    }
    Vec3 apply(const Vec3& p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty, tz + sz * p.z}; }
    Vec3 inverseApply(const Vec3& p) const {
        float det = a * d - b * c;
        // A zero scale on x or y flattens the plane and has no inverse; the origin is returned
        // instead.
        if (det == 0) return {0, 0, 0};
        float x = p.x - tx, y = p.y - ty;
        float z = sz != 0 ? (p.z - tz) / sz : 0;
        return {(d * x - b * y) / det, (-c * x + a * y) / det, z};
    }
    float scaleX() const { return std::sqrt(a * a + c * c); }
    // A mirrored map carries its minus sign on y, whichever axis was flipped: scale (-1, 1) reads
    // back as 1, -1 and half a turn.
    float scaleY() const { return std::sqrt(b * b + d * d) * (a * d - b * c < 0 ? -1.0f : 1.0f); }
    float rotationDeg() const { return std::atan2(c, a) * 180.0f / 3.14159265358979f; }
};

}  // namespace engine
