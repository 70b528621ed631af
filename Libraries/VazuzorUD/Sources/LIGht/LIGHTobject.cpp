// Lights of whole objects: which lights reach an object, the three it keeps
// (faded in and out for moving objects), its ambient colour, and the lighting
// of its vertices in software or by the driver.
#include "LIGHTobject.h"

#include <cmath>

#include "CLRops.h"
#include "COLinter.h"
#include "DISdata.h"
#include "DISwork.h"
#include "DRVservices.h"
#include "GEOmetric/GEOstruct.h"
#include "LGTstruct.h"
#include "LIGHTchoice.h"
#include "LIGHTstate.h"
#include "LIGHTvertex.h"
#include "LOAhandle.h"
#include "Math/MATHmatrix.h"
#include "Math/MATHvector.h"
#include "OBJstruct.h"
#include "TEXture/TEXprivate.h"
#include "VISstruct.h"

// Decides which lights affect an object and applies them to its vertex colours. For drawing, the
// ambient step runs first and leaves its shadow and transition result in LIGHT_gst_Shading, the
// light collection filters by that, and the strongest three land in the picked globals, from which
// the vertices are then lit. Each light is moved into the object's space and written to the shared
// LIGHT_gst_Context before a software routine or the driver is called. A separate per-object state
// holds lights through handles, either fixed as a snapshot or faded from update to update.
LIGHT_tdst_Shading LIGHT_gst_Shading;
// Overwritten by every LIGHT_PickForObject call, including the one made for a snapshot, so an
// object has to be lit before lights are picked for another.
OBJ_tdst_GameObject* LIGHT_gapst_Picked[3];
uint32_t LIGHT_gul_NbPicked;

namespace
{
constexpr uint32_t LIGHT_C_AmbientFlag_Shadow = 1u << 22;
// Above anything the collection can produce, since its importances end at 3 * 255 = 765.
constexpr float LIGHT_C_FullImportance = 1000000.0f;

const MATH_tdst_Vector& LIGHT_Position(const OBJ_tdst_GameObject* o)
{
    return OBJ_pst_GetGlobalMatrix(o)->st_T;
}

// An omni flagged as direct counts too, so both are dropped together when the object is in shadow.
bool LIGHT_IsDirectional(const LGT_tdst_Light* l)
{
    const uint32_t kind = LGT_ul_Kind(l);
    return kind == LIGHT_C_Kind_Direct || (kind == LIGHT_C_Kind_Omni && (l->ul_Flags & LIGHT_C_Flag_OmniAsDirect));
}

// 1 within near, falling to 0 at far, from the light's distance e past the object's radius.
float LIGHT_DistanceWeight(const LGT_tdst_Light* l, float e)
{
    if (e > l->f_Far)
        return 0.0f;
    // Linear in distance: with near 10 and far 30, e = 15 gives 0.75.
    if (e > l->f_Near)
        return l->f_Far > l->f_Near ? (l->f_Far - e) / (l->f_Far - l->f_Near) : 0.0f;
    return 1.0f;
}

// Stores the pointer for use now and a handle from which later updates find the light again. The
// state owns the handle until LOA_Handle_Release.
void LIGHT_Handle(LIGHT_tdst_ObjectLights* s, uint32_t i, OBJ_tdst_GameObject* light)
{
    s->apst_Light[i] = light;
    s->apst_Handle[i] = LOA_Handle_GetByAddress(host::Addr32(light));
}

// The light object the handle still resolves to, or null.
OBJ_tdst_GameObject* LIGHT_Resolve(const LOA_tdst_Handle* h)
{
    if (!h)
        return nullptr;
    // Starts at 0 so that a lookup which writes nothing does not leave a random address.
    uint32_t address = 0;
    LOA_Handle_GetAddress(h, &address);
    return host::FromAddr32<OBJ_tdst_GameObject>(address);
}

// Neither path receives the light itself, so LIGHT_gst_Context must be filled before the call. The
// hardware path ignores both arrays.
void LIGHT_Hand(bool hard, uint32_t code, void (*software)(uint32_t*, const MATH_tdst_Vector*), uint32_t* colours,
                const MATH_tdst_Vector* normals)
{
    if (hard)
        PCVertexShaderState::AddLight(code);
    else
        software(colours, normals);
}
} // namespace

int32_t LIGHT_TestObject(const OBJ_tdst_GameObject* o, const OBJ_tdst_GameObject* lo, const LGT_tdst_Light* l,
                         uint32_t mask)
{
    if (LIGHT_Excluded(l, mask))
        return 0;
    COL_tdst_MinMax box;
    // An object without a box cannot be tested for range, so the light is accepted.
    if (!LGT_ObjectBox(o, &box))
        return 1;
    const uint32_t kind = LGT_ul_Kind(l);
    const MATH_tdst_Vector& p = LIGHT_Position(lo);
    if (kind == LIGHT_C_Kind_Omni)
        return COL_SphereOverlapsBox(&p, l->f_Far, &box.st_Min, &box.st_Max) ? 1 : 0;
    if (kind == LIGHT_C_Kind_Spot)
    {
        // A spot shines along the negative y axis of its matrix.
        const MATH_tdst_Vector& y = OBJ_pst_GetGlobalMatrix(lo)->st_Y;
        const MATH_tdst_Vector sight = {-y.x, -y.y, -y.z};
        MATH_tdst_Vector diagonal;
        VEC_Sub(&diagonal, &box.st_Max, &box.st_Min);
        // The object is taken as a sphere around its position with the whole diagonal as radius,
        // not half. The position need not be the box centre, and from any place inside the box the
        // full diagonal still reaches every corner. A box of 3 by 4 by 12 gives radius 13.
        return COL_SphereOverlapsCone(&LIGHT_Position(o), VEC_Length(&diagonal), &p, &sight, l->f_Far, l->f_Factor2)
                   ? 1
                   : 0;
    }
    // The remaining kinds have no range test; only the group mask keeps them out.
    return 1;
}

void LIGHT_CollectForObject(const DISP_tdst_LightList* list, const OBJ_tdst_GameObject* o,
                            OBJ_tdst_GameObject** lightsOut, float* importancesOut, uint32_t* countOut, uint32_t mask,
                            const MATH_tdst_Vector* point, float radius)
{
    *countOut = 0;
    if (!list || !list->dpst_Lights)
        return;
    // Both output arrays must hold LIGHT_C_MaxCandidates entries. Once they are full, later lights
    // of the list are not looked at, however strong.
    for (uint32_t i = 0; i < list->ul_Count && *countOut < LIGHT_C_MaxCandidates; i++)
    {
        auto* lo = static_cast<OBJ_tdst_GameObject*>(list->dpst_Lights[i].Get());
        const LGT_tdst_Light* l = LIGHT_RecordOf(lo);
        if (!l || !LIGHT_TestObject(o, lo, l, mask))
            continue;
        // Reads the shadow flag left by the last ambient computation, which therefore has to be
        // the one for this object.
        if (LIGHT_gst_Shading.b_InShadow && LIGHT_IsDirectional(l) && !(l->ul_Flags & LIGHT_C_Flag_InShadow))
            continue;
        float w = 1.0f;
        const uint32_t kind = LGT_ul_Kind(l);
        if (kind == LIGHT_C_Kind_Omni || kind == LIGHT_C_Kind_Spot)
        {
            // Distance is measured to the surface of the reference sphere. A light 25 away from a
            // sphere of radius 5, with near 10 and far 30, has e = 20 and weight 0.5.
            const float e = VEC_Distance(&LIGHT_Position(lo), point) - radius;
            w = LIGHT_DistanceWeight(l, e > 0.0f ? e : 0.0f);
        }
        const uint32_t c = l->ul_Color;
        lightsOut[*countOut] = lo;
        // The importance is the weight times the sum of the three low colour bytes; the top byte
        // is ignored. Bytes 255, 128 and 0 at weight 0.5 give 191.5.
        importancesOut[*countOut] = w * static_cast<float>((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF));
        (*countOut)++;
    }
}

void LIGHT_UpdateObjectLights(const DISP_tdst_LightList* list, const OBJ_tdst_GameObject* o, LIGHT_tdst_ObjectLights* s,
                              uint32_t mask, const MATH_tdst_Vector* point, float radius)
{
    // Read before the flag is set at the end, since the first update treats new lights
    // differently.
    const bool first = !(s->uc_Flags & LIGHT_C_ObjFlag_Init);
    // The stored pointers date from an earlier update and the light may be gone by now, so each is
    // looked up again before any comparison.
    for (uint32_t i = 0; i < s->uw_NbLights; i++)
        s->apst_Light[i] = LIGHT_Resolve(s->apst_Handle[i]);
    OBJ_tdst_GameObject* candidates[LIGHT_C_MaxCandidates];
    float importance[LIGHT_C_MaxCandidates];
    uint32_t n = 0;
    LIGHT_CollectForObject(list, o, candidates, importance, &n, mask, point, radius);
    float held[4] = {};
    for (uint32_t i = 0; i < s->uw_NbLights; i++)
    {
        // A held light missing from the candidates keeps this value; one that was found gets its
        // fresh importance.
        held[i] = LIGHT_C_FullImportance;
        for (uint32_t k = 0; k < n; k++)
            if (candidates[k] == s->apst_Light[i].Get())
                held[i] = importance[k];
    }
    OBJ_tdst_GameObject* best[3];
    float bestImportance[3];
    uint32_t nbBest = 0;
    LIGHT_PickStrongest(candidates, importance, n, best, bestImportance, &nbBest);
    // Fading comes before the states are revised, so a change of state made below is first seen by
    // the fade of the next update. The held array is indexed by the slots as they stand before
    // this call and is not used after it.
    LIGHT_FadeObjectLights(s, held);
    for (uint32_t i = 0; i < s->uw_NbLights; i++)
    {
        bool chosen = false;
        for (uint32_t k = 0; k < nbBest; k++)
            chosen |= best[k] == s->apst_Light[i].Get();
        // Only the state turns round; the fade level is left alone, so a light chosen again
        // brightens from where it was instead of jumping. A light already full or fading in stays
        // as it is.
        if (chosen && s->auc_State[i] == LIGHT_C_State_FadingOut)
            s->auc_State[i] = LIGHT_C_State_FadingIn;
        else if (!chosen)
            s->auc_State[i] = LIGHT_C_State_FadingOut;
    }
    // Lights fading out still occupy their slots. With A, B and C held and A, B and D strongest, C
    // starts to fade out and D has to wait until an update finds fewer than three held.
    for (uint32_t k = 0; k < nbBest && s->uw_NbLights < LIGHT_C_MaxChosen; k++)
    {
        bool held = false;
        for (uint32_t i = 0; i < s->uw_NbLights; i++)
            held |= s->apst_Light[i].Get() == best[k];
        if (held)
            continue;
        const uint32_t i = s->uw_NbLights++;
        LIGHT_Handle(s, i, best[k]);
        // On the first update lights start at full strength, so a new object does not appear dark
        // and then brighten; later additions start at 0.
        s->af_Fade[i] = first ? 1.0f : 0.0f;
        s->auc_State[i] = first ? LIGHT_C_State_Full : LIGHT_C_State_FadingIn;
    }
    s->uc_Flags |= LIGHT_C_ObjFlag_Init;
}

uint32_t LIGHT_PickForObject(const DISP_tdst_LightList* list, const OBJ_tdst_GameObject* o,
                             const MATH_tdst_Vector* point, float radius, uint32_t mask)
{
    OBJ_tdst_GameObject* candidates[LIGHT_C_MaxCandidates];
    float importance[LIGHT_C_MaxCandidates];
    uint32_t n = 0;
    LIGHT_CollectForObject(list, o, candidates, importance, &n, mask, point, radius);
    // Needed as an output of the picker; only the lights and their count are kept.
    float picked[3];
    LIGHT_PickStrongest(candidates, importance, n, LIGHT_gapst_Picked, picked, &LIGHT_gul_NbPicked);
    return LIGHT_gul_NbPicked;
}

// The caller owns the result and gives it back through LIGHT_FreeObjectLights. Lights are ranked
// from the object's position with radius 0 and mask 0, so no group is excluded.
LIGHT_tdst_ObjectLights* LIGHT_SnapshotObjectLights(const OBJ_tdst_GameObject* o)
{
    auto* s = static_cast<LIGHT_tdst_ObjectLights*>(TEX_p_AllocZero(sizeof(LIGHT_tdst_ObjectLights)));
    // Init is set as well, so if the state later goes through LIGHT_UpdateObjectLights, newly
    // chosen lights fade in rather than start full.
    s->uc_Flags = LIGHT_C_ObjFlag_Snapshot | LIGHT_C_ObjFlag_Init;
    const MATH_tdst_Vector& p = LIGHT_Position(o);
    if (DISP_gpst_Current)
        LIGHT_PickForObject(&DISP_gpst_Current->st_Lights, o, &p, 0.0f, 0);
    else
        LIGHT_gul_NbPicked = 0;
    for (uint32_t i = 0; i < LIGHT_gul_NbPicked; i++)
    {
        LIGHT_Handle(s, i, LIGHT_gapst_Picked[i]);
        s->af_Fade[i] = 1.0f;
        s->auc_State[i] = LIGHT_C_State_Full;
    }
    s->uw_NbLights = static_cast<uint16_t>(LIGHT_gul_NbPicked);
    s->af_SnapshotPos[0] = p.x;
    s->af_SnapshotPos[1] = p.y;
    s->af_SnapshotPos[2] = p.z;
    return s;
}

// The handles are released first because they are reachable only through the state. A null state
// is accepted.
void LIGHT_FreeObjectLights(LIGHT_tdst_ObjectLights* s)
{
    if (!s)
        return;
    for (uint32_t i = 0; i < s->uw_NbLights && i < 4; i++)
        LOA_Handle_Release(s->apst_Handle[i]);
    nok::Free(s);
}

bool LIGHT_LeaveSnapshot(LIGHT_tdst_ObjectLights* s, const MATH_tdst_Vector* p)
{
    if (!(s->uc_Flags & LIGHT_C_ObjFlag_Snapshot))
        return false;
    const MATH_tdst_Vector at = {s->af_SnapshotPos[0], s->af_SnapshotPos[1], s->af_SnapshotPos[2]};
    MATH_tdst_Vector d;
    VEC_Sub(&d, p, &at);
    // Both sides are squared distances. A move of (6, 8, 0) gives exactly 100 and keeps the
    // snapshot; (6, 8, 1) gives 101 and leaves it.
    if (VEC_SqrLength(&d) <= LIGHT_C_SnapshotRadius2)
        return false;
    // Other flags, Init among them, survive. With the snapshot bit gone, later calls return false
    // at once.
    s->uc_Flags = static_cast<uint8_t>((s->uc_Flags & ~LIGHT_C_ObjFlag_Snapshot) | LIGHT_C_ObjFlag_Dynamic);
    // Drops from the end, releasing each handle before its slot is cleared, so that the count fits
    // the three slots the dynamic update fills.
    while (s->uw_NbLights > LIGHT_C_MaxChosen)
    {
        s->uw_NbLights--;
        LOA_Handle_Release(s->apst_Handle[s->uw_NbLights]);
        s->apst_Handle[s->uw_NbLights] = nullptr;
        s->apst_Light[s->uw_NbLights] = nullptr;
    }
    for (uint32_t i = 0; i < s->uw_NbLights; i++)
    {
        // The kept lights were shown unfaded until now, so they go on at full strength without a
        // visible step.
        s->af_Fade[i] = 1.0f;
        s->auc_State[i] = LIGHT_C_State_Full;
    }
    return true;
}

// Blends by distance travelled, not by time: an object that stops halfway keeps the mixed colour.
// The three stored colours are the one shown now, the one aimed at and the one the blend started
// from.
uint32_t LIGHT_UpdateAmbient(VIS_tdst_Visual* v, uint32_t c, bool f, const MATH_tdst_Vector* s, bool sourceFound)
{
    constexpr uint32_t Current = 1, Target = 2, Previous = 4, Reset = 8, Running = 0x40;
    uint32_t& bits = v->ul_AmbientFlags;
    uint32_t& current = v->aul_AmbientColours[0];
    uint32_t& target = v->aul_AmbientColours[1];
    uint32_t& previous = v->aul_AmbientColours[2];
    // A local copy, written back near the end, unlike the flags and colours, which are references
    // into the visual.
    MATH_tdst_Vector start = {v->af_AmbientStart[0], v->af_AmbientStart[1], v->af_AmbientStart[2]};
    const auto setBit = [&bits](uint32_t bit, bool on) { bits = on ? (bits | bit) : (bits & ~bit); };
    if (sourceFound)
    {
        if (bits & Reset)
        {
            target = current = c;
            setBit(Target, f);
            setBit(Previous, f);
            bits &= ~Reset;
        }
        else if (c != target || f != ((bits & Target) != 0))
        {
            // The blend starts from the colour shown now rather than the old target, so a change
            // in the middle of a blend does not jump.
            previous = current;
            setBit(Previous, (bits & Target) != 0);
            setBit(Target, f);
            target = c;
            // A running blend still has its old starting point, which would make the new one begin
            // partly done. When none runs, the stored point is the position of the previous call
            // and is kept.
            if (bits & Running)
                start = *s;
            bits |= Running;
        }
    }
    uint32_t result = c;
    LIGHT_gst_Shading.b_Transition = false;
    if (bits & Running)
    {
        const float travelled = VEC_Distance(&start, s);
        // Progress reaches 1 after 2 units: 0.5 units give 0.25, and anything beyond 2 is held at
        // 1.
        const float g = (travelled < 2.0f ? travelled : 2.0f) * 0.5f;
        result = CLR_Blend(previous, c, g);
        // While the blend runs, its progress and the shadow flag it came from are published for
        // LIGHT_LightObject to scale direct lights with.
        if (g < 1.0f)
        {
            LIGHT_gst_Shading.b_Transition = true;
            LIGHT_gst_Shading.f_Transition = g;
            LIGHT_gst_Shading.b_PreviousShadow = (bits & Previous) != 0;
        }
        else
        {
            // The blend is complete, so its end becomes the starting colour, flag and position for
            // the next one.
            bits &= ~Running;
            setBit(Previous, f);
            previous = c;
            start = *s;
        }
    }
    else
        start = *s;
    v->af_AmbientStart[0] = start.x;
    v->af_AmbientStart[1] = start.y;
    v->af_AmbientStart[2] = start.z;
    LIGHT_gst_Shading.b_InShadow = f;
    setBit(Current, f);
    // Stored after blending, because the next change takes this value as its starting colour.
    current = result;
    return result;
}

uint32_t LIGHT_ComputeAmbient(const OBJ_tdst_GameObject* o, VIS_tdst_Visual* state, uint32_t flags,
                              const OBJ_tdst_GameObject* source)
{
    // These globals are shared by all objects, so a transition left by the previous one must not
    // carry over.
    LIGHT_gst_Shading.b_Transition = false;
    LIGHT_gst_Shading.f_Transition = 1.0f;
    uint32_t c = 0;
    bool f = false;
    // Without a source named the ambient comes from the contact search, which
    // needs the display's contact table; none exists yet, so it stays black.
    if (const LGT_tdst_Light* l = LIGHT_RecordOf(source))
    {
        c = l->ul_Color;
        f = (flags & LIGHT_C_AmbientFlag_Shadow) != 0;
    }
    if (!source || !state || !o->pst_Matrices)
    {
        // The shadow flag is published on this early path too, since the light collection reads it
        // next.
        LIGHT_gst_Shading.b_InShadow = f;
        return c;
    }
    return LIGHT_UpdateAmbient(state, c, f, &LIGHT_Position(o), false);
}

// Works in the object's own space, where its points and normals lie. When a dynamic state is
// given, lights[i] has to be the light in slot i of that state, because the fades are matched by
// index.
void LIGHT_LightObject(const OBJ_tdst_GameObject* o, OBJ_tdst_GameObject* const* lights, uint32_t count,
                       const LIGHT_tdst_ObjectLights* state, uint32_t* colours, const MATH_tdst_Vector* normals,
                       const MATH_tdst_Vector* points, uint32_t nbPoints)
{
    LIGHT_tdst_Context& c = LIGHT_gst_Context;
    if (!normals || !points || !o->pst_Matrices)
        return;
    c.dst_Points = points;
    c.ul_NbPoints = nbPoints;
    MATH_tdst_Matrix inverse = {};
    MATH_InvertMatrix(&inverse, OBJ_pst_GetGlobalMatrix(o));
    MATH_tdst_Vector scale;
    MATH_GetScale(&scale, &inverse);
    // The mean scale of the inverse matrix. An object scaled by 2 has an inverse scale of 0.5 on
    // each axis, giving 1.5 * 0.333, about 0.5.
    c.f_RadiusScale = (scale.x + scale.y + scale.z) * 0.333f;
    const bool hard = PCVertexShaderState::IsHardwareLit();
    const bool dynamic = state && (state->uc_Flags & LIGHT_C_ObjFlag_Dynamic);
    const LIGHT_tdst_Shading& sh = LIGHT_gst_Shading;
    for (uint32_t i = 0; i < count; i++)
    {
        const LGT_tdst_Light* l = LIGHT_RecordOf(lights[i]);
        if (!l || LGT_ul_Kind(l) == LIGHT_C_Kind_Never)
            continue;
        // Combining the light's matrix with the object's inverse puts the light in object space
        // once, instead of moving every vertex to the world.
        MATH_MulMatrix(&c.st_Light, OBJ_pst_GetGlobalMatrix(lights[i]), &inverse);
        c.ul_Flags = l->ul_Flags;
        // Only a dynamic state scales colours by its fades; with a snapshot or no state the
        // light's own colour is used.
        c.ul_Color = dynamic && i < 4 ? CLR_Scale(l->ul_Color, state->af_Fade[i]) : l->ul_Color;
        c.f_Near = l->f_Near;
        c.f_Far = l->f_Far;
        c.f_InnerAngle = l->f_Factor1;
        c.f_OuterAngle = l->f_Factor2;
        const bool keepsInShadow = (l->ul_Flags & LIGHT_C_Flag_InShadow) != 0;
        switch (LGT_ul_Kind(l))
        {
        case LIGHT_C_Kind_Direct:
            // During a transition the light is scaled instead of switched: it grows from black if
            // the blend began in shadow and sinks to black otherwise.
            if (sh.b_Transition)
                c.ul_Color = sh.b_PreviousShadow ? CLR_Blend(0, c.ul_Color, sh.f_Transition)
                                                 : CLR_Blend(c.ul_Color, 0, sh.f_Transition);
            else if (sh.b_InShadow && !keepsInShadow)
                continue;
            LIGHT_Hand(hard, LIGHT_C_Hard_Direct, LIGHT_DirectVertices, colours, normals);
            break;
        case LIGHT_C_Kind_Spot:
            LIGHT_Hand(hard, LIGHT_C_Hard_Spot, LIGHT_SpotVertices, colours, normals);
            break;
        case LIGHT_C_Kind_Omni:
            if (!(l->ul_Flags & LIGHT_C_Flag_OmniAsDirect))
            {
                LIGHT_Hand(hard, LIGHT_C_Hard_Omni, LIGHT_OmniVertices, colours, normals);
                break;
            }
            // Only omnis flagged as direct are subject to the shadow test; plain omnis and spots
            // light the object regardless.
            if (sh.b_InShadow && !keepsInShadow)
                break;
            {
                // Lit as a direct light, it gets a single distance factor for the whole object,
                // applied to the colour and measured between the two positions in world units.
                // Near 10, far 30 and distance 25 leave 0.25 of it. The divisor is above zero
                // because d lies above near and not beyond far.
                const float d = VEC_Distance(&LIGHT_Position(lights[i]), &LIGHT_Position(o));
                if (d > l->f_Far)
                    break;
                if (d > l->f_Near)
                    c.ul_Color = CLR_Scale(c.ul_Color, (l->f_Far - d) / (l->f_Far - l->f_Near));
            }
            LIGHT_Hand(hard, LIGHT_C_Hard_OmniAsDirect, LIGHT_DirectVertices, colours, normals);
            break;
        default:
            break;
        }
    }
    // Only dynamic objects get the fill light, and it needs the current display's camera.
    if (!dynamic || !DISP_gpst_Current)
        return;
    // The fill light follows the camera, from behind it and above.
    MATH_tdst_Vector toObject, fill;
    VEC_Sub(&toObject, &LIGHT_Position(o), &DISP_gpst_Current->st_Camera.st_Matrix.st_T);
    const float len = VEC_Length(&toObject);
    // With the camera exactly at the object the vector stays zero, which LIGHT_FillLightDirection
    // still turns into a valid direction.
    if (len > 0.0f)
        VEC_MulInPlace(&toObject, 1.0f / len);
    LIGHT_FillLightDirection(&toObject, &fill);
    // Clears the matrix of the last light; only the y axis, which carries the direction, is then
    // filled in.
    MTX_SetIdentity(&c.st_Light);
    MATH_TransformDirection(&c.st_Light.st_Y, &inverse, &fill);
    // The inverse matrix may contain scale, so the direction is brought back to length 1 after the
    // transformation.
    const float axis = VEC_Length(&c.st_Light.st_Y);
    if (axis > 0.0f)
        VEC_MulInPlace(&c.st_Light.st_Y, 1.0f / axis);
    c.ul_Flags = LIGHT_C_FillFlags;
    c.ul_Color = LIGHT_C_FillColour;
    LIGHT_Hand(hard, LIGHT_C_Hard_Direct, LIGHT_DirectVertices, colours, normals);
}

void LIGHT_GatherObject(OBJ_tdst_GameObject* o, OBJ_tdst_GameObject** owner)
{
    *owner = o;
    DISP_tdst_DisplayData* d = DISP_gpst_Current;
    // Cleared before the early return, so that LIGHT_LightVertices does not light this object with
    // the lights of the previous one.
    LIGHT_gul_NbPicked = 0;
    if (!d || !o || !o->pst_Matrices)
        return;
    VIS_tdst_Visual* v = OBJ_pst_GetVisual(o);
    // Has to come before the pick, which drops directional lights according to the shadow flag set
    // here.
    LIGHT_ComputeAmbient(o, v, 0, v ? v->pst_AmbientSource.Get() : nullptr);
    // Lights are ranked for the box centre and half its diagonal.
    MATH_tdst_Vector point = LIGHT_Position(o);
    float radius = 0.0f;
    COL_tdst_MinMax box;
    if (LGT_ObjectBox(o, &box))
    {
        // A box from (0, 0, 0) to (4, 4, 2) gives the centre (2, 2, 1) and, from a diagonal of 6,
        // radius 3. Without a box the object's position and radius 0 are used.
        VEC_Add(&point, &box.st_Min, &box.st_Max);
        VEC_MulInPlace(&point, 0.5f);
        MATH_tdst_Vector diagonal;
        VEC_Sub(&diagonal, &box.st_Max, &box.st_Min);
        radius = 0.5f * VEC_Length(&diagonal);
    }
    // An object without a visual has no group mask, and 0 excludes no light.
    LIGHT_PickForObject(&d->st_Lights, o, &point, radius, v ? v->uc_LightGroupMask : 0u);
}

// Relies on LIGHT_GatherObject having run last for the same object, since the picked lights and
// shading are globals. A current display is required.
void LIGHT_LightVertices(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* o)
{
    DISP_tdst_DisplayData* d = DISP_gpst_Current;
    DISP_tdst_WorkBuffer* w = DISP_pst_Work(d);
    w->ul_ConstantColor = 0;
    auto* g = static_cast<GEO_tdst_Object*>(d->pst_CurrentGeometry.Get());
    if (!g || !g->dst_PointNormal || g->l_NbPoints <= 0)
        return;
    // Points beyond the work buffer's capacity are left unlit rather than written past its end.
    // The count was checked to be positive, so the cast to unsigned is exact.
    const auto n = static_cast<uint32_t>(g->l_NbPoints < DISP_C_WorkVertices ? g->l_NbPoints : DISP_C_WorkVertices);
    // Passing no state means full light strengths and no fill light.
    LIGHT_LightObject(o, LIGHT_gapst_Picked, LIGHT_gul_NbPicked, nullptr, w->pul_SourceColors, g->dst_PointNormal,
                      d->pst_CurrentPoints, n);
}
