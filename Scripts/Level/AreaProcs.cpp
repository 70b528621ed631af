// The area scripts' shared procedures: game-state bits and ints read by
// offset, voice lines, the companion's errands and her bone objects.
#include "AreaProcs.h"

#include "AIfunctions_act.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_snd.h"
#include "AItime.h"
#include "CompanionProcs.h"
#include "GameFlowManagers.h"
#include "HeroProcs.h"
#include "ObjectVars.h"
#include "Ptr32.h"
#include "SCRguard.h"
#include "SCRresolve.h"

namespace
{
// Taken from the variable table at compile time, so no name search is left for run time.
constexpr uint32_t GameStateBitsOffset = SCR_Var(GameState_Vars, "mi_GameStateBits").ul_Offset;

void ShowBone(OBJ_tdst_GameObject* companion, int32_t bone, int32_t flag)
{
    if (OBJ_tdst_GameObject* o = AI_ACTGetBone(companion, bone))
    {
        // Both calls take the opposite sense of flag, so it is turned round: flag 1 passes 0 to
        // each, flag 0 passes 1. Any nonzero flag counts as shown.
        AI_OBJSetHidden(o, flag ? 0 : 1);
        AI_OBJSetInactive(o, flag ? 0 : 1);
    }
}
} // namespace

int32_t* LEV_pi_GameStateInt(uint32_t offset)
{
    // The object is looked up by key on each call; no pointer is kept between calls.
    return reinterpret_cast<int32_t*>(
        GameFlow_pc_ObjectVar(SCR_pst_ObjectOfKey(GameFlow_C_GameStateKey), offset, sizeof(int32_t)));
}

bool LEV_b_GameStateBit(int32_t n)
{
    const int32_t* bits = LEV_pi_GameStateInt(GameStateBitsOffset);
    // The range test must come before the shift: shifting a 32-bit value by a negative count or by
    // 32 or more is undefined. The unsigned cast keeps bit 31 clear of sign trouble. For n = 5 the
    // mask is 0x20.
    return bits && n >= 0 && n < 32 && (static_cast<uint32_t>(*bits) & (1u << n));
}

void LEV_SetGameStateBit(int32_t n)
{
    // Only ORs the bit in, so the other marks stay and nothing is cleared here. A missing word or
    // an n outside 0-31 writes nothing.
    if (int32_t* bits = LEV_pi_GameStateInt(GameStateBitsOffset); bits && n >= 0 && n < 32)
        *bits = static_cast<int32_t>(static_cast<uint32_t>(*bits) | (1u << n));
}

OBJ_tdst_GameObject* LEV_pst_VarObject(OBJ_tdst_GameObject* self, uint32_t offset)
{
    const auto* p = reinterpret_cast<const Ptr32<OBJ_tdst_GameObject>*>(
        GameFlow_pc_ObjectVar(self, offset, sizeof(Ptr32<OBJ_tdst_GameObject>)));
    return p ? AI_ActorCodeToObject(p->Get()) : nullptr;
}

OBJ_tdst_GameObject* LEV_pst_CameraManager()
{
    return SCR_pst_ObjectOfKey(GameFlow_C_CameraManagerKey);
}

void LEV_Voice(OBJ_tdst_GameObject* on, int32_t list, int32_t line, float delay)
{
    AI_SNDPlayVoice(on, list, line, 0, delay);
}

bool LEV_b_HeroAvailable(OBJ_tdst_GameObject* hero)
{
    return hero && fn_bIsHeroAvailable(hero) != 0;
}

void LEV_SendCompanion(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* target)
{
    // The cancel comes first so that it falls on her old errand and not on the walk ordered next.
    fn_CancelAllInteractions(companion, 0);
    fn_GoToObject(companion, target);
}

void LEV_PlaceCompanion(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* target)
{
    fn_CancelAllInteractions(companion, 0);
    fn_TeleportToObject(companion, target);
}

void fn_SetBoneObjectsShown_2_7_9(OBJ_tdst_GameObject* companion, int32_t flag)
{
    if (!companion)
        return;
    for (int32_t bone : {7, 2, 9})
        ShowBone(companion, bone, flag);
}

void fn_SetBoneObjectShown_10(OBJ_tdst_GameObject* companion, int32_t flag)
{
    if (companion)
        ShowBone(companion, 10, flag);
}

int32_t* LEV_pi_Var(OBJ_tdst_GameObject* self, uint32_t offset)
{
    return reinterpret_cast<int32_t*>(GameFlow_pc_ObjectVar(self, offset, sizeof(int32_t)));
}

float* LEV_pf_Var(OBJ_tdst_GameObject* self, uint32_t offset)
{
    return reinterpret_cast<float*>(GameFlow_pc_ObjectVar(self, offset, sizeof(float)));
}

void LEV_Stamp(OBJ_tdst_GameObject* self, uint32_t offset)
{
    if (float* stamp = LEV_pf_Var(self, offset))
        *stamp = AI_TIMEGetTime();
}

bool LEV_b_Elapsed(OBJ_tdst_GameObject* self, uint32_t offset, float seconds)
{
    const float* stamp = LEV_pf_Var(self, offset);
    // A missing stamp counts as not elapsed, so a caller that waits on it goes on waiting.
    return stamp && AI_TIMEIsElapsed(*stamp, seconds) != 0;
}
