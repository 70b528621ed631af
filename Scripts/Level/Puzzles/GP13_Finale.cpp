// The moon-rod puzzle after the solution: the release (the rods slide out
// and their holders go to the frame's bones), the finale of growing light
// beams, the speaker's action steps and the watcher that skips to the end
// of a cinematic once the hero has control again.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objhier.h"
#include "AIinterp.h"
#include "AIlog.h"
#include "AItime.h"
#include "GameFlowManagers.h"
#include "MoonRodPrivate.h"
#include "ObjectVars.h"
#include "PuzzleKeys.h"
#include "SCRresolve.h"

#include <cmath>

using namespace moon;

namespace
{
// A missing object yields the world origin, so callers can compute with the result without a null
// test.
MATH_tdst_Vector PosOf(OBJ_tdst_GameObject* o)
{
    MATH_tdst_Vector p = {0.0f, 0.0f, 0.0f};
    if (o)
        AI_OBJGetPos(o, &p);
    return p;
}

// The beam end at anchor k, lowered by Moon_C_AnchorDrop along world z.
MATH_tdst_Vector HubPoint(char* v, uint32_t k)
{
    const char* hubs[4] = {"mo_Anchor0", "mo_Anchor1", "mo_Anchor2", "mo_Anchor3"};
    MATH_tdst_Vector p = PosOf(Obj(v, hubs[k]));
    p.z -= Moon_C_AnchorDrop;
    return p;
}

// Hub k sends its beam to the socket of rods 0, 1, 3, 2.
MATH_tdst_Vector HubSocket(char* v, uint32_t k)
{
    const char* sockets[4] = {"mo_LitSocket0", "mo_LitSocket1", "mo_LitSocket3", "mo_LitSocket2"};
    return PosOf(Obj(v, sockets[k]));
}

// The rod-to-bone beams join rods 0, 1, 3, 2 to their bones.
constexpr uint32_t BoneOrder[4] = {0, 1, 3, 2};

float Distance(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    const float x = b.x - a.x, y = b.y - a.y, z = b.z - a.z;
    return std::sqrt(x * x + y * y + z * z);
}

// The point at length l from a towards b (b itself when they coincide).
MATH_tdst_Vector Towards(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b, float l)
{
    // Scales the step by l / d: from (0,0,0) towards (0,0,10) with l = 4, k is 0.4 and the result
    // (0,0,4). The length is not clamped, so an l above d lands beyond b; callers test it against
    // their target first.
    const float d = Distance(a, b);
    // Written as a negated test so that a distance that is not a number also returns b and never
    // reaches the division.
    if (!(d > 0.0f))
        return b;
    const float k = l / d;
    return {a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k, a.z + (b.z - a.z) * k};
}

// Slots by use: 0 is the beam above the orb, 1 to 4 run from orb to hubs, 5 to 8 from hubs to
// sockets, 9 to 12 from holders to bones.
int32_t& BeamId(char* v, uint32_t k)
{
    return Int(v, MoonVar("mi_BeamId"), k);
}

// Does not delete a beam already in slot k. A growing beam is therefore removed with DeleteBeams
// first and then drawn anew at its new length.
void Beam(OBJ_tdst_GameObject* self, char* v, uint32_t k, const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    fn_CreateBeamEffect(self, &BeamId(v, k), &a, &b, Moon_C_BeamWidth);
}

// -1 marks an empty slot. Resetting it after the delete keeps a second call from deleting the same
// id twice.
void DeleteBeams(OBJ_tdst_GameObject* self, char* v, uint32_t first, uint32_t count)
{
    for (uint32_t k = first; k < first + count; k++)
        if (BeamId(v, k) != -1)
        {
            AI_GFXDelete(self, BeamId(v, k));
            BeamId(v, k) = -1;
        }
}

// Changes nothing unless both objects exist, so the child keeps its old father when the new one is
// missing.
void Onto(char* v, const char* child, const char* father)
{
    OBJ_tdst_GameObject* c = Obj(v, child);
    OBJ_tdst_GameObject* f = Obj(v, father);
    if (c && f)
        AI_OBJSetFather(c, f);
}

void Act(char* v, const char* name, int32_t action)
{
    if (OBJ_tdst_GameObject* o = Obj(v, name))
        AI_ACTSetAction(o, action);
}

float Now()
{
    return AI_TIMEGetTime();
}

// One run of the finale; true when the next step runs in the same run.
bool FinaleStep(OBJ_tdst_GameObject* self, char* v)
{
    // Step, length and target live in the object's variables, because the finale runs over many
    // frames and each run picks up where the last one ended.
    int32_t& step = Int(v, MoonVar("mi_Step"));
    float& length = Float(v, MoonVar("mf_BeamLength"));
    float& target = Float(v, MoonVar("mf_BeamTarget"));
    const float ft = AI_TIMEGetObjectFrameTime();
    const MATH_tdst_Vector orb = PosOf(Obj(v, "mo_Core"));
    switch (step)
    {
    case 40:
        StartWait(v, 0.5f);
        step = 41;
        return true;
    case 41:
        if (!WaitOver(v))
            return false;
        // The watcher gets track 3 only now; step 51 stops that track again.
        AI_AITrackSet(3, AI_pst_FunctionOfKey(Level_C_Key_GP13_SkipWatcher));
        step = 42;
        return false;
    case 42:
        Int(v, MoonVar("mi_SolvedLook")) = 1;
        // The beam's lower end starts 20 above the orb and its upper end stays at target. With the
        // orb at z = 5 the top is 25, and the lower end sinks from 25 to 5.
        length = 20.0f;
        target = orb.z + 20.0f;
        Float(v, MoonVar("mf_WaitStart")) = Now();
        step = 43;
        return true;
    case 43:
        // Sent on each run of this step until 2.5 seconds have passed.
        Send(self, Obj(v, "mo_Gate"), Moon_C_MsgLever, Moon_C_IdFree);
        if (Now() - Float(v, MoonVar("mf_WaitStart")) < 2.5f)
            return false;
        Act(v, "mo_Animated404", 1);
        step = 44;
        return false;
    case 44:
    {
        // A length of exactly 20 is the start value from step 42, when no beam has been drawn yet.
        if (length < 20.0f)
            DeleteBeams(self, v, 0, 1);
        // The gap closes at 40 units per second, about half a second for the 20 units. A frame of
        // 0.05 s takes off 2, so the first run leaves 18.
        const float g = 40.0f * ft;
        // Kept in a local because target is overwritten with the next step's distance before the
        // last beam of this step is drawn.
        const float top = target;
        if (length - g > 0.0f)
        {
            length -= g;
            Beam(self, v, 0, {orb.x, orb.y, orb.z + length}, {orb.x, orb.y, top});
            return false;
        }
        // The last frame lands the beam on the orb itself.
        DeleteBeams(self, v, 0, 1);
        Sound(self, Int(v, MoonVar("k_SndBeamLanded")));
        Act(v, "mo_Animated404", 3);
        step = 45;
        length = 0.0f;
        // Measured to hub 0 only; this one length decides when all four orb beams have arrived.
        target = Distance(orb, HubPoint(v, 0));
        Beam(self, v, 0, orb, {orb.x, orb.y, top});
        return false;
    }
    case 45:
    {
        // Here length holds the glow value, not a distance. With a rate of 50 and a frame of 0.1 s
        // it rises by 5 per run and is rounded for display; the first value above the full one is
        // replaced by the full one.
        const float t = length + Float(v, MoonVar("mf_OrbGlowRate")) * ft;
        const int32_t full = Int(v, MoonVar("mi_CoreLayerSolved"));
        int32_t glow;
        if (t > static_cast<float>(full))
        {
            step = 46;
            // Back to 0, which tells step 46 that it has no beams to delete yet.
            length = 0.0f;
            glow = full;
        }
        else
        {
            length = t;
            glow = static_cast<int32_t>(std::lround(t));
        }
        fn_SetCoreLayerValue(self, glow);
        return false;
    }
    case 46:
    {
        if (length > 0.0f)
            DeleteBeams(self, v, 1, 4);
        float g = 80.0f * ft;
        // The first growth is at least 1.6, which applies to frames shorter than 0.02 s. It makes
        // length positive even for a zero frame time, so the next run deletes these beams before
        // drawing new ones.
        if (length == 0.0f && g < 1.6f)
            g = 1.6f;
        const float l = length + g;
        if (l < target)
        {
            length = l;
            for (uint32_t k = 0; k < 4; k++)
                Beam(self, v, 1 + k, orb, Towards(orb, HubPoint(v, k), l));
            return false;
        }
        // The overshoot carries over into the next stretch, but at least 1.6. With a target of 50,
        // reaching 53 starts the socket beams at 3, and reaching 50.5 starts them at 1.6.
        const float r = std::max(l - target, 1.6f);
        for (uint32_t k = 0; k < 4; k++)
            Beam(self, v, 1 + k, orb, HubPoint(v, k));
        // Drawn in the same run that completes the orb beams, so the light goes on without a gap
        // of one frame.
        for (uint32_t k = 0; k < 4; k++)
            Beam(self, v, 5 + k, HubPoint(v, k), Towards(HubPoint(v, k), HubSocket(v, k), r));
        Layer(Obj(v, "mo_Anchor0"), 25, 2, Int(v, MoonVar("mi_HubLayerValue")));
        step = 47;
        length = r;
        // As with the hubs, the first pair's distance sets the end for all four.
        target = Distance(HubPoint(v, 0), HubSocket(v, 0));
        return false;
    }
    case 47:
    case 49:
    {
        // Steps 47 and 49 share this code: 47 grows slots 5 to 8 from hubs to sockets, 49 grows
        // slots 9 to 12 from holders to bones.
        const uint32_t first = step == 47 ? 5 : 9;
        if (length > 0.0f)
            DeleteBeams(self, v, first, 4);
        const float l = length + 100.0f * ft;
        const bool grow = l < target;
        // While growing, each beam stops at length l; in the run that reaches the target it ends
        // exactly on b, whatever its own distance.
        for (uint32_t k = 0; k < 4; k++)
        {
            const MATH_tdst_Vector a =
                step == 47 ? HubPoint(v, k) : PosOf(Obj(v, Rods[BoneOrder[k]].HolderB));
            const MATH_tdst_Vector b = step == 47 ? HubSocket(v, k) : PosOf(Obj(v, Rods[BoneOrder[k]].Bone));
            Beam(self, v, first + k, a, grow ? Towards(a, b, l) : b);
        }
        if (grow)
        {
            length = l;
            return false;
        }
        if (step == 47)
        {
            step = 48;
            // Step 49 starts from 0, so its first run finds nothing to delete in slots 9 to 12.
            length = 0.0f;
            target = Distance(PosOf(Obj(v, Rods[0].HolderB)), PosOf(Obj(v, Rods[0].Bone)));
        }
        else
            step = 50;
        return false;
    }
    case 48:
        // Rod 0's socket gets its own value; the other sockets share mi_LitSocketValue. The step
        // then goes on to 49 within the same run.
        for (uint32_t i = 0; i < Moon_C_Rods; i++)
            SetSocketLayer(v, i, i == 0 ? 255 : Int(v, MoonVar("mi_LitSocketValue")));
        step = 49;
        return true;
    case 50:
        if (OBJ_tdst_GameObject* speaker = Obj(v, "mo_Speaker"))
            AI_OBJSetHidden(speaker, 1);
        Act(v, "mo_Frame", 1);
        Sound(self, Int(v, MoonVar("k_SndFinaleEnd")));
        // From here mf_Covered holds the time this step ended, and step 51 measures
        // mf_FinaleEndWait from it.
        Float(v, MoonVar("mf_Covered")) = Now();
        step = 51;
        return true;
    case 51:
        if (!(Float(v, MoonVar("mf_Covered")) + Float(v, MoonVar("mf_FinaleEndWait")) < Now()))
            return false;
        fn_CutRewindHistory(SCR_pst_ObjectOfKey(Moon_C_RewindManagerKey), 1.0f);
        Send(self, Obj(v, "mo_FinaleEndA"), Moon_C_MsgOn);
        // The watcher goes before the state becomes finished; the finale then stops its own track.
        AI_AITrackStop(3);
        Send(self, Obj(v, "mo_FinaleEndB"), Moon_C_MsgOn);
        Int(v, MoonVar("mi_State")) = Moon_C_Finished;
        AI_AITrackCurStop();
        return false;
    default:
        return false;
    }
}
} // namespace

// Runs one step per call, from 30 on, and only in the solved state. At the end it sets the
// released state and leaves mi_Step, which the finale shares, at Moon_C_StepFinale.
int32_t GP13_SolvedRelease()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    if (Int(v, MoonVar("mi_State")) != Moon_C_Solved)
    {
        EmptyRoutine("GP13 : release in mode %d", Int(v, MoonVar("mi_State")));
        return AI_C_Code_CompiledEnd;
    }
    int32_t& step = Int(v, MoonVar("mi_Step"));
    // A time stamp in step 30 and set to 0 after that, so the wait there needs the stamp written
    // before this routine starts.
    float& t = Float(v, MoonVar("mf_Covered"));
    switch (step)
    {
    case 30:
        if (!(t + Float(v, MoonVar("mf_ReleaseWait")) < Now()))
            break;
        t = 0.0f;
        step = 31;
        break;
    case 31:
        // Holders and rods are first freed from their fathers, then each holder is hung on its own
        // rod, so that it follows the rod through the raising.
        for (const RodNames& r : Rods)
            for (const char* o : {r.HolderB, r.Rod})
                if (OBJ_tdst_GameObject* obj = Obj(v, o))
                    AI_OBJDetachFromFather(obj);
        for (uint32_t i : {0u, 1u, 3u, 2u})
            Onto(v, Rods[i].HolderB, Rods[i].Rod);
        StartWait(v, Float(v, MoonVar("mf_SlideStagger")));
        t = 0.0f;
        step = 32;
        break;
    case 32:
    {
        int32_t done = 0;
        // Called on each run until it reports done; the step changes only then.
        fn_RaiseRods(self, &done);
        if (!done)
            break;
        Layer(Obj(v, "mo_SolvedLookObject"), 1, 0, Int(v, MoonVar("mi_SolvedLayerValue")));
        t = 0.0f;
        step = 33;
        break;
    }
    case 33:
        Send(self, Obj(v, "mo_Gate"), Moon_C_MsgLever, Moon_C_IdSocket);
        t = 0.0f;
        step = 34;
        break;
    default:
        // Steps below 30 also land here and do nothing.
        if (step < 34)
            break;
        fn_CutRewindHistory(SCR_pst_ObjectOfKey(Moon_C_RewindManagerKey), 1.0f);
        Voice(v, 12, 0, 1.0f);
        // The holders are still hung on their rods from step 31, so moving a rod to its bone
        // brings its holder along.
        for (uint32_t i : {0u, 1u, 3u, 2u})
            Onto(v, Rods[i].Rod, Rods[i].Bone);
        Int(v, MoonVar("mi_State")) = Moon_C_Released;
        step = Moon_C_StepFinale;
        AI_AITrackCurStop();
        break;
    }
    return AI_C_Code_CompiledEnd;
}

int32_t GP13_FinaleBeams()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    // A wrong state is only logged here and the finale still runs, whereas GP13_SolvedRelease
    // returns.
    if (Int(v, MoonVar("mi_State")) != Moon_C_Released)
        EmptyRoutine("GP13 : finale in mode %d", Int(v, MoonVar("mi_State")));
    // Goes on within one run while a step returns true, as from 42 to 43 or from 50 to 51; a step
    // that has to wait for a later frame returns false.
    while (FinaleStep(self, v))
    {
    }
    return AI_C_Code_CompiledEnd;
}

// mi_SpeakerStep selects the sequence to play: 0 to 2, one of 3, 4 and 5 alone, 6 to 7, or 8 to
// 10. Each call first requires the running wait to be over. A finished sequence stops its track
// and leaves the step as it is, so a new one needs the step set beforehand.
int32_t GP13_SpeakerActions()
{
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!v || !WaitOver(v))
        return AI_C_Code_CompiledEnd;
    OBJ_tdst_GameObject* speaker = Obj(v, "mo_Speaker");
    int32_t& step = Int(v, MoonVar("mi_SpeakerStep"));
    const auto act = [speaker](int32_t a) {
        if (speaker)
            AI_ACTSetAction(speaker, a);
    };
    switch (step)
    {
    case 0:
        act(4);
        step = 1;
        break;
    case 1:
        // A missing speaker counts as done, so the sequence cannot hang here.
        if (speaker && !AI_ANIIsMainPlayerDone(speaker))
            break;
        StartWait(v, 0.7f);
        step = 2;
        break;
    case 2:
        act(5);
        AI_AITrackCurStop();
        break;
    case 3:
    case 4:
    case 5:
        // Steps 3, 4 and 5 play actions 6, 7 and 8.
        act(step + 3);
        AI_AITrackCurStop();
        break;
    case 6:
        act(9);
        StartWait(v, 10.0f);
        step = 7;
        break;
    case 7:
        act(10);
        AI_AITrackCurStop();
        break;
    case 8:
        // Action 11, 3 seconds later action 12, and 10 seconds after that action 13.
        act(11);
        StartWait(v, 3.0f);
        step = 9;
        break;
    case 9:
        act(12);
        StartWait(v, 10.0f);
        step = 10;
        break;
    case 10:
        act(13);
        AI_AITrackCurStop();
        break;
    default:
        break;
    }
    return AI_C_Code_CompiledEnd;
}

// Waits on each run until the hero's control word is nonzero, then brings the scene to its end
// state once and stops its track. A missing hero or variable counts as no control yet.
int32_t GP13_SkipWatcher()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    OBJ_tdst_GameObject* hero = SCR_pst_ObjectOfKey(Moon_C_HeroObjectKey);
    const int32_t* control = hero ? GameFlow_pObjectVar<int32_t>(hero, SCR_tdst_Var{"mi_Pad", 1796, SCR_C_Int})
                                  : nullptr;
    if (!control || *control == 0)
        return AI_C_Code_CompiledEnd;
    const int32_t mode = Int(v, MoonVar("mi_State"));
    if (mode == Moon_C_Opening)
    {
        // The rods are taken off their fathers before being placed, and hung on their new holders
        // only afterwards.
        for (const char* o : {"mo_Rod1", "mo_Rod2"})
            if (OBJ_tdst_GameObject* obj = Obj(v, o))
                AI_OBJDetachFromFather(obj);
        // Hung on the pivot before it is moved and turned below, so these five objects go along
        // with it.
        for (const char* o : {"mo_HolderB0", "mo_HolderB1", "mo_HolderB2", "mo_HolderB3", "mo_LiftPartner"})
            Onto(v, o, "mo_Pivot");
        // The level's own places of the two rods, the pivot and the hero at
        // the end of the opening.
        MATH_tdst_Vector sight = {0.0f, -1.0f, 0.0f};
        // Rods 1 and 2 take over rod 0's direction; without rod 0 they face along negative y.
        if (OBJ_tdst_GameObject* rod0 = Obj(v, "mo_Rod0"))
            AI_OBJGetSight(rod0, &sight);
        struct Place
        {
            const char* Name;
            MATH_tdst_Vector At;
        };
        for (const Place& p : {Place{"mo_Rod1", {22.2173f, 31.2017f, -56.1425f}},
                               Place{"mo_Rod2", {22.1981f, 31.1841f, -51.1426f}}})
            if (OBJ_tdst_GameObject* o = Obj(v, p.Name))
            {
                AI_OBJSetPos(o, &p.At);
                AI_OBJSetSight(o, &sight);
            }
        OBJ_tdst_GameObject* pivot = Obj(v, "mo_Pivot");
        if (pivot)
        {
            const MATH_tdst_Vector at = {35.0f, 44.0f, -86.6422f};
            AI_OBJSetPos(pivot, &at);
        }
        if (OBJ_tdst_GameObject* h = AI_AIGetMainActor(0))
        {
            MATH_tdst_Vector at = PosOf(h);
            // Only the height is replaced; the hero keeps the x and y reached so far.
            at.z = -64.3993f;
            AI_OBJSetPos(h, &at);
        }
        Onto(v, "mo_Rod1", "mo_HolderA1");
        Onto(v, "mo_Rod2", "mo_HolderA2");
        // Puts the opening at its last step, to match the places set here.
        Int(v, MoonVar("mi_Step")) = Moon_C_StepOpeningLast;
        Act(v, "mo_Speaker", 0);
        if (pivot)
            AI_OBJSetSight(pivot, &LP_V(v, MoonVar("mv_PivotSight")));
        Voice(v, 4, 2, 1.0f);
    }
    else if (mode == Moon_C_Released)
        fn_SetSolvedLook(self);
    // Reached in any state once control is back, so the watcher acts at most once per start, even
    // when neither branch applied.
    AI_AITrackStop(3);
    return AI_C_Code_CompiledEnd;
}
