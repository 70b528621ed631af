// The flyer's wounds (a material layer and a particle generator on the
// pelvis that fades in, down and out) and its impact particles.
#include "AIfunctions_gro.h"
#include "AIfunctions_math.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_prt.h"
#include "SornFlyerPrivate.h"

#include <algorithm>
#include <initializer_list>

namespace
{
// The modifier type handed to AI_MDFEnableByType together with a generator's id. The last argument
// of that call is 0 where a wound starts and 1 where it ends, the reverse of what the name
// suggests.
constexpr int32_t ParticleGenerators = 23;
enum : int32_t
{
    // A wound moves through these states upward. The functions here do not set one back to Closed,
    // so a wound that has been opened is not opened a second time.
    Closed = 0,
    Opened = 1,
    FadingIn = 2,
    FadingDown = 3,
    DyingOut = 4,
    Finished = 5,
};

// Returns a reference into the flyer's variables, so assigning to the result changes the wound.
// The index is not checked and must be below SornFlyer_C_Wounds.
int32_t& WoundState(char* v, uint32_t i)
{
    static constexpr const SCR_tdst_Var* Rows[SornFlyer_C_Wounds] = {
        &SornFlyer_Var("mi_WoundState0"), &SornFlyer_Var("mi_WoundState1"), &SornFlyer_Var("mi_WoundState2"),
        &SornFlyer_Var("mi_WoundState3"), &SornFlyer_Var("mi_WoundState4"), &SornFlyer_Var("mi_WoundState5")};
    return SM_Ref<int32_t>(v, *Rows[i]);
}

// The wounds an impact kind tries, in order (-1 ends the list).
const int32_t* WoundsOf(int32_t kind)
{
    // The numbers are wound indexes, the preferred one first. fn_SornFlyerInitEffects already
    // opens wound 4, so after set-up the first impact of kind 1 passes over 4 and takes wound 0.
    static constexpr int32_t One[] = {4, 0, 1, 2, 3, -1};
    static constexpr int32_t Two[] = {5, 0, 1, 2, 3, -1};
    static constexpr int32_t Five[] = {0, 1, 4, 5, -1};
    static constexpr int32_t Six[] = {2, 3, 4, 5, -1};
    static constexpr int32_t None[] = {-1};
    switch (kind)
    {
    case 1:
        return One;
    case 2:
        return Two;
    case 5:
        return Five;
    case 6:
        return Six;
    default:
        return None;
    }
}
} // namespace

// Opens at most one wound per call, the first closed one in the kind's list; when none is closed,
// nothing happens. The particles start with the next fn_SornFlyerUpdateWounds, which looks for the
// Opened state.
void fn_SornFlyerOpenWound(OBJ_tdst_GameObject* flyer, int32_t kind)
{
    FL_ENTER(flyer, );
    for (const int32_t* w = WoundsOf(kind); *w >= 0; w++)
    {
        const uint32_t i = static_cast<uint32_t>(*w);
        if (WoundState(v, i) != Closed)
            continue;
        // Wound i uses material layer i + 2, so wound 4 shows layer 6. Without a pelvis the layer
        // is skipped but the wound still counts as opened.
        if (OBJ_tdst_GameObject* pelvis = FL_OBJ("mo_Pelvis"))
            AI_GROEnableMaterialLayer(pelvis, *w + 2, 0, 1);
        WoundState(v, i) = Opened;
        return;
    }
}

void fn_SornFlyerImpactParticles(OBJ_tdst_GameObject* flyer, int32_t kind)
{
    FL_ENTER(flyer, );
    MATH_tdst_Vector h = {0, 0, 0}, s = {0, 0, 0}, u = {0, 0, 0};
    AI_OBJGetHorizontal(self, &h);
    AI_OBJGetSight(self, &s);
    AI_OBJGetUp(self, &u);
    // Kinds other than 1, 2 and 6 keep this pair, so kind 5 emits along the horizontal and sight
    // axes as they are. The three named kinds swap the axes, negate them, or both.
    MATH_tdst_Vector x = h, y = s;
    if (kind == 1)
        x = s, y = h;
    else if (kind == 2)
        x = SM_st_Scale(s, -1.0f), y = SM_st_Scale(h, -1.0f);
    else if (kind == 6)
        x = SM_st_Scale(h, -1.0f), y = SM_st_Scale(s, -1.0f);
    MATH_tdst_Vector at = SM_st_Add(SM_st_Pos(self), {0, 0, 1.0f});
    for (OBJ_tdst_GameObject* g :
         {SCR_pst_ObjectOfKey(SornFlyer_C_ImpactGeneratorA), SCR_pst_ObjectOfKey(SornFlyer_C_ImpactGeneratorB),
          AI_ActorCodeToObject(FL_OBJ("mo_ImpactGenerator"))})
        if (g)
            AI_OBJGeneratorAddElement(g, &at, &x, &y, &u, nullptr);
}

void fn_SornFlyerUpdateWounds(OBJ_tdst_GameObject* flyer)
{
    FL_ENTER(flyer, );
    OBJ_tdst_GameObject* pelvis = FL_OBJ("mo_Pelvis");
    if (!pelvis)
        SM_Report("Graphic object (Pelvis) is invalid", self);
    const float now = SM_f_Now();
    for (uint32_t i = 0; i < SornFlyer_C_Wounds; i++)
    {
        // The steps below are separate ifs, so a wound can enter a state and run it in the same
        // call. An opened wound sets its start time and already gets weight 0 as FadingIn.
        int32_t& state = WoundState(v, i);
        float& t0 = FL_FLOAT("mf_WoundPhaseStart", i);
        const int32_t id = static_cast<int32_t>(i) + 2;
        if (state == Opened)
        {
            if (pelvis)
            {
                // Parameter 10 goes back to 1 here because DyingOut is the step that runs it down
                // to 0.
                AI_MDFEnableByType(pelvis, ParticleGenerators, id, 0);
                AI_MDFParticleGeneratorSetParam(pelvis, id, 10, 1.0f);
            }
            t0 = now;
            state = FadingIn;
        }
        if (state == FadingIn)
        {
            const float w = std::min((now - t0) / 0.5f, 1.0f);
            if (pelvis)
                AI_MDFParticleGeneratorSetParam(pelvis, id, 0, w);
            // The exact comparison works because min returns the literal 1.0f once the time is up,
            // even after a long frame. The 0.1f and 0.0f tests below rely on max in the same way.
            if (w == 1.0f)
            {
                t0 = now;
                state = FadingDown;
            }
        }
        if (state == FadingDown)
        {
            // Starts at 0.5, not at the 1 that FadingIn ended on, and reaches 0.1 after 0.2: 0.5 -
            // 0.2 / 0.5 = 0.1. With 0.5 for fading in and 1 for dying out, a wound lasts about
            // 1.7.
            const float w = std::max(0.5f - (now - t0) / 0.5f, 0.1f);
            if (pelvis)
                AI_MDFParticleGeneratorSetParam(pelvis, id, 0, w);
            if (w == 0.1f)
            {
                t0 = now;
                state = DyingOut;
            }
        }
        if (state == DyingOut)
        {
            const float w = std::max(1.0f - (now - t0), 0.0f);
            if (pelvis)
                AI_MDFParticleGeneratorSetParam(pelvis, id, 10, w);
            if (w == 0.0f)
            {
                if (pelvis)
                    AI_MDFEnableByType(pelvis, ParticleGenerators, id, 1);
                state = Finished;
            }
        }
    }
}

int32_t fn_SornFlyerInitEffects(OBJ_tdst_GameObject* flyer)
{
    FL_ENTER(flyer, 0);
    OBJ_tdst_GameObject* pelvis = FL_OBJ("mo_Pelvis");
    if (pelvis)
    {
        AI_MDFEnableByType(pelvis, ParticleGenerators, -1, 1);
        AI_MDFEnableByType(pelvis, ParticleGenerators, 1, 0);
        // Layer 6 belongs to wound 4, whose state is set to Opened below, so the next update
        // starts generator 6 to go with it.
        AI_GROEnableMaterialLayer(pelvis, 6, 0, 1);
        AI_MDFParticleGeneratorSetParam(pelvis, 2, 10, 1.0f);
    }
    FL_INT("mi_WoundState4") = Opened;
    if (!pelvis)
        return 0;
    // Pairs of parameter number and value. Parameter 9 is drawn anew at each call, so its value
    // differs between flyers.
    const std::pair<int32_t, float> dissolve[] = {{7, 1.8f}, {8, 2.7f},  {9, AI_MATHRandomFloat(0.0f, 2.0f)},
                                                  {0, 1.5f}, {1, 10.0f}, {6, 3.0f},
                                                  {5, 7.0f}, {10, 0.3f}, {11, 0.5f},
                                                  {3, 10.0f}, {4, 0.1f}, {2, 0.1f}};
    for (const auto& [n, value] : dissolve)
        AI_MDFTextureDissolveSetValue(pelvis, 0, n, value);
    AI_GROEnableMaterialLayer(pelvis, 1, 0, 1);
    return AI_MDFTextureDissolveSetFlag(pelvis, 0, 1, 1);
}
