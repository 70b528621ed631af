// The drone manager of the villain's copies: their list of at most five,
// the per-frame cache of where they and the hero stand, and the places on a
// ring around the hero that it hands each copy.
#include "AIcompiled.h"
#include "AIinterp.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "VillainKeys.h"
#include "VillainPrivate.h"

#include <algorithm>

namespace
{
constexpr int32_t MaxDrones = static_cast<int32_t>(Drone_C_MaxDrones);

// The count as the list can hold it (the variable comes from data).
int32_t Count(char* m)
{
    return std::clamp(DM_INT("mi_DroneCount"), 0, MaxDrones);
}

float Dist2(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    const MATH_tdst_Vector d = VL_st_Sub(a, b);
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

void SetCoordination(OBJ_tdst_GameObject* manager, bool on)
{
    SCR_tdst_ProcGuard guard(manager);
    if (!guard)
        return;
    if (!on)
    {
        AI_AITrackStop(3);
        return;
    }
    // The attack turns run while drones are listed (a model without the
    // function has none).
    if (AI_tdst_Function* f = AI_pst_FunctionOfKey(Villain_C_Key_Orvane_Combat_Manager_Coordinate))
        AI_AITrackSet(3, f);
}
} // namespace

void fnv_Register_Drone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* drone)
{
    VL_ENTER(manager, m, );
    const int32_t n = Count(m);
    if (n >= MaxDrones)
    {
        VL_Report("Trying to register a Orvane in the combat manager and the list is full.", drone);
        return;
    }
    DM_OBJ("mo_Drones", static_cast<uint32_t>(n)) = drone;
    DM_INT("mi_DroneCount") = n + 1;
    SetCoordination(self, true);
}

void fnv_Unregister_Drone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* drone)
{
    VL_ENTER(manager, m, );
    int32_t index = -1;
    fni_Find_Drone_Index(self, &index, drone);
    if (index < 0)
        return;
    const int32_t n = Count(m);
    for (int32_t i = index; i + 1 < n; i++)
    {
        const uint32_t to = static_cast<uint32_t>(i), from = to + 1;
        DM_OBJ("mo_Drones", to) = DM_OBJ("mo_Drones", from);
        DM_VEC("mv_DroneSights", to) = DM_VEC("mv_DroneSights", from);
        DM_VEC("mv_DronePositions", to) = DM_VEC("mv_DronePositions", from);
    }
    DM_OBJ("mo_Drones", static_cast<uint32_t>(n - 1)) = nullptr;
    DM_INT("mi_DroneCount") = n - 1;
    if (n - 1 == 0)
        SetCoordination(self, false);
}

void fni_Find_Drone_Index(OBJ_tdst_GameObject* manager, int32_t* index, OBJ_tdst_GameObject* drone)
{
    *index = -1;
    VL_ENTER(manager, m, );
    const int32_t n = Count(m);
    for (int32_t i = 0; i < n; i++)
    {
        if (VL_b_Same(DM_OBJ("mo_Drones", static_cast<uint32_t>(i)), drone))
        {
            *index = i;
            return;
        }
    }
    VL_Report("Orvane_Combat_Manager : _Orvane_Combat_Manager.fct : fni_Find_Drone_Index(...) : Trying to access a "
              "drone that is not in the drone list.",
              self);
}

void fni_Get_Drone_Count(OBJ_tdst_GameObject* manager, int32_t* out)
{
    *out = 0;
    VL_ENTER(manager, m, );
    *out = Count(m);
}

void fnv_Get_Ring_Place(OBJ_tdst_GameObject* manager, MATH_tdst_Vector* out, OBJ_tdst_GameObject* drone,
                        const MATH_tdst_Vector*)
{
    *out = {};
    VL_ENTER(manager, m, );
    int32_t index = -1;
    fni_Find_Drone_Index(self, &index, drone);
    // A drone outside the list gets no place: the caller falls back.
    if (index < 0)
        return;
    const MATH_tdst_Vector target = DM_VEC("mv_TargetPos");
    if (DM_INT("mb_PlacesValid") && Dist2(DM_VEC("mv_PlacesTarget"), target) < 2.0f)
    {
        *out = DM_VEC("mv_RingPlaces", static_cast<uint32_t>(index));
        return;
    }
    DM_INT("mb_PlacesValid") = 1;
    DM_VEC("mv_PlacesTarget") = target;
    fnv_Arrange_Drones(self, out, index);
}

void fnv_Arrange_Drones(OBJ_tdst_GameObject* manager, MATH_tdst_Vector* out, int32_t a)
{
    *out = {};
    VL_ENTER(manager, m, );
    const int32_t n = Count(m);
    if (n == 0)
        return;
    const MATH_tdst_Vector t = DM_VEC("mv_TargetPos");
    MATH_tdst_Vector pos[MaxDrones];
    for (int32_t i = 0; i < n; i++)
        pos[i] = DM_VEC("mv_DronePositions", static_cast<uint32_t>(i));

    // The leader: the last drone fighting the hero, else the nearest.
    int32_t d = -1;
    for (int32_t i = 0; i < n; i++)
    {
        int32_t opponent = 0;
        if (i != a)
            fni_Is_Hero_Opponent(DM_OBJ("mo_Drones", static_cast<uint32_t>(i)), &opponent);
        if (opponent == 1)
            d = i;
    }
    if (d < 0)
    {
        float best = 100000000.0f;
        for (int32_t i = 0; i < n; i++)
        {
            const float q = VL_f_Flat2(self, pos[i], t);
            if (q < best)
            {
                best = q;
                d = i;
            }
        }
        d = std::max(d, 0);
    }

    // Candidate points: the leader's, the others turned around the hero.
    const float step = 6.283185f / static_cast<float>(n);
    const MATH_tdst_Vector toLeader = VL_st_Sub(pos[d], t);
    const MATH_tdst_Vector ring = VL_st_Rescaled(toLeader, 2.5f);
    MATH_tdst_Vector p[MaxDrones];
    int32_t c = 1;
    for (int32_t i = 0; i < n; i++)
    {
        if (i == d)
            continue;
        MATH_tdst_Vector axis{0, 0, 1}, turned{};
        AI_MATHVecRotateAxis(&ring, &axis, static_cast<float>(c++) * step, &turned);
        p[i] = VL_st_Add(t, turned);
    }
    const float q = Dist2(pos[d], t);
    p[d] = (q < 9.0f || q > 16.0f) ? VL_st_Add(t, ring) : pos[d];

    // Each of the first two points goes to the drone nearest it; the third
    // to the remaining one of the first three drones; the fourth and fifth
    // to the drones left, in list order.
    bool used[MaxDrones] = {};
    int32_t x[MaxDrones];
    for (int32_t j = 0; j < n; j++)
    {
        int32_t pick = -1;
        if (j < 2)
        {
            float best = 9999999.0f;
            for (int32_t i = 0; i < n; i++)
            {
                const float dist = Dist2(pos[i], p[j]);
                if (!used[i] && dist < best)
                {
                    best = dist;
                    pick = i;
                }
            }
        }
        const int32_t scan = j == 2 ? std::min(n, 3) : n;
        for (int32_t i = 0; pick < 0 && i < scan; i++)
            if (!used[i])
                pick = i;
        for (int32_t i = 0; pick < 0 && i < n; i++)
            if (!used[i])
                pick = i;
        used[pick] = true;
        x[j] = pick;
    }
    for (int32_t j = 0; j < n; j++)
        DM_VEC("mv_RingPlaces", static_cast<uint32_t>(j)) = p[x[j]];
    if (a >= 0 && a < n)
        *out = DM_VEC("mv_RingPlaces", static_cast<uint32_t>(a));
}

int32_t Orvane_Combat_Manager_EnableMessages()
{
    if (AI_gpst_CurrentGameObject)
        AI_MSGAddMessageBox(AI_gpst_CurrentGameObject);
    return AI_C_Code_CompiledEnd;
}

int32_t Orvane_Combat_Manager_Init()
{
    VL_tdst_State s;
    if (!s)
        return AI_C_Code_CompiledEnd;
    char* m = s.vars;
    DM_OBJ("mo_Target") = AI_AIGetMainActor(0);
    return AI_C_Code_CompiledEnd;
}

int32_t Orvane_Combat_Manager_Update()
{
    VL_tdst_State s;
    if (!s)
        return AI_C_Code_CompiledEnd;
    char* m = s.vars;
    const float now = VL_f_Now();
    if (now - DM_FLOAT("mf_PlacesTime") >= DM_FLOAT("mf_PlacesPeriod"))
    {
        DM_FLOAT("mf_PlacesTime") = now;
        DM_INT("mb_PlacesValid") = 0;
    }
    OBJ_tdst_GameObject* target = DM_OBJ("mo_Target");
    DM_VEC("mv_TargetPos") = VL_st_Pos(target);
    DM_VEC("mv_TargetSight") = VL_st_Sight(target);
    // The list is packed: the cache stops at the first empty slot.
    for (uint32_t i = 0; i < Drone_C_MaxDrones; i++)
    {
        OBJ_tdst_GameObject* drone = DM_OBJ("mo_Drones", i);
        if (!drone)
            break;
        DM_VEC("mv_DronePositions", i) = VL_st_Pos(drone);
        DM_VEC("mv_DroneSights", i) = VL_st_Sight(drone);
    }
    return AI_C_Code_CompiledEnd;
}
