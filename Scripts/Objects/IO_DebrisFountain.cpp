// The debris fountain (DebrisFountain): bursts of up to 50 pieces thrown
// from a line across the object, each with a random yaw, pitch and speed,
// moved by the script along ballistic paths for a fixed flight time; random
// waits separate the bursts, whose number is random or endless.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objcreate.h"
#include "AIfunctions_objhier.h"
#include "AIinterp.h"
#include "AIlog.h"
#include "AItime.h"
#include "FountainVars.h"
#include "IOModelsPrivate.h"
#include "ObjectsKeys.h"
#include "SCRbuiltins.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <cmath>
#include <string_view>

namespace
{
constexpr IO_tdst_Model<sizeof Fountain_Vars / sizeof Fountain_Vars[0]> Model{Fountain_Vars};
// At five pieces a frame, 50 pieces take eleven calls, the last of which places none and starts
// the flight. KeepCode is the answer from AI_OBJDestroy on which DebrisFountain_Remove goes on to
// the next piece.
constexpr int32_t Batch = 5, SoundGroupEffects = 2, KeepCode = 1000;
// Left in the track's node marker before a wait, so that the first call after it can be told from
// an ordinary frame.
constexpr uint32_t WaitResume = 1;
constexpr float Gravity = 9.81f, DegreesToRadians = 0.017453292f;

const SCR_tdst_Var& FV(std::string_view name)
{
    return SCR_Var(Fountain_Vars, name);
}

int32_t& I(char* v, std::string_view name)
{
    return IO_I(v, FV(name));
}

float& F(char* v, std::string_view name)
{
    return IO_F(v, FV(name));
}

MATH_tdst_Vector& Vec(char* v, std::string_view name, uint32_t i)
{
    return *SCR_pVar<MATH_tdst_Vector>(v, FV(name), i);
}

// Two floats a piece in one flat array: column 0 is the speed along the ground, column 1 the speed
// upward. Piece 3 has its upward speed at index 7.
float& Speed(char* v, uint32_t piece, uint32_t column)
{
    return IO_F(v, FV("mf_PieceSpeeds"), piece * 2 + column);
}

OBJ_tdst_GameObject* Piece(char* v, uint32_t i)
{
    return IO_O(v, FV("mo_Pieces"), i).Get();
}

// The pieces the fountain throws: its count, within 0-50.
uint32_t Pieces(char* v)
{
    // Clamped while still signed: -1 cast straight to uint32_t would become a huge count and run
    // past the 50 slots.
    const int32_t n = I(v, "mi_PieceCount");
    return n < 0 ? 0u : (n > static_cast<int32_t>(Fountain_C_MostPieces) ? Fountain_C_MostPieces : uint32_t(n));
}

// Raises a negative low bound to 0, then lifts high to at least low: 5 to 2 becomes 5 to 5, and
// -30 to 30 becomes 0 to 30.
void Repair(float& low, float& high)
{
    low = low < 0.0f ? 0.0f : low;
    high = high < low ? low : high;
}

void Normalise(MATH_tdst_Vector& d)
{
    const float n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A zero vector has no direction and is left as it is, which avoids dividing by zero.
    if (n > 0.0f)
        d = {d.x / n, d.y / n, d.z / n};
}

void Play(OBJ_tdst_GameObject* self, char* v, std::string_view sound)
{
    if (I(v, sound))
        IO_i_Play(self, SoundGroupEffects, I(v, sound));
}

// Puts the next pieces of a burst in place, at most five a frame; the
// frame that places the rest starts the flight.
void fn_LaunchDebrisBatch(OBJ_tdst_GameObject* self, char* v)
{
    const int32_t a = I(v, "mi_PiecesPlaced");
    const int32_t total = static_cast<int32_t>(Pieces(v));
    int32_t n = Batch;
    // 12 pieces go as 5, 5 and 2, and the third call starts the flight. 10 pieces also need a
    // third call, with n = 0, because 10 < 5 + 5 is false.
    if (total < a + Batch)
    {
        n = total - a < 0 ? 0 : total - a;
        I(v, "mi_Launching") = 0;
        // One start time serves the whole burst, so pieces placed in earlier frames wait at their
        // starts until now.
        F(v, "mf_FlightStart") = AI_TIMEGetTime();
        I(v, "mi_InFlight") = 1;
        Play(self, v, "mi_BurstSound");
    }
    const float width = AI_MATHRandomFloat(F(v, "mf_SpreadMin"), F(v, "mf_SpreadMax"));
    MATH_tdst_Vector origin, axis, sight, up;
    AI_OBJGetPos(self, &origin);
    AI_OBJGetHorizontal(self, &axis);
    AI_OBJGetSight(self, &sight);
    AI_OBJGetUp(self, &up);
    // A single piece has no line to spread over: it starts at the centre.
    const float step = total > 1 ? width / static_cast<float>(total - 1) : 0.0f;
    const float half = total > 1 ? width / 2.0f : 0.0f;
    // The line is centred on the fountain: 5 pieces over a width of 4 give a step of 1 and offsets
    // from -2 to 2 along the horizontal axis.
    const MATH_tdst_Vector start = {origin.x - axis.x * half, origin.y - axis.y * half, origin.z - axis.z * half};
    MATH_tdst_Vector flat = {sight.x, sight.y, 0.0f};
    Normalise(flat);
    MATH_tdst_Vector normal;
    AI_MATHVecCross(&flat, &sight, &normal);
    // The angle between the sight and its level projection. It is added to each piece's pitch
    // below, so a tilted fountain throws along its tilt.
    const float e0 = AI_MATHVecAngleSigned(&flat, &sight, &normal);
    for (int32_t i = a; i < a + n; i++)
    {
        const uint32_t k = static_cast<uint32_t>(i);
        OBJ_tdst_GameObject* p = Piece(v, k);
        // A piece that could not be made is skipped.
        if (!p)
            continue;
        // Turning the piece back to the fountain's own frame first keeps the random yaw and pitch
        // from piling up on those of the last burst.
        AI_OBJSetSightAndUp(p, &sight, &up);
        const float d = step * static_cast<float>(i);
        MATH_tdst_Vector& from = Vec(v, "mv_PieceStarts", k);
        from = {start.x + axis.x * d, start.y + axis.y * d, start.z + axis.z * d};
        AI_OBJSetPos(p, &from);
        AI_OBJRotateLocalZ(p, AI_MATHRandomFloat(F(v, "mf_YawMin"), F(v, "mf_YawMax")) * DegreesToRadians);
        MATH_tdst_Vector& dir = Vec(v, "mv_PieceDirections", k);
        // Read after the yaw but before the pitch, then flattened to unit length: the direction
        // holds the heading alone, and the pitch enters through the two speeds.
        AI_OBJGetSight(p, &dir);
        dir.z = 0.0f;
        Normalise(dir);
        const float pitch = AI_MATHRandomFloat(F(v, "mf_PitchMin"), F(v, "mf_PitchMax")) * DegreesToRadians;
        const MATH_tdst_Vector side = {1.0f, 0.0f, 0.0f};
        AI_OBJRotateLocalAxis(p, &side, pitch);
        const float s = AI_MATHRandomFloat(F(v, "mf_SpeedMin"), F(v, "mf_SpeedMax"));
        // A speed of 10 at 30 degrees splits into about 8.66 along the ground and 5 upward.
        Speed(v, k, 0) = s * std::cos(pitch + e0);
        Speed(v, k, 1) = s * std::sin(pitch + e0);
    }
    I(v, "mi_PiecesPlaced") = a + n;
}

// One frame of the flight: each piece on its parabola, looking along its
// motion.
void fn_MoveDebris(char* v)
{
    const float t = AI_TIMEGetTime() - F(v, "mf_FlightStart");
    // The fall since the start, g * t * t / 2, is the same for the whole burst: with a gravity
    // factor of 1 it is 19.62 after 2 seconds.
    const float drop = t * t * (F(v, "mf_GravityFactor") * Gravity) / 2.0f;
    for (uint32_t i = 0; i < Pieces(v); i++)
    {
        OBJ_tdst_GameObject* p = Piece(v, i);
        if (!p)
            continue;
        const MATH_tdst_Vector& from = Vec(v, "mv_PieceStarts", i);
        const MATH_tdst_Vector& dir = Vec(v, "mv_PieceDirections", i);
        const float h = Speed(v, i, 0) * t;
        // Worked out from the stored start and not from the last position, so the frame rate does
        // not change the path and no error builds up.
        const MATH_tdst_Vector at = {from.x + dir.x * h, from.y + dir.y * h, from.z + Speed(v, i, 1) * t - drop};
        MATH_tdst_Vector before;
        AI_OBJGetPos(p, &before);
        AI_OBJSetPos(p, &at);
        MATH_tdst_Vector moved = {at.x - before.x, at.y - before.y, at.z - before.z};
        // Without movement there is no direction to look along, so the piece keeps the sight it
        // has.
        if (moved.x == 0.0f && moved.y == 0.0f && moved.z == 0.0f)
            continue;
        Normalise(moved);
        AI_OBJSetSight(p, &moved);
    }
}
} // namespace

int32_t DebrisFountain_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    Repair(F(v, "mf_SpreadMin"), F(v, "mf_SpreadMax"));
    int32_t& low = I(v, "mi_BurstsMin");
    int32_t& high = I(v, "mi_BurstsMax");
    low = low < 0 ? 0 : low;
    high = high < low ? low : high;
    Repair(F(v, "mf_WaitMin"), F(v, "mf_WaitMax"));
    Repair(F(v, "mf_SpeedMin"), F(v, "mf_SpeedMax"));
    Repair(F(v, "mf_YawMin"), F(v, "mf_YawMax"));
    Repair(F(v, "mf_PitchMin"), F(v, "mf_PitchMax"));
    I(v, "mi_BurstsDone") = 0;
    I(v, "mi_PiecesPlaced") = 0;
    // Run does not look at this number when the fountain is endless, so -1 is just a filler.
    I(v, "mi_BurstsToMake") = I(v, "mi_Endless") ? -1 : AI_MATHRandomInt(low, high);
    if (I(v, "mi_PieceCount") < 1)
        EmptyRoutine("DebrisFountain_Init : no pieces");
    I(v, "mi_Launching") = 1;
    I(v, "mi_InFlight") = 1;
    IO_ListenRemoval(self, AI_pst_FunctionOfKey(Objects_C_Key_DebrisFountain_Remove));
    AI_AITrackSet(2, AI_pst_FunctionOfKey(Objects_C_Key_DebrisFountain_MakePieces));
    return AI_C_Code_CompiledEnd;
}

int32_t DebrisFountain_MakePieces()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    if (I(v, "mi_PieceCount") > static_cast<int32_t>(Fountain_C_MostPieces))
    {
        EmptyRoutine("DebrisFountain_MakePieces : %d pieces, 50 at most", I(v, "mi_PieceCount"));
        I(v, "mi_PieceCount") = static_cast<int32_t>(Fountain_C_MostPieces);
    }
    // All 50 slots are cleared, not just those in use, because a null slot is how the launch, the
    // flight and the removal know to skip a piece.
    for (uint32_t i = 0; i < Fountain_C_MostPieces; i++)
        IO_O(v, FV("mo_Pieces"), i) = nullptr;
    OBJ_tdst_GameObject* source = AI_ActorCodeToObject(IO_O(v, FV("mo_PieceTemplate")).Get());
    // Without a template the slots stay null and the track still moves on to Run, which then goes
    // through its bursts with nothing to move.
    if (source)
    {
        MATH_tdst_Vector sight, at;
        AI_OBJGetSight(self, &sight);
        AI_OBJSetSight(source, &sight);
        AI_OBJGetPos(source, &at);
        for (uint32_t i = 0; i < Pieces(v); i++)
            if (OBJ_tdst_GameObject* c = AI_OBJCreateCopy(source, &at, nullptr))
            {
                AI_OBJMoveToDefaultWorld(c);
                IO_O(v, FV("mo_Pieces"), i) = c;
            }
    }
    AI_AITrackSet(2, AI_pst_FunctionOfKey(Objects_C_Key_DebrisFountain_Run));
    return AI_C_Code_CompiledEnd;
}

// Takes one step a call, and the order of the tests matters: end of a wait, placing, burst over,
// flight. Placing comes before the mi_InFlight test because that flag is still 0 after a wait, and
// the burst would be counted again.
int32_t DebrisFountain_Run()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    Ptr32<AI_tdst_Node>* marker = AI_gp_CurrentTrackNode;
    if (marker && marker->Raw() == WaitResume)
    {
        *marker = Ptr32<AI_tdst_Node>::FromRaw(AI_C_TrackCompiled);
        I(v, "mi_Launching") = 1;
        I(v, "mi_PiecesPlaced") = 0;
        return AI_C_Code_CompiledEnd;
    }
    if (I(v, "mi_Launching"))
    {
        fn_LaunchDebrisBatch(self, v);
        return AI_C_Code_CompiledEnd;
    }
    if (!I(v, "mi_InFlight"))
    {
        // The count is checked after a flight, so a drawn number of 0 gives one burst just as 1
        // does. The increment is skipped when the fountain is endless.
        if (!I(v, "mi_Endless") && ++I(v, "mi_BurstsDone") >= I(v, "mi_BurstsToMake"))
        {
            AI_AITrackStop(2);
            return AI_C_Code_CompiledEnd;
        }
        if (marker)
            *marker = Ptr32<AI_tdst_Node>::FromRaw(WaitResume);
        return AI_TIMEWait(AI_MATHRandomFloat(F(v, "mf_WaitMin"), F(v, "mf_WaitMax")));
    }
    if (AI_TIMEGetTime() < F(v, "mf_FlightStart") + F(v, "mf_FlightTime"))
    {
        fn_MoveDebris(v);
        return AI_C_Code_CompiledEnd;
    }
    // The pieces are neither hidden nor destroyed here: they stay where the last flight frame left
    // them until the next burst puts them back on the line.
    I(v, "mi_InFlight") = 0;
    Play(self, v, "mi_FlightEndSound");
    return AI_C_Code_CompiledEnd;
}

int32_t DebrisFountain_Remove()
{
    char* v = Model.Vars(AI_gpst_CurrentGameObject);
    if (!v)
        return AI_C_Code_CompiledEnd;
    for (uint32_t i = 0; i < Pieces(v); i++)
    {
        OBJ_tdst_GameObject* p = Piece(v, i);
        if (!p)
            continue;
        // Any answer other than KeepCode is handed back at once, and the loop ends there.
        const int32_t code = AI_OBJDestroy(p);
        if (code != KeepCode)
            return code;
    }
    return AI_C_Code_CompiledEnd;
}
