#include "state/Orbit.hpp"

#include <cmath>

namespace globalstate {

namespace {
constexpr float pi = 3.14159265358979f;  // the float nearest to pi

struct Rows3 {
    Vec3 r0, r1, r2;
};

float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec3 times(const Rows3& m, Vec3 v) { return {dot(m.r0, v), dot(m.r1, v), dot(m.r2, v)}; }

Rows3 rotationX(float t) {
    float c = std::cos(t), s = std::sin(t);
    return {{1.0f, 0.0f, 0.0f}, {0.0f, c, -s}, {0.0f, s, c}};
}

Rows3 rotationY(float t) {
    float c = std::cos(t), s = std::sin(t);
    return {{c, 0.0f, s}, {0.0f, 1.0f, 0.0f}, {-s, 0.0f, c}};
}

Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// v / |v|, or nothing when |v| is zero (or the factor is not finite).
bool normalizeInto(Vec3 v, Vec3& out) {
    float factor = 1.0f / std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!std::isfinite(factor)) return false;
    out = {v.x * factor, v.y * factor, v.z * factor};
    return true;
}

float yawOf(const Targeted& t) { return pi * t.targeted_rot.x; }
float pitchOf(const Targeted& t) { return (pi * t.targeted_rot.y) * 0.5f; }
float rollOf(const Targeted& t) { return pi * t.targeted_roll; }
}  // namespace

EyeTarget orbitEyeTarget(Vec3 base, const Targeted& t) {
    Vec3 m = times(rotationX(pitchOf(t)), base);
    Vec3 n = times(rotationY(yawOf(t)), m);
    const Vec3& tgt = t.targeted_tgt;
    float d = t.targeted_dist;
    return {{tgt.x + d * n.x, tgt.y + d * n.y, tgt.z + d * n.z}, tgt};
}

EyeTarget targetedEyeTarget(const Targeted& t) { return orbitEyeTarget({0.0f, 0.0f, 1.0f}, t); }

Mat4 targetedMatrix(const Targeted& t) {
    float a = yawOf(t), p = pitchOf(t), r = rollOf(t), d = t.targeted_dist;
    float ca = std::cos(a), sa = std::sin(a);
    float cp = std::cos(p), sp = std::sin(p);
    float cr = std::cos(r), sr = std::sin(r);
    Mat4 m;
    m[0] = {d * (ca * cr), d * (ca * sr), d * -sa, 0.0f};
    m[1] = {d * (sp * sa * cr - cp * sr), d * (sp * sa * sr + cp * cr), d * (sp * ca), 0.0f};
    m[2] = {d * (cp * sa * cr + sp * sr), d * (cp * sa * sr - sp * cr), d * (cp * ca), 0.0f};
    m[3] = {t.targeted_tgt.x, t.targeted_tgt.y, t.targeted_tgt.z, 1.0f};
    return m;
}

// The side axis is Y x d (not d x Y), so the matrix is mirrored: looking down
// -Z from (0, 0, 5) maps +X to -X. Callers rely on this handedness; keep it.
Mat4 lookAtMatrix(float roll, const EyeTarget& eyeTarget) {
    const Vec3& eye = eyeTarget.first;
    const Vec3& target = eyeTarget.second;
    // An eye on the target has no viewing direction: look down -Z. A view
    // straight up or down has no side axis from Y: use -X, the side axis of
    // such a view tipped slightly towards -Z.
    Vec3 d{0.0f, 0.0f, -1.0f};
    normalizeInto(target - eye, d);
    Vec3 s{-1.0f, 0.0f, 0.0f};
    normalizeInto({d.z, 0.0f, -d.x}, s);
    Vec3 u{0.0f};
    normalizeInto(cross(d, s), u);

    float cr = std::cos(roll), sr = std::sin(roll);
    Vec3 x{s.x * cr - u.x * sr, s.y * cr - u.y * sr, s.z * cr - u.z * sr};
    Vec3 y{s.x * sr + u.x * cr, s.y * sr + u.y * cr, s.z * sr + u.z * cr};
    Vec3 z{-d.x, -d.y, -d.z};

    Mat4 m;
    m[0] = {x.x, y.x, z.x, 0.0f};
    m[1] = {x.y, y.y, z.y, 0.0f};
    m[2] = {x.z, y.z, z.z, 0.0f};
    m[3] = {-dot(eye, x), -dot(eye, y), -dot(eye, z), 1.0f};
    return m;
}

}  // namespace globalstate
