// Two small effect models: the cloth rustle (IO_ClothRustle), one sound a
// contact when something brushes the object's cloth hard enough, and the
// layer fade (IO_LayerFade), a material layer of a target switched on by a
// trigger and faded from 245 to below 40 at 31 a second. The cloth
// built-ins AI_MDFGetClothContact and AI_MDFGetClothAgitation are this
// engine's AI_MDFClothGetTouchingObject and AI_MDFClothGetAgitation.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_gro.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_snd.h"
#include "AIinterp.h"
#include "AItime.h"
#include "LevelKeys.h"
#include "LevelToolVars.h"
#include "ObjectVars.h"
#include "Ptr32.h"
#include "SCRguard.h"
#include "SOUNDbinding.h"

namespace
{
constexpr int32_t NoPlay = -2;
constexpr int32_t EffectsGroup = 2;
constexpr int32_t SubMaterial = 1, Layer = 0;
constexpr float LayerStart = 245.0f, LayerStop = 40.0f, FadePerSecond = 31.0f;
constexpr int32_t Fading = 2;

template <class T> T* Var(const SCR_tdst_Var (&vars)[4], OBJ_tdst_GameObject* self, std::string_view name)
{
    return GameFlow_pObjectVar<T>(self, SCR_Var(vars, name));
}
template <class T> T* Fade(OBJ_tdst_GameObject* self, std::string_view name)
{
    return GameFlow_pObjectVar<T>(self, SCR_Var(LayerFade_Vars, name));
}
OBJ_tdst_GameObject* FadeTarget(OBJ_tdst_GameObject* self)
{
    const auto* t = Fade<Ptr32<OBJ_tdst_GameObject>>(self, "mo_FadeTarget");
    return t ? AI_ActorCodeToObject(t->Get()) : nullptr;
}
} // namespace

int32_t IO_ClothRustle_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    int32_t* play = Var<int32_t>(ClothRustle_Vars, self, "mi_RustlePlayId");
    auto* contact = Var<Ptr32<OBJ_tdst_GameObject>>(ClothRustle_Vars, self, "mo_RustleContact");
    if (!play || !contact)
        return AI_C_Code_CompiledEnd;
    *play = NoPlay;
    *contact = nullptr;
    AI_AITrackSet(2, AI_pst_FunctionOfKey(Level_C_Key_IO_ClothRustle_Watch));
    return AI_C_Code_CompiledEnd;
}

// A contact sounds once, and only after the previous sound has ended; a
// contact that starts while the cloth is calm sounds once it moves enough.
int32_t IO_ClothRustle_Watch()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    int32_t* play = Var<int32_t>(ClothRustle_Vars, self, "mi_RustlePlayId");
    auto* last = Var<Ptr32<OBJ_tdst_GameObject>>(ClothRustle_Vars, self, "mo_RustleContact");
    const uint32_t* sound = Var<uint32_t>(ClothRustle_Vars, self, "mk_RustleSound");
    const float* threshold = Var<float>(ClothRustle_Vars, self, "mf_RustleThreshold");
    if (!play || !last || !sound || !threshold)
        return AI_C_Code_CompiledEnd;
    OBJ_tdst_GameObject* contact = AI_MDFClothGetTouchingObject(self);
    if (!contact)
    {
        *last = nullptr;
        return AI_C_Code_CompiledEnd;
    }
    if (AI_ActorCodeToObject(last->Get()))
        return AI_C_Code_CompiledEnd;
    if (*play != NoPlay && SOUND_IsPlaying(*play))
        return AI_C_Code_CompiledEnd;
    if (AI_MDFClothGetAgitation(self) > *threshold)
    {
        *play = AI_SNDPlayAndTrack(self, EffectsGroup, *sound);
        *last = contact;
    }
    return AI_C_Code_CompiledEnd;
}

int32_t IO_LayerFade_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    float* value = Fade<float>(self, "mf_LayerValue");
    if (!value)
        return AI_C_Code_CompiledEnd;
    AI_MSGAddMessageBox(self);
    if (OBJ_tdst_GameObject* target = FadeTarget(self))
    {
        *value = LayerStart;
        AI_GROSetLayerValue(target, SubMaterial, Layer, static_cast<int32_t>(LayerStart));
        AI_GROEnableMaterialLayer(target, SubMaterial, Layer, 0);
    }
    AI_AITrackSet(0, AI_pst_FunctionOfKey(Level_C_Key_IO_LayerFade_Run));
    return AI_C_Code_CompiledEnd;
}

// The fade leaves the layer switched on at its first value below 40.
int32_t IO_LayerFade_Run()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    float* value = Fade<float>(self, "mf_LayerValue");
    int32_t* state = Fade<int32_t>(self, "mi_FadeState");
    if (!value || !state)
        return AI_C_Code_CompiledEnd;
    OBJ_tdst_GameObject* target = FadeTarget(self);
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        if (m.i_Type != 2 || m.i_Id != 206)
            continue;
        if (target)
            AI_GROEnableMaterialLayer(target, SubMaterial, Layer, 1);
        *state = Fading;
    }
    if (*state != Fading)
        return AI_C_Code_CompiledEnd;
    *value -= FadePerSecond * AI_TIMEGetObjectFrameTime();
    if (*value < 0.0f)
        *value = 0.0f;
    if (target)
        AI_GROSetLayerValue(target, SubMaterial, Layer, static_cast<int32_t>(*value));
    if (*value < LayerStop)
        *state = 0;
    return AI_C_Code_CompiledEnd;
}
