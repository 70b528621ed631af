// Running the hero about the hint yard in short strides. Each stride holds
// the keys that run him toward a point for a fixed stretch of the game's
// clock and lets go of them there, so a test that looks late on a loaded
// machine does not run him on past the point. The keys are picked from
// where the camera looks along (its place is traced with his): the keys go
// by the view, and a turn held with W and A or D alone swings him round in
// a wide circle that may end against a wall.
#pragma once

#include "Screenshot.h"
#include "SteppedRun.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>

namespace apptest
{
// The settings that trace the camera object with the hero.
inline std::pair<std::string, std::string> YardCameraTrace(uint32_t cameraKey)
{
    char key[16];
    std::snprintf(key, sizeof key, "%08x", cameraKey);
    return {"VAREK_TRACE_OBJECT", key};
}

// The keys (W, A or D, or W with one of them) whose direction in the view
// lies nearest the way from the hero to the point, the view running from
// the camera to the hero. With `backKeys`, a point behind in the view that
// he already faces within a quarter turn takes S (alone or with A or D):
// he runs on toward the camera without turning on the spot, where A or D
// alone would run him round it.
inline std::string YardStrideKeys(const MainActorPlace& hero, const std::array<float, 3>& camera, float x, float y,
                                  bool backKeys = false)
{
    float fx = hero.At[0] - camera[0], fy = hero.At[1] - camera[1];
    const float f = std::hypot(fx, fy);
    if (f < 1e-3f)
        fx = hero.Facing[0], fy = hero.Facing[1];
    else
        fx /= f, fy /= f;
    const float dx = x - hero.At[0], dy = y - hero.At[1];
    // The view's right: its forward turned a quarter clockwise.
    const float ahead = fx * dx + fy * dy, right = fy * dx - fx * dy;
    constexpr float kPi = 3.14159265f;
    const int octant = int(std::lround(std::atan2(right, ahead) / (kPi / 4))) & 7;
    // Behind him: a quarter turn to that side, a stride at a time (a short
    // press back starts his turn on the spot and each let-go cuts it).
    static const char* const keys[8] = {"W", "W D", "D", "D", "", "A", "A", "W A"};
    static const char* const back[8] = {"W", "W D", "D", "S D", "S", "S A", "A", "W A"};
    if (backKeys && hero.Facing[0] * dx + hero.Facing[1] * dy > 0.0f)
        return back[octant];
    return octant == 4 ? (right >= 0.0f ? "D" : "A") : keys[octant];
}

// The camera's place at the last shot, from its own trace line
// (VAREK_TRACE_CAMERA), for walks that trace another object; false when
// none was told.
inline bool CameraFromTrace(const SteppedRun& run, std::array<float, 3>* at)
{
    const std::string out = run.Out();
    const size_t line = out.rfind("Varek: camera at ");
    return line != std::string::npos &&
           std::sscanf(out.c_str() + line, "Varek: camera at %f %f %f", &(*at)[0], &(*at)[1], &(*at)[2]) == 3;
}

// Where the camera looked at the last shot, from the same line.
inline bool CameraSightFromTrace(const SteppedRun& run, std::array<float, 3>* sight)
{
    const std::string out = run.Out();
    const size_t line = out.rfind("Varek: camera at ");
    return line != std::string::npos && std::sscanf(out.c_str() + line, "Varek: camera at %*f %*f %*f facing %f %f %f",
                                                    &(*sight)[0], &(*sight)[1], &(*sight)[2]) == 3;
}

class YardWalk
{
public:
    explicit YardWalk(SteppedRun& run) : m_Run(run) {}
    virtual ~YardWalk() = default;

    // A shot `after` game seconds on, with where he and the camera are.
    virtual bool Look(double after)
    {
        for (int i = 0; i < 100; i++)
        {
            Shot = m_Run.Shoot(after);
            if (!Shot.Valid())
                return false;
            if (m_Run.MainActor(&Place) && m_Run.TracedObject(&Camera) &&
                (!SteerBySight || CameraSightFromTrace(m_Run, &Sight)))
            {
                char text[64];
                std::snprintf(text, sizeof text, " (%.2f %.2f %.2f)", Place.At[0], Place.At[1], Place.At[2]);
                Seen += text;
                return true;
            }
        }
        return false;
    }
    // Strides toward the point until `there` holds of his place: running
    // straight at it, longer the further it is (he starts each stride from
    // a stand); turning, a third of a second; a sixth within 2 m of it.
    template <class There> bool StrideTo(float x, float y, There there, int strides = 120)
    {
        for (int i = 0; i < strides; i++)
        {
            if (there(Place))
                return true;
            // The keys go by the camera's sight: a point behind him along it
            // stands for the camera.
            const std::array<float, 3> from =
                SteerBySight ? std::array<float, 3>{Place.At[0] - Sight[0], Place.At[1] - Sight[1], Place.At[2]}
                             : Camera;
            const std::string held = YardStrideKeys(Place, from, x, y, SteerBySight);
            const float far = std::hypot(x - Place.At[0], y - Place.At[1]);
            const double stride = far < 2.0f ? 0.17 : held != "W" ? 0.33 : far < 4.0f ? 0.4 : 0.8;
            std::istringstream keys(held);
            char up[32];
            std::snprintf(up, sizeof up, "+%.2f key up ", stride);
            std::string downs, ups;
            for (std::string k; keys >> k;)
                downs += "0 key down " + k + "\n", ups += up + k + "\n";
            m_Run.Keys(downs + ups);
            if (!Look(stride))
                return false;
        }
        return there(Place);
    }
    // Whether he stands within `reach` of the point on each axis.
    static bool Near(const MainActorPlace& p, float x, float y, float reach)
    {
        return std::abs(p.At[0] - x) < reach && std::abs(p.At[1] - y) < reach;
    }
    std::string SeenLast(size_t n = 1500) const { return Seen.substr(Seen.size() > n ? Seen.size() - n : 0); }

    MainActorPlace Place;
    std::array<float, 3> Camera{};
    // Strides steer by where the camera looks rather than by where it
    // stands (the run traces the camera, VAREK_TRACE_CAMERA), and may run
    // him back toward it: for a view that stays where it is while he walks
    // away from it or toward it.
    bool SteerBySight = false;
    std::array<float, 3> Sight{};
    Screenshot Shot;
    std::string Seen;

protected:
    SteppedRun& m_Run;
};
} // namespace apptest
