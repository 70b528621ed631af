// The sample's companion course is a world list over the Training level,
// whose start checkpoint places the hero at its own mark. The course's
// start point puts him at its place, facing as it does, and her the given
// distances ahead of him, to his left and lower, over the first frames;
// then it rests. Placed, he is not walked there: what he carries and would
// drag along (a pull handle) is let go of where he stood before he is
// moved. The ladder course's lamp sends her to its switch and back.
#include "AIcompiled.h"
#include "AIfactory.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_fact.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objhier.h"
#include "CompanionKeys.h"
#include "CompanionPrivate.h"
#include "CompanionVars.h"
#include "SCRbuiltins.h"
#include "SCRguard.h"

namespace
{
void PutAt(OBJ_tdst_GameObject* o, MATH_tdst_Vector at, const MATH_tdst_Vector& sight, OBJ_tdst_GameObject* world)
{
    const MATH_tdst_Vector up{0.0f, 0.0f, 1.0f};
    AI_OBJSetPos(o, &at);
    AI_OBJSetSightAndUp(o, &sight, &up);
    AI_COLSetZonePrevPosition(o, &at);
    AI_OBJSetWorldFromObject(o, world);
}

// Whether she is left out of this start: with an owner key, she is placed
// only in the game's first start. Its record is committed at once, so that
// a restart, which brings every record back to its last commit, keeps it.
bool LeaveHer(OBJ_tdst_GameObject* self, char* v)
{
    const int32_t owner = *SCR_pVar<int32_t>(v, SCR_Var(CompanionCoursePlace_Vars, "mk_OnceOwner"));
    if (owner == -1 || !AI_FACTCreate(self, static_cast<uint32_t>(owner)))
        return false;
    if (AI_FACTTestFlags(self, AI_C_Factory_Integer) && AI_FACTGetInteger(self))
        return true;
    AI_FACTSetInteger(self, 1);
    AI_FACTCommit(self);
    return false;
}
} // namespace

int32_t CompanionCourse_Place()
{
    Tw_tdst_State s;
    if (!s)
        return AI_C_Code_CompiledEnd;
    int32_t& frames = *SCR_pVar<int32_t>(s.v, SCR_Var(CompanionCoursePlace_Vars, "mi_Frames"));
    if (frames >= CompanionCoursePlace_C_Frames)
    {
        AI_OBJSetInactive(s.self, 1);
        return AI_C_Code_CompiledEnd;
    }
    int32_t& leave = *SCR_pVar<int32_t>(s.v, SCR_Var(CompanionCoursePlace_Vars, "mi_LeaveHer"));
    if (frames == 0)
        leave = LeaveHer(s.self, s.v) ? 1 : 0;
    const MATH_tdst_Vector at = Tw_st_Pos(s.self), sight = Tw_st_Sight(s.self);
    if (OBJ_tdst_GameObject* hero = Tw_pst_Hero())
    {
        OBJ_tdst_GameObject* carried = AI_ActorCodeToObject(
            SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(s.v, SCR_Var(CompanionCoursePlace_Vars, "mo_LetGo"))->Get());
        if (carried && AI_OBJGetFatherIfChild(carried) == hero)
            AI_OBJDetachFromFather(carried);
        PutAt(hero, at, sight, s.self);
    }
    OBJ_tdst_GameObject* her = AI_ActorCodeToObject(
        SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(s.v, SCR_Var(CompanionCoursePlace_Vars, "mo_Companion"))->Get());
    if (char* v = her && !leave ? Tw_pc_Vars(her) : nullptr)
    {
        const float ahead = *SCR_pVar<float>(s.v, SCR_Var(CompanionCoursePlace_Vars, "mf_Ahead"));
        const float lower = *SCR_pVar<float>(s.v, SCR_Var(CompanionCoursePlace_Vars, "mf_Lower"));
        const float side = *SCR_pVar<float>(s.v, SCR_Var(CompanionCoursePlace_Vars, "mf_Side"));
        // His left, with z up.
        const MATH_tdst_Vector left{-sight.y, sight.x, 0.0f};
        const MATH_tdst_Vector place{at.x + sight.x * ahead + left.x * side, at.y + sight.y * ahead + left.y * side,
                                     at.z - lower};
        PutAt(her, place, sight, s.self);
        TW_VEC(v, "mv_Position") = place;
        // Her way from Training's start no longer leads anywhere.
        TW_INT(v, "mi_PathIndex") = -1;
    }
    frames++;
    return AI_C_Code_CompiledEnd;
}

// The ladder course's lamp, dark until the switch lights it: it sends her
// to the switch once the start point has let her go (or at the frame it
// is given), and once lit sends her back to follow the hero.
int32_t CompanionCourse_Signal()
{
    Tw_tdst_State s;
    if (!s)
        return AI_C_Code_CompiledEnd;
    int32_t& frames = *SCR_pVar<int32_t>(s.v, SCR_Var(CompanionCourseSignal_Vars, "mi_Frames"));
    OBJ_tdst_GameObject* her = AI_ActorCodeToObject(
        SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(s.v, SCR_Var(CompanionCourseSignal_Vars, "mo_Companion"))->Get());
    OBJ_tdst_GameObject* use = AI_ActorCodeToObject(
        SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(s.v, SCR_Var(CompanionCourseSignal_Vars, "mo_Switch"))->Get());
    const int32_t given = *SCR_pVar<int32_t>(s.v, SCR_Var(CompanionCourseSignal_Vars, "mi_SendFrame"));
    const int32_t sendAt = given > CompanionCourseSignal_C_Frames ? given : CompanionCourseSignal_C_Frames;
    MATH_tdst_Vector none{0.0f, 0.0f, 0.0f};
    if (frames == 0)
    {
        AI_MSGAddMessageBox(s.self);
        AI_OBJSetHidden(s.self, 1);
    }
    if (frames < sendAt)
    {
        // Sent as from the switch, she walks to it and uses it.
        if (++frames == sendAt && her && use)
            AI_MSGSendFull(her, CompanionCourse_C_EventMessage, use, use, &none, &none, 0.0f, 0.0f,
                           CompanionCourse_C_GoAndUse, 0);
        return AI_C_Code_CompiledEnd;
    }
    // Lit, it has nothing more to do.
    if (frames > sendAt ||
        AI_MSGFindMessage(s.self, CompanionCourse_C_EventMessage, CompanionCourse_C_SwitchedOn) < 0)
        return AI_C_Code_CompiledEnd;
    AI_MSGClearBox(s.self);
    AI_OBJSetHidden(s.self, 0);
    if (her)
        AI_MSGSendFull(her, CompanionCourse_C_EventMessage, Tw_pst_Hero(), nullptr, &none, &none, 0.0f, 0.0f,
                       CompanionCourse_C_Follow, 0);
    frames++;
    return AI_C_Code_CompiledEnd;
}
