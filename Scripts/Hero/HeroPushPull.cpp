// The hero's grab of boxes, levers and pushable devices, the drop of what
// he holds, collecting an item, the nudges of boxes he bumps into, the
// crush message to what he lands on, the push off certain objects he
// touches, and the box's push sounds.
#include "AIcompiled.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_snd.h"
#include "AIfunctions_vecops.h"
#include "AImain.h"
#include "AIobject.h"
#include "BoxVars.h"
#include "GameFlowManagers.h"
#include "HeroKeys.h"
#include "HeroMessages.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "IOManager.h"
#include "ObjectsProcs.h"
#include "SCRguard.h"
#include "SCRmessages.h"
#include "SCRresolve.h"

#include <cmath>

using namespace AI_VecOps;

namespace
{
enum : int32_t
{
    PushClass = 25,
    BoxState = 2501,
    DeviceState = 2502,
    LeverState = 2503,
    CollectClass = 3,
    CollectState = 1031,
    PoseAction = 277,
    CollectAction = 382,
    LastCollectAction = 383,
    // Compared with mi_CollectionCount while an item is being taken. A match selects the last
    // action, the last music event and a camera parameter of 1.
    LastCollectCount = 7,
    CollectableKind = 38,
    CollectableFilters = IO_C_FilterLength | IO_C_FilterInFront,
    PickupCollected = 2,
    BoxListenerCallback = 2,
    SoundGroupEffects = 2,
    // Below zero on purpose: fn_PlayPushStopSound stops a handle only when it is 0 or more, so
    // this value means there is no loop to stop.
    NoSound = -2,
    CollectMusicKind = 6,
    // This and the two limits after it size the local report arrays and are passed as the most
    // entries to write, so array and limit must stay the same constant.
    MostNudged = 5,
    MostCrushed = 10,
    MostPushedOff = 5,
};
enum : uint32_t
{
    BoxModel = 0xb6002471,
    CrushableModel = 0x0800146e,
    BeamModel = 0x08001415,
    RailModel = 0x0a000691,
    CollectMusic = 0xf00701b1,
    LastCollectMusic = 0xf00701af,
};
constexpr AI_tdst_MessageKind C_Msg_DeviceGrab{213, 0};
constexpr AI_tdst_MessageKind C_Msg_Dropped{103, 0};
constexpr AI_tdst_MessageKind C_Msg_CameraCollect{2, 217};
constexpr AI_tdst_MessageKind C_Msg_Crush{1, 788};
constexpr float GrabDistance = 0.6f;
constexpr float CrushForce = 1000.0f;
constexpr float CollectRange = 2.0f;
constexpr float CollectHistory = 4.0f;
constexpr MATH_tdst_Vector Up = {0.0f, 0.0f, 1.0f};

enum Ref : uint32_t
{
    Manager,
    Camera,
    Vcr,
    RayObject,
};
// Entries stand in the order of Ref, because RefObject uses the enumerator as the index. A new
// reference has to be added at the same place in both.
SCR_tdst_ObjectRef g_Refs[] = {{IO_C_ManagerKey}, {Hero_C_CameraManager}, {GameFlow_C_VcrManagerKey},
                               {Hero_C_RayTestObject}};
uint32_t g_ul_Stamp = 0;

// Refreshes the table before each read, so callers ask again instead of keeping the pointer. The
// result can be null, which RayHits and the public routines test for before relying on the ray
// object or the manager.
OBJ_tdst_GameObject* RefObject(Ref r)
{
    Hero_b_RefreshRefs(g_Refs, &g_ul_Stamp);
    return g_Refs[r].pst_Object;
}

MATH_tdst_Vector Pos(OBJ_tdst_GameObject* o)
{
    MATH_tdst_Vector p;
    AI_OBJGetPos(o, &p);
    return p;
}
MATH_tdst_Vector Sight(OBJ_tdst_GameObject* o)
{
    MATH_tdst_Vector s;
    AI_OBJGetSight(o, &s);
    return s;
}

// A null object or a key that yields no model counts as not having the model, so the report loops
// can pass their entries straight in.
bool HasModel(OBJ_tdst_GameObject* object, uint32_t key)
{
    AI_tdst_Model* model = SCR_pst_ModelOfKey(key);
    return object && model && AI_AIHasModel(object, model);
}

// All other fields start at zero. Callers add a parameter, value or vectors afterwards where the
// message needs them.
AI_tdst_Message MessageTo(AI_tdst_MessageKind kind, OBJ_tdst_GameObject* sender, OBJ_tdst_GameObject* second)
{
    AI_tdst_Message m{};
    m.i_Type = kind.i_Type;
    m.i_Id = kind.i_Id;
    m.pst_Sender = sender;
    m.pst_Object = second;
    return m;
}

// Whether anything collidable lies within the radius of the centre.
bool Crowded(OBJ_tdst_GameObject* hero, MATH_tdst_Vector centre, float radius)
{
    // Only the count matters here; the objects written to this buffer are not looked at.
    uint32_t found[4];
    return AI_COLCollectObjectsNearColMaps(hero, found, &centre, radius, -1, 0, 2, 3, 4) > 0;
}

// Without the ray object nothing is cast and the answer is no hit, so fn_bIsRoomToPull then rests
// on its crowding test alone.
bool RayHits(OBJ_tdst_GameObject* hero, MATH_tdst_Vector from, MATH_tdst_Vector ray)
{
    OBJ_tdst_GameObject* caster = RefObject(RayObject);
    return caster && AI_COLRayCastVectorEx(caster, &from, &ray, -1, 0, 1, AI_COLGetZoneFlags(hero), 0, hero);
}

AI_tdst_Function* Routine(uint32_t key)
{
    return AI_pst_FunctionOfKey(key);
}

// The box model's start of a grab: its push state, and the face whose
// outward normal meets the hero (0 and 1 along its initial sight, 2 and 3
// along its side).
int32_t fn_StartBoxGrab(OBJ_tdst_GameObject* box, OBJ_tdst_GameObject* hero)
{
    SCR_Send(box, C_Msg_DeviceGrab);
    const MATH_tdst_Vector p = Pos(box), h = Pos(hero), s = Sight(box);
    MATH_tdst_Vector x;
    AI_OBJGetHorizontal(box, &x);
    const MATH_tdst_Vector d = {h.x - p.x, h.y - p.y, h.z - p.z};
    const float ds = d.x * s.x + d.y * s.y + d.z * s.z;
    const float dh = d.x * x.x + d.y * x.y + d.z * x.z;
    // The axis with the larger share of the offset wins, and a tie goes to the sight. With sight
    // (1, 0, 0), side (0, 1, 0) and the hero at (0.2, -0.9, 0) from the box, ds is 0.2 and dh is
    // -0.9, so the face is 3.
    if (std::fabs(ds) >= std::fabs(dh))
        return ds >= 0.0f ? 0 : 1;
    return dh >= 0.0f ? 2 : 3;
}

// Grabs a box (kind 1), a device (9) or an object of kind 14 in front.
int32_t GrabMovable(OBJ_tdst_GameObject* hero, char* v, OBJ_tdst_GameObject* object, int32_t kind)
{
    HERO_INT(v, "mi_BehaviourClass") = PushClass;
    if (kind == IO_C_KindBox)
    {
        HERO_INT(v, "mi_BoxFace") = fn_StartBoxGrab(object, hero);
        fn_fGetBoxPushValue(object, &HERO_FLOAT(v, "mf_PushValue"));
        HERO_INT(v, "mi_State") = BoxState;
    }
    else if (kind == 9)
    {
        AI_tdst_Message m = MessageTo(C_Msg_DeviceGrab, object, hero);
        // Replaces the id taken from C_Msg_DeviceGrab: a device receives the hero's pad index
        // there, while a box is sent the constant unchanged.
        m.i_Id = HERO_INT(v, "mi_PadIndex");
        AI_MSGSend(object, &m);
        fn_fGetDeviceValue(object, &HERO_FLOAT(v, "mf_PushValue"));
        HERO_INT(v, "mi_State") = DeviceState;
    }
    else
        HERO_OBJ(v, "mo_HangObject") = nullptr;
    HERO_VEC(v, "mv_PushStartPosition") = Pos(hero);
    HERO_FLOAT(v, "mf_WalkBlend") = 0.0f;
    HERO_INT(v, "mi_LeverPushKind") = -1;
    HERO_FLOAT(v, "mf_PushFactor") = 1.0f;
    // Only a box gets this listener. fn_DropGrabbedObject removes it with the same callback and
    // routine, so the two calls must be changed together.
    if (kind == IO_C_KindBox)
        AI_AIAddListener(hero, hero, BoxListenerCallback, Routine(Hero_C_Key_Varek_PushPullAlign));
    // Both values are read back from the manager, which fn_bStartPushPull has just had search for
    // the grab line; that search has to come first.
    MATH_tdst_Vector G, D;
    fn_GetGrabPoint(RefObject(Manager), &G);
    fn_GetUseDirection(RefObject(Manager), &D);
    if (!fn_bIsRoomToPull(hero, &G, &D))
    {
        HERO_OBJ(v, "mo_HangObject") = nullptr;
        return 0;
    }
    // The behaviour is prepared in a fixed order: the number of transitions, then transition 0
    // with the grab point and direction to take up, and last the start.
    fn_SetNbBhv_OrientToObjectTransitions(hero, 1);
    fn_TransitionToBhv_OrientToObject(hero, 0, &G, &D, &Up, 0.25f, PoseAction, 0, Routine(Hero_C_Key_Varek_PushPull),
                                      -2);
    fn_StartBhv_OrientToObject(hero, 1, 1);
    return 1;
}

// Works out where the hero would stand, checks the room there, and only then asks the lever to be
// grabbed. The hero's class and state change after both have succeeded, so a refusal leaves them
// as they were.
int32_t GrabLever(OBJ_tdst_GameObject* hero, char* v, OBJ_tdst_GameObject* lever)
{
    float& distance = HERO_FLOAT(v, "mf_LeverDistance");
    fn_fGetLeverPushFactor(lever, &distance);
    MATH_tdst_Vector D;
    fn_GetUseDirection(RefObject(Manager), &D);
    const MATH_tdst_Vector at = Add(Pos(lever), Scaled(Sight(lever), distance));
    // The standing point lies GrabDistance along D from the lever's offset point, at the hero's
    // own height. For a lever at (0, 0), sight and D both (1, 0, 0) and a distance of 0.5, at.x is
    // 0.5 and target.x is 1.1.
    const MATH_tdst_Vector target = {at.x + GrabDistance * D.x, at.y + GrabDistance * D.y, Pos(hero).z};
    // The room is tested against D, the opposite way from the offset that gave the target.
    const MATH_tdst_Vector back = Scaled(D, -1.0f);
    int32_t grabbed = 0;
    if (!fn_bIsRoomToPull(hero, &target, &back))
        return 0;
    // grabbed starts at 0, so the hero enters the lever state only if the lever's routine sets it.
    fn_bGrabLever(lever, &grabbed);
    if (!grabbed)
        return 0;
    HERO_INT(v, "mi_BehaviourClass") = PushClass;
    HERO_INT(v, "mi_State") = LeverState;
    AI_AITrackCurChange(Routine(Hero_C_Key_Varek_LeverPush));
    return 1;
}

// The hero's report objects of the filter, at most `most`.
int32_t Reported(OBJ_tdst_GameObject* hero, uint32_t* objects, int32_t most, int32_t filter)
{
    return AI_COLGetReportObjects(hero, objects, most, filter);
}
// Report entries are 32-bit words; this widens one to pointer size before the cast.
OBJ_tdst_GameObject* Reported(uint32_t word)
{
    return reinterpret_cast<OBJ_tdst_GameObject*>(static_cast<uintptr_t>(word));
}
} // namespace

int32_t fn_bIsRoomToPull(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* point, const MATH_tdst_Vector* direction)
{
    SCR_tdst_ProcGuard g(hero);
    if (!g)
        return 0;
    // perp is the direction turned a quarter about the vertical, used to set the two rays side by
    // side.
    const MATH_tdst_Vector d = *direction, perp = {-d.y, d.x, 0.0f};
    // For a point at the origin and direction (1, 0, 0), the rays run at height 0.5 and y = 0.4
    // and -0.4, from x = 0.64 back to x = -0.31. These distances hold for a direction of length 1.
    const MATH_tdst_Vector from = Add(Add(*point, Scaled(d, 0.64f)), {0.0f, 0.0f, 0.5f});
    const MATH_tdst_Vector ray = Scaled(d, -0.95f);
    if (RayHits(g.pst_Object, Add(from, Scaled(perp, 0.4f)), ray) ||
        RayHits(g.pst_Object, Add(from, Scaled(perp, -0.4f)), ray))
        return 0;
    // With both rays clear, a sphere of radius 0.4, centred 0.7 above the point and 0.1 along the
    // direction, must also be empty.
    return Crowded(g.pst_Object, Add(Add(*point, Scaled(d, 0.1f)), {0.0f, 0.0f, 0.7f}), 0.4f) ? 0 : 1;
}

// Tests a sphere of radius 0.3 centred 0.6 along the direction, which for a unit direction covers
// 0.3 to 0.9 ahead of the point. An invalid hero gives 0, the same answer as a blocked space.
int32_t fn_bIsSpaceAhead(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* point, const MATH_tdst_Vector* direction)
{
    SCR_tdst_ProcGuard g(hero);
    if (!g)
        return 0;
    return Crowded(g.pst_Object, Add(*point, Scaled(*direction, 0.6f)), 0.3f) ? 0 : 1;
}

// Finds what is within grab distance, sorts it by kind and passes it to GrabMovable or GrabLever.
// Any other kind, or a refused grab, returns 0 with mo_HangObject cleared.
int32_t fn_bStartPushPull(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    OBJ_tdst_GameObject* manager = RefObject(Manager);
    if (!v || !manager)
        return 0;
    OBJ_tdst_GameObject* object = nullptr;
    fn_FindGrabLine(manager, &object, g.pst_Object, GrabDistance);
    HERO_OBJ(v, "mo_HangObject") = object;
    if (!object)
        return 0;
    // A reference into the hero's variables, so the kind outlasts this call: the push sounds and
    // fn_DropGrabbedObject later decide by it.
    int32_t& kind = HERO_INT(v, "mi_PushedObjectKind");
    fn_iGetObjectKind(manager, &kind, object);
    int32_t started = 0;
    if (kind == IO_C_KindBox || kind == 9 || kind == 14)
        started = GrabMovable(g.pst_Object, v, object, kind);
    else if (kind == IO_C_KindLever)
        started = GrabLever(g.pst_Object, v, object);
    if (!started)
        HERO_OBJ(v, "mo_HangObject") = nullptr;
    return started;
}

// Needs mo_HangObject still set, since the box supplies its own release sound. That is why
// fn_DropGrabbedObject calls it before clearing the held object.
void fn_PlayPushStopSound(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v || HERO_INT(v, "mi_PushedObjectKind") != IO_C_KindBox)
        return;
    OBJ_tdst_GameObject* box = AI_ActorCodeToObject(HERO_OBJ(v, "mo_HangObject"));
    if (!box)
        return;
    int32_t& handle = HERO_INT(v, "mi_PushSoundHandle");
    // The loop would otherwise go on with nothing left to stop it.
    if (handle >= 0)
        AI_SNDStopPlay(handle, 0.0f);
    int32_t stop = 0;
    fn_iGetReleaseSound(box, &stop);
    // 0 stands for no release sound; the loop has been stopped by then either way.
    if (stop)
        AI_SNDPlayAndTrack(g.pst_Object, SoundGroupEffects, static_cast<uint32_t>(stop));
    handle = NoSound;
}

// Can be called repeatedly during a push: while the tracked loop is still playing it returns
// early, so the sounds are not stacked on each other.
void fn_UpdatePushSound(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v || HERO_INT(v, "mi_PushedObjectKind") != IO_C_KindBox)
        return;
    int32_t& handle = HERO_INT(v, "mi_PushSoundHandle");
    OBJ_tdst_GameObject* box = AI_ActorCodeToObject(HERO_OBJ(v, "mo_HangObject"));
    if (!box || SOUND_IsPlaying(handle))
        return;
    int32_t start = 0, loop = 0;
    fn_iGetUseSound(box, &start);
    fn_iGetUseLoopSound(box, &loop);
    // The start sound is played without keeping a handle. Only the loop's handle is stored,
    // because it is the one that has to be stopped later.
    if (start)
        AI_SNDPlay(g.pst_Object, SoundGroupEffects, static_cast<uint32_t>(start));
    if (loop)
        handle = AI_SNDPlayAndTrack(g.pst_Object, SoundGroupEffects, static_cast<uint32_t>(loop));
}

void fn_StartPushSound(OBJ_tdst_GameObject* hero)
{
    fn_UpdatePushSound(hero);
}

void fn_StopPushSound(OBJ_tdst_GameObject* hero)
{
    fn_PlayPushStopSound(hero);
}

// Lets go of whatever is held and returns the hero to movement. The listener removal and the
// transition also run when nothing is held or the object no longer resolves.
void fn_DropGrabbedObject(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    HERO_INT(v, "mi_LeverPushKind") = -1;
    Ptr32<OBJ_tdst_GameObject>& held = HERO_OBJ(v, "mo_HangObject");
    if (OBJ_tdst_GameObject* object = AI_ActorCodeToObject(held))
    {
        Hero_Detach(object);
        // A box ends its push sound and goes through its own release check; anything else is told
        // by message that it was dropped.
        if (HasModel(object, BoxModel))
        {
            fn_PlayPushStopSound(g.pst_Object);
            fn_CheckRelease(object);
        }
        else
        {
            AI_tdst_Message m = MessageTo(C_Msg_Dropped, object, g.pst_Object);
            AI_MSGSend(object, &m);
            if (HERO_INT(v, "mi_PushedObjectKind") == 9)
            {
                // Back onto the plane across its sight through where it began.
                MATH_tdst_Vector start, onPlane;
                AI_OBJGetInitialPos(object, &start);
                const MATH_tdst_Vector s = Sight(object), p = Pos(object);
                AI_MATHProjectOnPlaneAlong(&p, &start, &s, &s, &onPlane);
                // The projection takes out the travel along the sight and keeps the sideways part;
                // the height is then set to the starting one. With start (0, 0, 1), sight (1, 0,
                // 0) and the device at (3, 0.2, 1.1), it ends at (0, 0.2, 1).
                onPlane.z = start.z;
                AI_OBJSetPos(object, &onPlane);
            }
        }
    }
    // Cleared only now, because the stop sound above reads the same variable.
    held = nullptr;
    AI_AIRemoveListener(g.pst_Object, g.pst_Object, BoxListenerCallback, Routine(Hero_C_Key_Varek_PushPullAlign));
    fn_TransitionToMovement(g.pst_Object, 0, -2, 0, 0);
}

int32_t fn_bCollectNearestItem(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    OBJ_tdst_GameObject* manager = RefObject(Manager);
    if (!v || !manager)
        return 0;
    OBJ_tdst_GameObject* self = g.pst_Object;
    const MATH_tdst_Vector at = Pos(self), sight = Sight(self);
    OBJ_tdst_GameObject* item = nullptr;
    // Looks up to CollectRange from the hero, and only at heights from 0.3 below his position to 2
    // above it.
    fn_FindNearestRegisteredObject(manager, &item, CollectableKind, CollectableFilters, &at, &sight, CollectRange, 0.0f,
                                   at.z - 0.3f, at.z + 2.0f);
    HERO_OBJ(v, "mo_HangObject") = item;
    if (!item)
        return 0;
    float index = 0.0f;
    fn_fGetObjectIndex(item, &index);
    // Rounded, not truncated, so an index stored as 1.9999 still becomes 2 and passes the
    // comparison below.
    HERO_INT(v, "mi_PickupKind") = static_cast<int32_t>(std::lround(index));
    if (HERO_INT(v, "mi_PickupKind") != PickupCollected)
    {
        HERO_OBJ(v, "mo_HangObject") = nullptr;
        return 0;
    }
    int32_t collected = 0;
    fn_iIsObjectInUse(item, &collected);
    if (!collected)
        fn_SetObjectInUse(item, 1);
    const MATH_tdst_Vector itemAt = Pos(item);
    // Points level from the hero to the item. The target is set back along it by 0.8: with D = (1,
    // 0, 0) and the item at x = 3, he is sent to x = 2.2, short of the item and facing it.
    MATH_tdst_Vector D = Hero_st_Flat({itemAt.x - at.x, itemAt.y - at.y, 0.0f});
    const MATH_tdst_Vector target = Add(itemAt, Scaled(D, -0.8f));
    const bool last = HERO_INT(v, "mi_CollectionCount") == LastCollectCount;
    const int32_t music = AI_SNDGetMusicState();
    // Music states 3 to 5 are left undisturbed; in any other state the collect event is played.
    if (music < 3 || music > 5)
        AI_SNDMusicPlayEvent(CollectMusicKind, last ? LastCollectMusic : CollectMusic);
    const int32_t action = last ? LastCollectAction : CollectAction;
    fn_SetNbBhv_OrientToObjectTransitions(self, 1);
    fn_TransitionToBhv_OrientToObject(self, 0, &target, &D, &Up, 0.2f, action, 0, Routine(Hero_C_Key_Varek_MainState),
                                      -2);
    fn_StartBhv_OrientToObject(self, 0, 0);
    HERO_INT(v, "mi_MoveIndex") = 0;
    HERO_INT(v, "mi_PrevMoveIndex") = -2;
    HERO_VEC(v, "mv_WantedSight") = D;
    HERO_FLOAT(v, "mf_WalkBlend") = 0.0f;
    HERO_INT(v, "mi_BehaviourClass") = CollectClass;
    HERO_INT(v, "mi_State") = CollectState;
    fn_CutRewindHistory(RefObject(Vcr), CollectHistory);
    AI_tdst_Message m = MessageTo(C_Msg_CameraCollect, self, nullptr);
    // Tells the camera whether this is the last collection; the vectors carry the facing direction
    // and the standing point. Without a camera object the message is skipped and the collection
    // still counts as started.
    m.i_Param = action == LastCollectAction ? 1 : 0;
    m.st_VectorA = D;
    m.st_VectorB = target;
    if (OBJ_tdst_GameObject* camera = RefObject(Camera))
        AI_MSGSend(camera, &m);
    return 1;
}

int32_t fn_bNudgeTouchedBoxes(OBJ_tdst_GameObject* hero, int32_t reportFilter)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return 0;
    uint32_t objects[MostNudged];
    const int32_t n = Reported(g.pst_Object, objects, MostNudged, reportFilter);
    // Two or more reported objects are enough at once. A single one needs mi_WalkToActive, or 2.0
    // elapsed since mt_AirStartTime. The count covers everything reported, as the box model is
    // checked only in the loop.
    const bool acts = n > 1 || (n >= 1 && (HERO_INT(v, "mi_WalkToActive") ||
                                           AI_TIMEIsElapsed(HERO_FLOAT(v, "mt_AirStartTime"), 2.0f)));
    if (!acts)
        return 0;
    const MATH_tdst_Vector at = Pos(g.pst_Object);
    int32_t pushed = 0;
    for (int32_t i = 0; i < n; i++)
    {
        OBJ_tdst_GameObject* box = Reported(objects[i]);
        if (!HasModel(box, BoxModel))
            continue;
        const MATH_tdst_Vector p = Pos(box);
        // Level direction from the hero to the box, cut to a tenth, so each box is pushed away
        // from him and not along his sight.
        const MATH_tdst_Vector d = Scaled(Hero_st_Flat({p.x - at.x, p.y - at.y, 0.0f}), 0.1f);
        fn_StartPush(box, &d);
        pushed = 1;
    }
    return pushed;
}

int32_t fn_bSendCrushMessage(OBJ_tdst_GameObject* hero, int32_t reportFilter, int32_t single)
{
    SCR_tdst_ProcGuard g(hero);
    if (!g)
        return 0;
    uint32_t objects[MostCrushed];
    const int32_t n = Reported(g.pst_Object, objects, MostCrushed, reportFilter);
    // With single at 0 one reported object is enough; any other value asks for at least two.
    // Objects that cannot be crushed count towards this, but are passed over in the loop.
    if (n < (single == 0 ? 1 : 2))
        return 0;
    int32_t sent = 0;
    for (int32_t i = 0; i < n; i++)
    {
        OBJ_tdst_GameObject* object = Reported(objects[i]);
        if (!HasModel(object, CrushableModel))
            continue;
        AI_tdst_Message m = MessageTo(C_Msg_Crush, g.pst_Object, nullptr);
        m.f_ValueA = CrushForce;
        AI_MSGSend(object, &m);
        sent = 1;
    }
    return sent;
}

// Pushes the hero sideways off the line of the first reported beam or rail that qualifies, then
// returns 1 without handling the rest.
int32_t fn_bPushAwayFromObject(OBJ_tdst_GameObject* hero, int32_t reportFilter)
{
    SCR_tdst_ProcGuard g(hero);
    if (!g)
        return 0;
    OBJ_tdst_GameObject* self = g.pst_Object;
    uint32_t objects[MostPushedOff];
    const int32_t n = Reported(self, objects, MostPushedOff, reportFilter);
    const MATH_tdst_Vector at = Pos(self);
    for (int32_t i = 0; i < n; i++)
    {
        OBJ_tdst_GameObject* object = Reported(objects[i]);
        MATH_tdst_Vector axis;
        // The two models lie along different axes: the line follows the horizontal axis for
        // BeamModel and the sight for RailModel.
        if (HasModel(object, BeamModel))
            AI_OBJGetHorizontal(object, &axis);
        else if (HasModel(object, RailModel))
            axis = Sight(object);
        else
            continue;
        const MATH_tdst_Vector a = Pos(object), b = Add(a, axis);
        MATH_tdst_Vector P;
        AI_MATHProjectOnLine(&at, &a, &b, &P);
        if (P.x == 0.0f && P.y == 0.0f && P.z == 0.0f)
            continue;
        // Level offset from the nearest point on the line to the hero. For a line along x through
        // the origin and a hero at (1, 3, 2), P is (1, 0, 0) and d is (0, 3, 0).
        MATH_tdst_Vector d = {at.x - P.x, at.y - P.y, 0.0f};
        // Straight above or below the line there is no level offset to push along, so the hero's
        // own sight gives the direction.
        if (d.x == 0.0f && d.y == 0.0f)
            d = Sight(self);
        d = Scaled(Hero_st_Flat(d), 2.0f);
        MATH_tdst_Vector speed;
        AI_DYNGetSpeed(self, &speed);
        // Added to the present speed, so the movement he already has is kept under the push.
        speed = Add(speed, d);
        AI_DYNSetSpeed(self, &speed);
        MATH_tdst_Vector friction = {0.3f, 0.3f, 0.0f};
        AI_DYNSetFrictionVector(self, &friction);
        return 1;
    }
    return 0;
}
