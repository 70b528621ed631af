// The hero looks alive while he waits: the idle sequencer plays fidget
// sequences by column, and the expression object plays looping reactions
// and one-shot expressions.
#include "AIfunctions_act.h"
#include "AIfunctions_math.h"
#include "AIobject.h"
#include "AItime.h"
#include "HeroClimb.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <algorithm>

namespace
{
// End and Empty are markers and not actions: End closes an idle sequence, and Empty fills the
// unused rows of the face tables.
constexpr int32_t Columns = Hero_C_IdleColumns;
constexpr int32_t Steps = Hero_C_IdleSteps;
constexpr int32_t End = -1;
constexpr int32_t Empty = -2;
constexpr int32_t Restart = static_cast<int32_t>(0x80000000u);
constexpr int32_t Dirty = 25, SpecialOnly = 28, Closing = 37, Stretch = 2, Tired = 29;

struct Sequence
{
    int32_t Actions[Steps];
    int32_t Repeats[Steps];
    // This is a step index. Column 1 has action 24 at step 3 and restarts at 3, so after its first
    // run it stays on that step; column 10 returns to action 31.
    int32_t RestartStep;
};
// By column: the actions of the steps (-1 closes), how often each plays
// and the step the sequence goes on at after its close.
constexpr Sequence Sequences[Columns] = {
    {{1, End}, {1}, 0},
    {{1, 24, 1, 24, End}, {1, 2, 3, 3}, 3},
    {{1, 24, End}, {1, 2}, 0},
    {{1, 24, 38, 37, End}, {1, 2, 1, 0}, 0},
    {{1, 24, 25, 38, 37, End}, {2, 1, 1, 1, 1}, 0},
    {{1, 25, 38, 37, End}, {3, 1, 1, 1, 1}, 0},
    {{1, 25, 28, 26, 27, 33, 32, 36, 37, End}, {3, 1, 1, 1, 1, 1, 2, 1, 1, 1}, 0},
    {{1, 25, 28, 26, 27, 33, 34, 35, 36, 37, End}, {2, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 0},
    {{1, 25, 28, 26, 31, 27, 35, 33, 32, 36, 37, End}, {2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 0},
    {{1, 25, 28, 26, 30, 35, 31, 27, 34, 27, 36, 37, End}, {1, 1, 1, 1, 1, 1, 1, 4, 1, 1, 1, 1}, 0},
    {{1, 26, 27, 31, 27, 34, 30, 27, End}, {1, 1, 2, 1, 3, 1, 1, 5}, 3},
};

// Reactions (four rows) and expressions (three rows) by column; -2 empty.
constexpr int32_t Reactions[Hero_C_FaceReactionColumns][4] = {
    {0, 1, 2, 3}, {4, 5, 3, Empty}, {4, 5, Empty, Empty}, {17, 13, 21, Empty}, {17, 21, Empty, Empty},
    {4, 6, Empty, Empty}, {6, 7, Empty, Empty}, {16, 3, Empty, Empty}, {20, Empty, Empty, Empty},
};
constexpr int32_t Expressions[Hero_C_FaceExpressionColumns][3] = {
    {5, Empty, Empty}, {7, 8, Empty}, {13, 4, Empty}, {11, Empty, Empty}, {11, 5, 18},
};

SCR_tdst_ObjectRef g_Refs[] = {{Hero_C_ExpressionObject}};
uint32_t g_ul_ResolvedLoad = 0;

OBJ_tdst_GameObject* Face()
{
    Hero_b_RefreshRefs(g_Refs, &g_ul_ResolvedLoad);
    return g_Refs[0].pst_Object;
}

// Turns a column and step into an index of the flat tables. Both are clamped, so a step past the
// end reads the column's last cell instead of the next column.
uint32_t IdleCell(int32_t column, int32_t step)
{
    return static_cast<uint32_t>(std::clamp(column, 0, Columns - 1) * Steps + std::clamp(step, 0, Steps - 1));
}

// A random row of the column whose entry is not empty; the draw is
// repeated as the table asks, and every column has a first entry.
template <size_t Rows> int32_t DrawRow(const int32_t (&column)[Rows])
{
    // Redrawing on an empty entry gives the filled rows equal chances. The limit of 64 tries
    // bounds the loop, and row 0 is a valid fallback. The index relies on the upper bound of
    // AI_MATHRandomInt being excluded.
    for (int32_t tries = 0; tries < 64; tries++)
    {
        const int32_t row = AI_MATHRandomInt(0, static_cast<int32_t>(Rows));
        if (column[row] != Empty)
            return row;
    }
    return 0;
}

bool OnSpecialGround(char* v)
{
    return HERO_INT(v, "mi_OnSpecialMaterial") != 0;
}

// The step after the finished one; false when the sequence's first play
// at low life jumped to its tired step instead.
bool NextStep(OBJ_tdst_GameObject* hero, char* v, int32_t column)
{
    int32_t& step = HERO_INT(v, "mi_IdleStep");
    HERO_INT(v, "mi_IdleRepeat") = 0;
    const int32_t finished = step;
    step += 1;
    // The low-life check is made once after each fn_RestartIdle, when step 0 has finished its
    // plays.
    if (!HERO_INT(v, "mi_IdleStarted") && finished == 0)
    {
        HERO_INT(v, "mi_IdleStarted") = 1;
        if (HERO_INT(v, "mi_LifePoints") < 25)
        {
            // The tired action stands in for the first play of step 2. In column 1 that step has 3
            // repeats, so two plays of its own action follow.
            step = 2;
            AI_ACTSetAction(hero, Tired);
            return false;
        }
    }
    // The entry is read afresh at each call, so each test below sees the step as the one before
    // left it. In column 6, a clean hero on ordinary ground passes over 25 and then 28 and lands
    // on 26 at step 3. Testing 28 first would let it through after 25 is skipped.
    auto entry = [&]() { return HERO_INT(v, "mi_IdleActions", IdleCell(column, step)); };
    if (entry() == Dirty)
    {
        int32_t dirty = 0;
        fn_bIsBodyDirty(hero, &dirty);
        if (OnSpecialGround(v) || !dirty)
            step += 1;
    }
    if (entry() == SpecialOnly && !OnSpecialGround(v))
        step += 1;
    // Renewing the start time here makes fn_RunIdleSequencer leave the closing action alone for 10
    // seconds.
    if (entry() == Closing)
    {
        HERO_FLOAT(v, "mt_IdleStartTime") = AI_TIMEGetTime();
        HERO_FLOAT(v, "mf_IdleDelay") = 10.0f;
    }
    if (entry() == End)
        step = HERO_INT(v, "mi_IdleRestart", static_cast<uint32_t>(column));
    return true;
}
} // namespace

// Copies the sequences into the hero's variables, where the sequencer reads them, so this must run
// before fn_RunIdleSequencer.
void fn_SetupIdleSequences(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    for (int32_t c = 0; c < Columns; c++)
    {
        for (int32_t s = 0; s < Steps; s++)
        {
            // Unlisted entries close the sequence.
            const bool listed = s == 0 || Sequences[c].Actions[s] != 0;
            HERO_INT(v, "mi_IdleActions", IdleCell(c, s)) = listed ? Sequences[c].Actions[s] : End;
            HERO_INT(v, "mi_IdleRepeats", IdleCell(c, s)) = Sequences[c].Repeats[s];
        }
        HERO_INT(v, "mi_IdleRestart", static_cast<uint32_t>(c)) = Sequences[c].RestartStep;
    }
}

void fn_SetupExpressionRows(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    // The layout of four rows per reaction column and three per expression column must match the
    // index sums in fn_PlayReaction and fn_PlayExpression.
    for (uint32_t c = 0; c < Hero_C_FaceReactionColumns; c++)
        for (uint32_t r = 0; r < 4; r++)
            HERO_INT(v, "mi_ReactionTable", c * 4 + r) = Reactions[c][r];
    for (uint32_t c = 0; c < Hero_C_FaceExpressionColumns; c++)
        for (uint32_t r = 0; r < 3; r++)
            HERO_INT(v, "mi_ExpressionTable", c * 3 + r) = Expressions[c][r];
}

void fn_RestartIdle(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    // Clearing mi_IdleStarted also allows the tired jump of NextStep again. mf_IdleDelay is kept,
    // so the new wait has the length that was last set.
    HERO_INT(v, "mi_IdleStep") = HERO_INT(v, "mi_IdleRepeat") = HERO_INT(v, "mi_IdleStarted") = 0;
    HERO_FLOAT(v, "mt_IdleStartTime") = AI_TIMEGetTime();
}

void fn_RunIdleSequencer(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    hero = g.pst_Object;
    const int32_t recorded = HERO_INT(v, "mi_RecordedAction");
    // A recorded action of 1 passes even before the delay is over, so the first step's plays are
    // not held up by it.
    if (!AI_TIMEIsElapsed(HERO_FLOAT(v, "mt_IdleStartTime"), HERO_FLOAT(v, "mf_IdleDelay")) && recorded != 1)
        return;
    if (recorded == Stretch)
    {
        HERO_FLOAT(v, "mf_IdleDelay") = 16.0f;
        AI_ACTSetActionEx(hero, 1 | Restart, 23, 16, 12);
        return;
    }
    // While the closing action is the recorded one, the step does not advance here. The action is
    // started again after each delay, which is 8 seconds for a draw of 1 and 28 for a draw of 6.
    if (recorded == Closing)
    {
        HERO_FLOAT(v, "mt_IdleStartTime") = AI_TIMEGetTime();
        HERO_FLOAT(v, "mf_IdleDelay") = 4.0f * static_cast<float>(AI_MATHRandomInt(1, 7)) + 4.0f;
        AI_ACTSetActionEx(hero, Closing | Restart, AI_MATHRandomInt(0, 2) ? 40 : 39, 16, 12);
        return;
    }
    if (!AI_ANIIsMainPlayerDone(hero))
        return;
    const int32_t column = std::clamp(HERO_INT(v, "mi_IdleSet"), 0, Columns - 1);
    int32_t& repeat = HERO_INT(v, "mi_IdleRepeat");
    // The play that has just ended is counted first. With 2 repeats, the first end gives 1 and
    // plays the step again, and the second gives 2 and calls NextStep. If that returns false, the
    // tired action is already running and must not be replaced.
    repeat += 1;
    // A step that plays 0 times plays once.
    if (repeat >= HERO_INT(v, "mi_IdleRepeats", IdleCell(column, HERO_INT(v, "mi_IdleStep"))) &&
        !NextStep(hero, v, column))
        return;
    const int32_t step = HERO_INT(v, "mi_IdleStep");
    AI_ACTSetAction(hero, HERO_INT(v, "mi_IdleActions", IdleCell(column, step)) | Restart);
    // Column 1 slows down as it goes on, and since it restarts at step 3 it then stays at 5.
    if (column == 1)
        AI_ACTSetPlayerFrequency(hero, 0, step == 0 ? 15.0f : step <= 2 ? 10.0f : 5.0f);
}

void fn_PlayReaction(OBJ_tdst_GameObject* hero, int32_t column, int32_t restart, float duration)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    // Column and duration are stored even without a restart, so fn_UpdateFaceTimers can play the
    // reaction once the present one is over.
    HERO_INT(v, "mi_ReactionColumn") = column;
    HERO_FLOAT(v, "mf_ReactionDuration") = duration;
    if (!restart || column < 0 || column >= Hero_C_FaceReactionColumns)
        return;
    HERO_FLOAT(v, "mt_FaceStart") = AI_TIMEGetTime();
    // The row is drawn from the constant table but the action is read from the hero's copy, so
    // fn_SetupExpressionRows must have filled that copy.
    const int32_t row = DrawRow(Reactions[column]);
    HERO_INT(v, "mi_ReactionRow") = row;
    const int32_t action = HERO_INT(v, "mi_ReactionTable", static_cast<uint32_t>(column * 4 + row));
    if (OBJ_tdst_GameObject* face = Face())
        AI_ACTSetActionEx(face, action, static_cast<uint16_t>(action), 16,
                          static_cast<uint8_t>(AI_MATHRandomFloat(4.0f, 50.0f)));
}

void fn_PlayExpression(OBJ_tdst_GameObject* hero, int32_t column, float duration)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v || column < 0 || column >= Hero_C_FaceExpressionColumns)
        return;
    // Reactions and expressions share mt_FaceStart, so starting an expression also restarts the
    // clock of the reaction beneath it.
    HERO_INT(v, "mi_ExpressionColumn") = column;
    HERO_FLOAT(v, "mt_FaceStart") = AI_TIMEGetTime();
    HERO_FLOAT(v, "mf_ExpressionDuration") = duration;
    const int32_t row = DrawRow(Expressions[column]);
    HERO_INT(v, "mi_ExpressionRow") = row;
    if (OBJ_tdst_GameObject* face = Face())
        AI_ACTSetAction(face, HERO_INT(v, "mi_ExpressionTable", static_cast<uint32_t>(column * 3 + row)));
}

// Lets a running expression finish before the reaction is looked at, then draws a new row of the
// stored reaction column.
void fn_UpdateFaceTimers(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    OBJ_tdst_GameObject* face = Face();
    const bool faceDone = face && AI_ANIIsMainPlayerDone(face);
    const float start = HERO_FLOAT(v, "mt_FaceStart");
    // A duration of -1 lasts until the face's animation is done; without a face object it does not
    // end.
    auto over = [&](float duration) {
        return duration == -1.0f ? faceDone : AI_TIMEIsElapsed(start, duration) != 0;
    };
    float& expression = HERO_FLOAT(v, "mf_ExpressionDuration");
    const float reaction = HERO_FLOAT(v, "mf_ReactionDuration");
    // An expression of 0.7 seconds, as a trap hurt plays, blocks the reaction until it is over.
    // Its end brings the reaction back even if the reaction's own duration is 0, which otherwise
    // means that it is not renewed.
    if (expression != 0.0f)
    {
        if (!over(expression))
            return;
        expression = 0.0f;
    }
    else if (reaction == 0.0f || !over(reaction))
        return;
    fn_PlayReaction(g.pst_Object, HERO_INT(v, "mi_ReactionColumn"), 1, AI_MATHRandomFloat(1.0f, 5.0f));
}

// The hang and climb states' names for the face's two players: a stored
// row of four actions played now or when the face is next free, and a row
// of three played at once.
void fn_SetExpression(OBJ_tdst_GameObject* hero, int32_t row, int32_t playNow, float duration)
{
    fn_PlayReaction(hero, row, playNow, duration);
}

// The row given here is passed on as the column of fn_PlayExpression, which ignores a value
// outside its table.
void fn_SetIdleExpression(OBJ_tdst_GameObject* hero, int32_t row, float duration)
{
    fn_PlayExpression(hero, row, duration);
}
