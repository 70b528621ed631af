// The view-spot prop placer (ViewSpotPlacer): a few props per group fill
// the many spots of a level that the camera sees. Props the camera no
// longer sees are hidden and freed; seen spots take a free prop, or the
// group's farthest prop when it is farther from the camera than the spot.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_vcr.h"
#include "IOModelsPrivate.h"
#include "ObjectsKeys.h"
#include "SCRguard.h"
#include "SCRresolve.h"
#include "ViewSpotVars.h"

#include <string_view>

namespace
{
// A run goes from ViewSpotPlacer_Run to Release and then Fill, in that order, so a prop freed in a
// run can be placed again in the same run. Two index tables mirror each other: mi_PropSpot gives
// the spot of a prop, mi_SpotProp the prop of a spot, and -1 means none in both, so a change to
// one needs the matching change to the other. ViewSpotPlacer_Init has to count the groups, props
// and spots and clear both tables before the first run. Init or a message puts the run on track 4.
constexpr IO_tdst_Model<sizeof ViewSpot_Vars / sizeof ViewSpot_Vars[0]> Model{ViewSpot_Vars};
constexpr uint32_t CameraKey = 0xcc000403;
// The start and stop requests come in two forms: a plain type (110, 111) or type 2 with an id
// (206, 207). NoIndex is negative so that it can't be mistaken for a prop or spot index, which
// start at 0.
constexpr int32_t MsgOn = 110, MsgOff = 111, IdOn = 206, IdOff = 207, NoIndex = -1, Track = 4;
// Release and Fill share these two values through Sees, so a prop is hidden and a spot is filled
// by the same test.
constexpr float ConeCosine = 0.7f, ConeRange = 100.0f;

// Variables are found by the name of their row, so renaming a row in ViewSpot_Vars means changing
// the strings in this file too.
const SCR_tdst_Var& VV(std::string_view name)
{
    return SCR_Var(ViewSpot_Vars, name);
}

// The table is flat, one run of ViewSpot_C_Props entries per group: prop 1 of group 2 is entry 2 *
// ViewSpot_C_Props + 1. The prop index must stay below ViewSpot_C_Props, or the entry belongs to
// the next group. The reference lets callers write the entry.
int32_t& PropSpot(char* v, uint32_t group, uint32_t prop)
{
    return IO_I(v, VV("mi_PropSpot"), group * ViewSpot_C_Props + prop);
}

// The reverse of PropSpot, with rows of ViewSpot_C_Spots entries; a spot's row length differs from
// a prop's, so the two strides must not be swapped.
int32_t& SpotProp(char* v, uint32_t group, uint32_t spot)
{
    return IO_I(v, VV("mi_SpotProp"), group * ViewSpot_C_Spots + spot);
}

// The result can be null for an unset slot; Init uses that to find the end of a group's props, and
// Release and Fill test for it.
OBJ_tdst_GameObject* Prop(char* v, uint32_t group, uint32_t prop)
{
    return AI_ActorCodeToObject(IO_O(v, VV("mo_Props"), group * ViewSpot_C_Props + prop).Get());
}

OBJ_tdst_GameObject* Spot(char* v, uint32_t group, uint32_t spot)
{
    return AI_ActorCodeToObject(IO_O(v, VV("mo_Spots"), group * ViewSpot_C_Spots + spot).Get());
}

// Counts read from data, kept within their tables.
uint32_t Count(char* v, std::string_view name, uint32_t i, uint32_t most)
{
    const int32_t n = IO_I(v, VV(name), i);
    // The sign is tested before the cast, because -1 cast to uint32_t is 4294967295 and would be
    // cut to the maximum instead of 0. With a maximum of 8, -3 gives 0, 5 gives 5 and 20 gives 8.
    return n < 0 ? 0u : (uint32_t(n) > most ? most : uint32_t(n));
}

uint32_t Groups(char* v)
{
    const int32_t n = IO_I(v, VV("mi_GroupCount"));
    // The same clamp as in Count, for the single group count: it bounds the outer loops of Release
    // and Fill to the groups the tables have room for.
    return n < 0 ? 0u : (uint32_t(n) > ViewSpot_C_Groups ? ViewSpot_C_Groups : uint32_t(n));
}

bool Sees(OBJ_tdst_GameObject* camera, const MATH_tdst_Vector& point)
{
    // A returned distance of exactly 0 is taken as not seen.
    return AI_OBJGetDistanceInSightCone(camera, &point, ConeCosine, ConeRange, 1) != 0.0f;
}

// The square root is left out since the results are only compared with each other, and squaring
// keeps the order of distances. Points (3, 4, 0) and (0, 0, 0) give 25.
float SqrDistance(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

// Both objects must exist, which Fill checks before it calls. This writes just the new pair of
// entries, so a prop taken from another spot must have that spot's entry cleared first.
void PutOnSpot(char* v, uint32_t group, uint32_t prop, uint32_t spot, bool wasFree)
{
    OBJ_tdst_GameObject* p = Prop(v, group, prop);
    OBJ_tdst_GameObject* s = Spot(v, group, spot);
    MATH_tdst_Vector at, sight;
    AI_OBJGetPos(s, &at);
    AI_OBJGetSight(s, &sight);
    AI_OBJSetPos(p, &at);
    // The move sweeps nothing.
    AI_COLSetZonePrevPosition(p, &at);
    AI_OBJSetSight(p, &sight);
    SpotProp(v, group, spot) = static_cast<int32_t>(prop);
    PropSpot(v, group, prop) = static_cast<int32_t>(spot);
    // A prop taken from another spot was already shown when it was first placed, so only a free
    // one has to be activated and unhidden.
    if (wasFree)
    {
        AI_OBJSetInactive(p, 0);
        AI_OBJSetHidden(p, 0);
    }
}

// The test uses the prop's own current position, not that of its spot, so a prop that has moved
// off its spot is judged by where it is now.
void Release(char* v, OBJ_tdst_GameObject* camera)
{
    for (uint32_t g = 0; g < Groups(v); g++)
        for (uint32_t j = 0; j < Count(v, "mi_PropCounts", g, ViewSpot_C_Props); j++)
        {
            const int32_t spot = PropSpot(v, g, j);
            OBJ_tdst_GameObject* p = Prop(v, g, j);
            if (spot < 0 || !p)
                continue;
            MATH_tdst_Vector at;
            AI_OBJGetPos(p, &at);
            if (Sees(camera, at))
                continue;
            AI_OBJSetInactive(p, 1);
            AI_OBJSetHidden(p, 1);
            // The prop is freed even when its stored spot lies outside the table; the check just
            // keeps the write to the spot's entry within bounds.
            if (spot < int32_t(ViewSpot_C_Spots))
                SpotProp(v, g, uint32_t(spot)) = NoIndex;
            PropSpot(v, g, j) = NoIndex;
        }
}

void Fill(char* v, OBJ_tdst_GameObject* camera)
{
    MATH_tdst_Vector eye;
    AI_OBJGetPos(camera, &eye);
    for (uint32_t g = 0; g < Groups(v); g++)
    {
        const uint32_t props = Count(v, "mi_PropCounts", g, ViewSpot_C_Props);
        for (uint32_t c = 0; c < Count(v, "mi_SpotCounts", g, ViewSpot_C_Spots); c++)
        {
            OBJ_tdst_GameObject* s = Spot(v, g, c);
            // A group without props is skipped here because the search for the farthest prop below
            // starts from prop 0 and takes for granted that it has an entry.
            if (SpotProp(v, g, c) != NoIndex || !s || !props)
                continue;
            MATH_tdst_Vector at;
            AI_OBJGetPos(s, &at);
            if (!Sees(camera, at))
                continue;
            int32_t free = NoIndex;
            // The search ends at the first free prop that has an object, so low indexes are used
            // first.
            for (uint32_t j = 0; j < props && free == NoIndex; j++)
                if (PropSpot(v, g, j) == NoIndex && Prop(v, g, j))
                    free = int32_t(j);
            if (free != NoIndex)
            {
                PutOnSpot(v, g, uint32_t(free), c, true);
                continue;
            }
            uint32_t farthest = 0;
            for (uint32_t j = 0; j < props; j++)
            {
                // A missing prop is given the camera's position and so a distance of 0, which
                // can't beat a prop standing farther away.
                MATH_tdst_Vector p = eye;
                if (OBJ_tdst_GameObject* o = Prop(v, g, j))
                    AI_OBJGetPos(o, &p);
                // The distances are scratch values, indexed by prop alone and rewritten for each
                // spot that gets this far, so they carry nothing from one group to the next.
                float& d = IO_F(v, VV("mf_PropDistances"), j);
                d = SqrDistance(p, eye);
                // The comparison is strict, so of two equally far props the one with the lower
                // index is kept.
                if (d > IO_F(v, VV("mf_PropDistances"), farthest))
                    farthest = j;
            }
            // The prop moves only if that brings it nearer. With the farthest prop 50 units away
            // (2500), a spot at 30 (900) takes it and a spot at 60 (3600) does not. On equal
            // distances it stays, which keeps it from hopping between equally distant spots. The
            // null check covers a group whose entries all lack an object.
            if (IO_F(v, VV("mf_PropDistances"), farthest) <= SqrDistance(at, eye) || !Prop(v, g, farthest))
                continue;
            // The old spot has to be read and cleared before PutOnSpot overwrites the prop's
            // entry; otherwise that spot would still look occupied and Fill would skip it.
            const int32_t old = PropSpot(v, g, farthest);
            if (old >= 0 && old < int32_t(ViewSpot_C_Spots))
                SpotProp(v, g, uint32_t(old)) = NoIndex;
            PutOnSpot(v, g, farthest, c, false);
        }
    }
}
} // namespace

int32_t ViewSpotPlacer_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    AI_VCRStopObjectTrack(self);
    IO_I(v, VV("mi_GroupCount")) = 0;
    // The counts of all groups are zeroed first, because the loop below stops at the first group
    // without a prop and would leave old counts in the groups after it.
    for (uint32_t g = 0; g < ViewSpot_C_Groups; g++)
        IO_I(v, VV("mi_PropCounts"), g) = IO_I(v, VV("mi_SpotCounts"), g) = 0;
    // A group exists if its prop 0 is set, and the first group without one ends the list, even if
    // later groups have props.
    for (uint32_t g = 0; g < ViewSpot_C_Groups && Prop(v, g, 0); g++)
    {
        IO_I(v, VV("mi_GroupCount"))++;
        uint32_t props = 0;
        // The props must be listed without gaps: with slots 0, 1 and 2 set and 3 empty the count
        // is 3, whatever follows. The spots below are counted the same way.
        for (; props < ViewSpot_C_Props && Prop(v, g, props); props++)
            PropSpot(v, g, props) = NoIndex;
        uint32_t spots = 0;
        for (; spots < ViewSpot_C_Spots && Spot(v, g, spots); spots++)
            SpotProp(v, g, spots) = NoIndex;
        IO_I(v, VV("mi_PropCounts"), g) = int32_t(props);
        IO_I(v, VV("mi_SpotCounts"), g) = int32_t(spots);
    }
    if (IO_I(v, VV("mi_StartAtInit")))
    {
        // The flag is raised here as well as in ViewSpotPlacer_Messages, so a start message that
        // comes after an automatic start is ignored.
        IO_I(v, VV("mi_Started")) = 1;
        AI_AITrackSet(Track, AI_pst_FunctionOfKey(Objects_C_Key_ViewSpotPlacer_Run));
    }
    AI_MSGAddMessageBox(self);
    return AI_C_Code_CompiledEnd;
}

int32_t ViewSpotPlacer_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        if ((m.i_Type == MsgOn || (m.i_Type == 2 && m.i_Id == IdOn)) && !IO_I(v, VV("mi_Started")))
        {
            IO_I(v, VV("mi_Started")) = 1;
            AI_AITrackSet(Track, AI_pst_FunctionOfKey(Objects_C_Key_ViewSpotPlacer_Run));
        }
        else if (m.i_Type == MsgOff || (m.i_Type == 2 && m.i_Id == IdOff))
            AI_AITrackStop(Track);
    }
    return AI_C_Code_CompiledEnd;
}

int32_t ViewSpotPlacer_Run()
{
    char* v = Model.Vars(AI_gpst_CurrentGameObject);
    OBJ_tdst_GameObject* camera = SCR_pst_ObjectOfKey(CameraKey);
    // Without the camera object the run changes nothing: props stay shown or hidden as they were,
    // and the camera is looked up again on the next run.
    if (!v || !camera)
        return AI_C_Code_CompiledEnd;
    Release(v, camera);
    Fill(v, camera);
    return AI_C_Code_CompiledEnd;
}
