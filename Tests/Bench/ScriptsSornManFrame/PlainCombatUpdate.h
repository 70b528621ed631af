// The per-frame combat update of an engaged SornMan written out plainly, as
// the reference of the update's benchmark: his variables read in place by
// their offsets and each test written once, without the SornMan's or the
// combat manager's procedures.
#pragma once

#include "AIstruct.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

class PlainCombatUpdate
{
public:
    // Finds the combat manager, the level's global object and the tracks'
    // functions once.
    PlainCombatUpdate(OBJ_tdst_GameObject* manager, char* global);

    // One frame of the running object (a, whose variables are v); false where
    // the update would take a step this plain loop does not make (a grid, an
    // effect under way, stacked time factors, a bump, a fall, a path ...).
    bool Frame(OBJ_tdst_GameObject* a, char* v);

    // Whether the object's variables hold the whole SornMan table: only
    // such buffers are read in place.
    static bool HoldsTable(OBJ_tdst_GameObject* a);

    // The line of the step not made, after a false frame.
    int32_t m_i_LeftAt = 0;
    // The reports the update would write (it writes them nowhere).
    uint32_t m_ul_Reports = 0;

private:
    bool Leave(int32_t line)
    {
        m_i_LeftAt = line;
        return false;
    }
    bool Effects(OBJ_tdst_GameObject* a, char* v, float now);
    bool MoveStatus(OBJ_tdst_GameObject* a, char* v, float now, bool hasTarget);
    bool BlockDecision(OBJ_tdst_GameObject* a, char* v, OBJ_tdst_GameObject* target);
    bool Turning(OBJ_tdst_GameObject* a, char* v, bool scripted, bool& near);
    void TurnRates(char* v, bool accelerates, bool blocked, bool attack, bool near);
    bool TargetFrame(OBJ_tdst_GameObject* a, char* v, bool full);
    // The slot search on the target's ring (the layout found, or -1).
    int32_t Slot(OBJ_tdst_GameObject* target, Ptr32<OBJ_tdst_GameObject> attacker);
    void LayoutPlace(char* v, OBJ_tdst_GameObject* target);
    bool Destination(char* v, OBJ_tdst_GameObject* target);
    // Whether he may close in on the target (-1: a spawner's mark, which this
    // loop does not read).
    int32_t Near(char* v, OBJ_tdst_GameObject* target, bool scripted) const;
    bool GroundRay(OBJ_tdst_GameObject* a, char* v, const MATH_tdst_Vector& offset, float height, float factor,
                   bool& hit);

    char* m_pc_Manager;
    char* m_pc_Global;
    AI_tdst_Function* m_pst_Fight;
    AI_tdst_Function* m_pst_Attack;
};
