// Doubles of what the cinematic models ask outside the scripts: the event
// tracks, the music position and clock sync, the pad, effect 1023, music
// stops and movie requests. Each test starts from PathDoubles::Reset().
#pragma once

#include "AIstruct.h"
#include "Math/MATHstruct.h"

#include <cstdint>
#include <set>
#include <vector>

struct OBJ_tdst_GameObject;

struct PathDoubles
{
    struct Flash
    {
        int32_t Colour;
        float A, B, C;
    };
    struct Movie
    {
        int32_t Kind, Number;
    };
    // The event tracks: stopped or playing, their time.
    static inline bool TracksStopped = false;
    static inline float TrackTime = 0.0f;
    static inline int32_t PlayAll = 0, StopAll = 0;
    // Seconds into the music; 0 with sound off, negative without music.
    static inline float MusicPosition = -1.0f;
    static inline int32_t Syncs = 0, Unsyncs = 0;
    static inline std::vector<int32_t> MusicStops;
    static inline std::vector<Flash> Flashes;
    static inline std::vector<Movie> Movies;
    // World 0's objects disabled and enabled (the masks), and the objects
    // resumed since.
    static inline std::vector<int32_t> Disabled, Enabled;
    static inline std::vector<OBJ_tdst_GameObject*> Resumed;
    // The camera's ray and segment tests: whether they hit.
    static inline bool RayHits = false;
    // Every broadcast, with its sender.
    static inline std::vector<AI_tdst_Message> Broadcasts;
    // Pad 0: actions held and just pressed; the two sticks.
    static inline std::set<int32_t> Held, JustPressed;
    static inline MATH_tdst_Vector MoveStick{}, LookStick{};

    static void Reset()
    {
        TracksStopped = false;
        TrackTime = 0.0f;
        PlayAll = StopAll = Syncs = Unsyncs = 0;
        MusicPosition = -1.0f;
        MusicStops.clear();
        Flashes.clear();
        Movies.clear();
        Broadcasts.clear();
        RayHits = false;
        Disabled.clear();
        Enabled.clear();
        Resumed.clear();
        Held.clear();
        JustPressed.clear();
        MoveStick = LookStick = MATH_tdst_Vector{};
    }
};
