// Dirt on the hero's body: six layers of the pelvis object's materials 12
// to 17, whose mode byte is the dirt's intensity.
#include "AIfunctions_gro.h"
#include "AIfunctions_math.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "SCRguard.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t Layers = 6;
constexpr int32_t FirstMaterial = 12;
constexpr float DirtyAbove = 50.0f;

void Show(char* v, uint32_t layer)
{
    OBJ_tdst_GameObject* pelvis = AI_ActorCodeToObject(HERO_OBJ(v, "mo_PelvisObject"));
    if (!pelvis)
        return;
    const float dirt = HERO_FLOAT(v, "mf_BodyDirt", layer);
    const int32_t material = FirstMaterial + static_cast<int32_t>(layer);
    AI_GROEnableMaterialLayer(pelvis, material, 0, dirt != 0.0f ? 1 : 0);
    AI_GROSetLayerMode(pelvis, material, 0, static_cast<int32_t>(dirt));
}
} // namespace

void fn_ChangeBodyDirt(OBJ_tdst_GameObject* hero, int32_t dirtier)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    for (uint32_t i = 0; i < Layers; i++)
    {
        float& dirt = HERO_FLOAT(v, "mf_BodyDirt", i);
        dirt = std::clamp(dirt + (dirtier ? AI_MATHRandomFloat(0.0f, 70.0f) : AI_MATHRandomFloat(-50.0f, 0.0f)), 0.0f,
                          255.0f);
        Show(v, i);
    }
}

// A hand or foot touching something wipes a layer by a fraction of a step:
// the amount keeps its fraction. A level outside the six is ignored.
void fn_ReduceBodyLayerLevel(OBJ_tdst_GameObject* hero, int32_t level, float amount)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v || level < 0 || level >= static_cast<int32_t>(Layers) || !std::isfinite(amount))
        return;
    float& dirt = HERO_FLOAT(v, "mf_BodyDirt", static_cast<uint32_t>(level));
    dirt = std::clamp(dirt - amount, 0.0f, 255.0f);
    Show(v, static_cast<uint32_t>(level));
}

void fn_ReduceBodyDirt(OBJ_tdst_GameObject* hero, int32_t layer, int32_t amount)
{
    fn_ReduceBodyLayerLevel(hero, layer, static_cast<float>(amount));
}

void fn_ClearBodyDirt(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    for (uint32_t i = 0; i < Layers; i++)
    {
        HERO_FLOAT(v, "mf_BodyDirt", i) = 0.0f;
        Show(v, i);
    }
}

// The six trail layers are the dirt layers: each goes back to mode 0, off.
void fn_ResetTrailLayers(OBJ_tdst_GameObject* hero)
{
    fn_ClearBodyDirt(hero);
}

void fn_bIsBodyDirty(OBJ_tdst_GameObject* hero, int32_t* out)
{
    *out = 0;
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    for (uint32_t i = 0; i < Layers; i++)
        if (HERO_FLOAT(v, "mf_BodyDirt", i) > DirtyAbove)
            *out = 1;
}
