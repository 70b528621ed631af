// The collapsing floor's model: its init (groups, boxes, ground points),
// message handler, group machine, refresh after a rewind, and the groups
// that have fallen kept under the owner key.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_grid.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_prt.h"
#include "AIfunctions_snd.h"
#include "AIinterp.h"
#include "AIlog.h"
#include "AItime.h"
#include "CollapsingFloor.h"
#include "OBJstruct.h"
#include "ObjectsKeys.h"
#include "ObjectsPrivate.h"
#include "OwnerKeyState.h"
#include "PulseRequests.h"
#include "Ptr32.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <algorithm>
#include <cmath>

// These give the variable itself, not a copy, so they can be read and assigned. They do no null
// test; the pointer must have been checked beforehand.
#define FL_INT(v, name) (*SCR_pVar<int32_t>(v, FloorVar(name)))
#define FL_FLOAT(v, name) (*SCR_pVar<float>(v, FloorVar(name)))
#define FL_VEC(v, name) (*SCR_pVar<MATH_tdst_Vector>(v, FloorVar(name)))

namespace
{
constexpr int32_t ExtFlagData = 0x1000;
constexpr int32_t ExtFlagTile = 0x100;
constexpr int32_t ExtFlagSpin = 0x200;
constexpr int32_t ExtFlagTileSet = 0x21;
constexpr int32_t ExtFlagFalling = 8;
// Passed as the set or the clear mask of AI_COLChangeActiveCobs: clearing all bits takes a tile
// out of collision, setting them all brings it back.
constexpr int32_t AllBits = -1;
constexpr int32_t TouchReport = 0x40;
constexpr float BoxScale = 1.03f;
// Starting value for the group boxes: the minimum begins at Far and the maximum at -Far, so the
// first tile replaces both.
constexpr float Far = 9999999.0f;
constexpr float NoGroundDrop = 128.0f;
constexpr uint32_t DustGenerator = 0x25000443;
constexpr uint32_t FallDustGenerator = 0x0800148b;

char* Vars(OBJ_tdst_GameObject* o)
{
    return IO_pc_ObjectVar(o, 0, SCR_ul_VarsEnd(CollapsingFloor_Vars));
}

// The arrays are laid out tile by tile, with one entry per group in each row. If there were 8
// groups, tile 2 of group 3 would be entry 19.
uint32_t Cell(int32_t j, int32_t i)
{
    return static_cast<uint32_t>(j * IO_C_FloorGroups + i);
}
// Does not check the index. Callers keep it in range through GroupCount, TileCount or loops over
// the fixed limits.
template <class T> T& At(char* v, const SCR_tdst_Var& row, uint32_t k)
{
    return *SCR_pVar<T>(v, row, k);
}
int32_t& GroupState(char* v, int32_t i)
{
    return At<int32_t>(v, FloorVar("mi_GroupStates"), static_cast<uint32_t>(i));
}
float& GroupTime(char* v, int32_t i)
{
    return At<float>(v, FloorVar("mf_GroupTimes"), static_cast<uint32_t>(i));
}
OBJ_tdst_GameObject* Tile(char* v, int32_t j, int32_t i)
{
    return At<Ptr32<OBJ_tdst_GameObject>>(v, FloorVar("mo_Tiles"), Cell(j, i)).Get();
}
// The box array has two rows: row 0 holds the minimum corner of every group and row 1 the maximum
// corner.
MATH_tdst_Vector& BoxMin(char* v, int32_t i)
{
    return At<MATH_tdst_Vector>(v, FloorVar("mv_GroupBoxes"), Cell(0, i));
}
MATH_tdst_Vector& BoxMax(char* v, int32_t i)
{
    return At<MATH_tdst_Vector>(v, FloorVar("mv_GroupBoxes"), Cell(1, i));
}

// Counts kept in the variables are held to the arrays: a rewind or bad
// data never indexes past them.
int32_t GroupCount(char* v)
{
    return std::clamp(FL_INT(v, "mi_GroupCount"), 0, static_cast<int32_t>(IO_C_FloorGroups));
}
int32_t TileCount(char* v, int32_t i)
{
    return std::clamp(At<int32_t>(v, FloorVar("mi_TileCounts"), static_cast<uint32_t>(i)), 0,
                      static_cast<int32_t>(IO_C_FloorTiles));
}

bool InBox(const MATH_tdst_Vector& p, const MATH_tdst_Vector& lo, const MATH_tdst_Vector& hi)
{
    return AI_MATHIsPointInBox(&lo, &hi, &p) != 0;
}

// Whether the point lies in the tile's box grown by 3 %.
bool OnTile(OBJ_tdst_GameObject* tile, const MATH_tdst_Vector& p)
{
    MATH_tdst_Vector at, lo, hi;
    AI_OBJGetPos(tile, &at);
    AI_COLGetBVMin(tile, &lo);
    AI_COLGetBVMax(tile, &hi);
    // The corners are scaled about the object's position, not about the middle of the box: a box
    // from 0 to 2 in z grows to 0 to 2.06, so only the far side moves.
    const MATH_tdst_Vector a = {at.x + BoxScale * lo.x, at.y + BoxScale * lo.y, at.z + BoxScale * lo.z};
    const MATH_tdst_Vector b = {at.x + BoxScale * hi.x, at.y + BoxScale * hi.y, at.z + BoxScale * hi.z};
    return InBox(p, a, b);
}

// Tile 0 stands for the whole group as the source of its sounds. The forced form is used by the
// refresh only; the normal run uses the plain call.
void PlayOnTile0(char* v, int32_t i, int32_t group, int32_t sound, bool forced = false)
{
    OBJ_tdst_GameObject* t = Tile(v, 0, i);
    if (!t)
    {
        EmptyRoutine("IO_CollapsingFloor : group %d has no tile 0 to play its sound on", i);
        return;
    }
    if (forced)
        AI_SNDPlayForced(t, group, static_cast<uint32_t>(sound));
    else
        AI_SNDPlay(t, group, static_cast<uint32_t>(sound));
}

// Adds one particle element at each tile of the group. The three names select the vectors, so the
// touch and landing dust share this code. Local copies are handed over, which keeps the stored
// vectors out of the call's reach. A null generator means no dust.
void Dust(char* v, int32_t i, OBJ_tdst_GameObject* generator, const char* a, const char* b, const char* c)
{
    if (!generator)
        return;
    for (int32_t j = 0; j < TileCount(v, i); j++)
        if (OBJ_tdst_GameObject* t = Tile(v, j, i))
        {
            MATH_tdst_Vector at;
            AI_OBJGetPos(t, &at);
            MATH_tdst_Vector x = *SCR_pVar<MATH_tdst_Vector>(v, SCR_Var(CollapsingFloor_Vars, a));
            MATH_tdst_Vector y = *SCR_pVar<MATH_tdst_Vector>(v, SCR_Var(CollapsingFloor_Vars, b));
            MATH_tdst_Vector z = *SCR_pVar<MATH_tdst_Vector>(v, SCR_Var(CollapsingFloor_Vars, c));
            AI_OBJGeneratorAddElement(generator, &at, &x, &y, &z, nullptr);
        }
}

// Hiding alone would leave the tile in collision, so its collision bits are cleared too. The
// refresh undoes both.
void HideTiles(char* v, int32_t i)
{
    for (int32_t j = 0; j < TileCount(v, i); j++)
        if (OBJ_tdst_GameObject* t = Tile(v, j, i))
        {
            AI_OBJSetHidden(t, 1);
            AI_COLChangeActiveCobs(t, 0, AllBits);
        }
}

// Packs one bit per group, with group 0 in the highest place. The bit is 1 for any state above
// IO_C_GroupArmed, so a group still shaking or falling is saved as fallen. Three groups of which
// only the last two are past that state give binary 011, which is 3.
void FloorWords(OBJ_tdst_GameObject*, char* v, IO_tdst_OwnerWords* out)
{
    int32_t word = 0;
    for (int32_t i = 0; i < GroupCount(v); i++)
        word = word * 2 + ((GroupState(v, i) & IO_C_GroupStateMask) > IO_C_GroupArmed ? 1 : 0);
    out->i_Integer = word;
}

// Reads the bits back from the last group to the first, the reverse of the packing, so the group
// count must equal the one at the save. A marked group goes straight to its end state, with its
// tiles on their ground points and no sound or dust.
bool FloorApply(OBJ_tdst_GameObject*, char* v, const IO_tdst_OwnerWords& words)
{
    uint32_t word = static_cast<uint32_t>(words.i_Integer);
    // The shift sits in the loop header so that it also happens when an unmarked group is skipped.
    // The word is unsigned, which keeps the shift from copying a sign bit.
    for (int32_t i = GroupCount(v) - 1; i >= 0; i--, word >>= 1)
    {
        if (!(word & 1))
            continue;
        GroupState(v, i) = IO_C_GroupDone;
        for (int32_t j = 0; j < TileCount(v, i); j++)
            if (OBJ_tdst_GameObject* t = Tile(v, j, i))
                AI_OBJSetPos(t, &At<MATH_tdst_Vector>(v, FloorVar("mv_TileGround"), Cell(j, i)));
        if (FL_INT(v, "mi_HideWhenFallen"))
            HideTiles(v, i);
    }
    return true;
}

constexpr IO_tdst_OwnerModel FloorModel = {FloorVar("mk_owner").ul_Offset, nullptr, FloorWords, FloorApply};

// Scales 0 to 2 turn the floor's gravity into a downward acceleration: scale 1 with a gravity of
// 0.5 gives -20. Any other scale keeps the value already stored for the tile.
float GravityOf(int32_t scale, float gravity, float data)
{
    switch (scale)
    {
    case 0:
        return gravity * -10.0f;
    case 1:
        return gravity * -40.0f;
    case 2:
        return gravity * -80.0f;
    default:
        return data;
    }
}

// Takes a group's tiles in: counts, boxes, gravity, spin and ground points.
void InitGroup(OBJ_tdst_GameObject* self, char* v, int32_t i)
{
    BoxMin(v, i) = {Far, Far, Far};
    BoxMax(v, i) = {-Far, -Far, -Far};
    At<int32_t>(v, FloorVar("mi_TileCounts"), i) = 0;
    At<int32_t>(v, FloorVar("mi_GroupFlagsApplied"), i) = 0;
    for (int32_t j = 0; j < IO_C_FloorTiles; j++)
    {
        OBJ_tdst_GameObject* t = Tile(v, j, i);
        // The first empty slot ends the group, and tiles placed after it are not taken in. This is
        // why the tile count can serve as a loop bound.
        if (!t)
            break;
        if (!AI_OBJTestExtFlagsA(t, ExtFlagTile))
            EmptyRoutine("IO_CollapsingFloor : tile %d of group %d lacks the extended flag 0x100", j, i);
        AI_OBJSetExtFlagsA(t, ExtFlagTileSet, 0);
        At<int32_t>(v, FloorVar("mi_TileCounts"), i)++;
        GroupTime(v, i) = 0.0f;
        MATH_tdst_Vector at, lo, hi;
        AI_OBJGetPos(t, &at);
        // The fall step gets its speed from the difference between current and previous position.
        // Making them equal here means a tile begins with no speed, unless it is moved in between.
        At<MATH_tdst_Vector>(v, FloorVar("mv_TilePrevPos"), Cell(j, i)) = at;
        AI_COLGetBVMin(t, &lo);
        AI_COLGetBVMax(t, &hi);
        MATH_tdst_Vector& bmin = BoxMin(v, i);
        MATH_tdst_Vector& bmax = BoxMax(v, i);
        bmin = {std::min(bmin.x, at.x + lo.x), std::min(bmin.y, at.y + lo.y), std::min(bmin.z, at.z + lo.z)};
        bmax = {std::max(bmax.x, at.x + hi.x), std::max(bmax.y, at.y + hi.y), std::max(bmax.z, at.z + hi.z)};
        bmin.z *= 0.99f;
        bmax.z *= 1.01f;
        float& gravity = At<float>(v, FloorVar("mf_TileGravity"), Cell(j, i));
        gravity = GravityOf(FL_INT(v, "mi_GravityScale"), FL_FLOAT(v, "mf_Gravity"), gravity);
        if (At<float>(v, FloorVar("mf_TileSpinSpeed"), Cell(j, i)) > 0.0f)
        {
            if (!AI_OBJTestExtFlagsA(t, ExtFlagSpin))
                EmptyRoutine("IO_CollapsingFloor : spinning tile %d of group %d lacks the extended flag 0x200", j, i);
            // A random direction brought to length 1, so that mf_TileSpinSpeed alone sets the rate
            // of turning. Should all three numbers be 0, the axis stays 0 and the tile does not
            // turn.
            MATH_tdst_Vector axis = {AI_MATHRandomFloat(-1.0f, 1.0f), AI_MATHRandomFloat(-1.0f, 1.0f),
                                     AI_MATHRandomFloat(-1.0f, 1.0f)};
            const float n = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
            if (n > 0.0f)
                axis = {axis.x / n, axis.y / n, axis.z / n};
            At<MATH_tdst_Vector>(v, FloorVar("mv_TileSpinAxis"), Cell(j, i)) = axis;
        }
        // The ray begins above the tile by mf_RayStartHeight and runs along z by the negated
        // mf_RayLength, so a positive length points down. The hit point becomes the place where
        // the tile's fall ends.
        MATH_tdst_Vector from = {at.x, at.y, at.z + FL_FLOAT(v, "mf_RayStartHeight")};
        MATH_tdst_Vector ray = {0.0f, 0.0f, -FL_FLOAT(v, "mf_RayLength")};
        MATH_tdst_Vector& ground = At<MATH_tdst_Vector>(v, FloorVar("mv_TileGround"), Cell(j, i));
        if (AI_COLRayCastVector(self, &from, &ray, 0, 0, -1, 1))
        {
            AI_COLGetRayHitNormal(self, &At<MATH_tdst_Vector>(v, FloorVar("mv_TileGroundNormal"), Cell(j, i)));
            AI_COLGetRayHitPoint(self, &ground);
        }
        else
            ground = {at.x, at.y, at.z - NoGroundDrop};
        AI_OBJSetExtFlagsA(t, 0, ExtFlagFalling);
    }
}

// The tile's shake about its initial position, by the time since the
// group was touched.
void Shake(char* v, int32_t i, int32_t j)
{
    OBJ_tdst_GameObject* t = Tile(v, j, i);
    if (!t)
        return;
    MATH_tdst_Vector at;
    AI_OBJGetInitialPos(t, &at);
    at.z += 0.02f * std::cos((AI_TIMEGetTime() - GroupTime(v, i)) * 50.0f * static_cast<float>(j + 1));
    AI_OBJSetPos(t, &at);
}

// One watched actor for the length of a single run. The position is read once, so all groups are
// tested against the same point, and b_Told limits the touch message to one per actor and run.
struct Actor
{
    OBJ_tdst_GameObject* pst_Object;
    MATH_tdst_Vector st_Pos;
    bool b_Told;
};

// One fall step of the group's tiles; false when none lay above its ground.
bool FallStep(char* v, int32_t i, float ft)
{
    bool falling = false;
    OBJ_tdst_GameObject* dust = At<Ptr32<OBJ_tdst_GameObject>>(v, FloorVar("mo_FallDustGenerator"), 0).Get();
    for (int32_t j = 0; j < TileCount(v, i); j++)
    {
        OBJ_tdst_GameObject* t = Tile(v, j, i);
        if (!t)
            continue;
        const MATH_tdst_Vector ground = At<MATH_tdst_Vector>(v, FloorVar("mv_TileGround"), Cell(j, i));
        MATH_tdst_Vector at;
        AI_OBJGetPos(t, &at);
        if (!(ground.z < at.z))
            continue;
        falling = true;
        if (dust)
        {
            MATH_tdst_Vector x = FL_VEC(v, "mv_FallDustA"), y = FL_VEC(v, "mv_FallDustB"), z = FL_VEC(v, "mv_FallDustC");
            AI_OBJGeneratorAddElement(dust, &at, &x, &y, &z, nullptr);
        }
        MATH_tdst_Vector& prev = At<MATH_tdst_Vector>(v, FloorVar("mv_TilePrevPos"), Cell(j, i));
        // The next height is the current one plus the last movement plus acceleration times the
        // squared frame time. From rest at 10 with a frame time of 0.1 and gravity -10, the
        // heights are 9.9 and then 9.7.
        const float next = 2.0f * at.z - prev.z + ft * ft * At<float>(v, FloorVar("mf_TileGravity"), Cell(j, i));
        MATH_tdst_Vector to = {at.x, at.y, next};
        // A tile within 0.1 of its ground point is put exactly on it, which ends its fall.
        // Otherwise the new height is held between the ground and the current height, so a tile
        // neither rises nor passes through.
        if (!AI_MATHVecEqual(&to, &ground, 0.1f))
            to.z = next > at.z ? at.z : (next < ground.z ? ground.z : next);
        else
            to = ground;
        // Must hold the position from before this step, since the next step takes its speed from
        // it.
        prev = at;
        AI_OBJSetPos(t, &to);
        const float spin = At<float>(v, FloorVar("mf_TileSpinSpeed"), Cell(j, i));
        if (spin > 0.0f)
        {
            const MATH_tdst_Vector& axis = At<MATH_tdst_Vector>(v, FloorVar("mv_TileSpinAxis"), Cell(j, i));
            const MATH_tdst_Vector angles = {ft * spin * axis.x, ft * spin * axis.y, ft * spin * axis.z};
            AI_OBJRotateByAngles(t, &angles);
        }
    }
    return falling;
}
} // namespace

// Entry for callers outside the floor's own functions. The group and tile numbers are checked here
// because the array access does not check them.
void fn_ShakeTile(OBJ_tdst_GameObject* floor, int32_t group, int32_t tile)
{
    SCR_tdst_ProcGuard guard(floor);
    char* v = Vars(guard.pst_Object);
    if (v && group >= 0 && group < IO_C_FloorGroups && tile >= 0 && tile < IO_C_FloorTiles)
        Shake(v, group, tile);
}

void fn_SetGroupFallingFlag(OBJ_tdst_GameObject* floor, int32_t group, int32_t flag)
{
    SCR_tdst_ProcGuard guard(floor);
    char* v = Vars(guard.pst_Object);
    if (!v || group < 0 || group >= IO_C_FloorGroups)
        return;
    // A nonzero flag puts bit 8 into the set mask, zero puts it into the clear mask. The run sets
    // it when the fall starts and clears it at the landing; the refresh sets it again from the
    // group's state.
    for (int32_t j = 0; j < TileCount(v, group); j++)
        if (OBJ_tdst_GameObject* t = Tile(v, j, group))
            AI_OBJSetExtFlagsA(t, flag ? ExtFlagFalling : 0, flag ? 0 : ExtFlagFalling);
}

int32_t IO_CollapsingFloor_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Vars(self);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    AI_AISetExecOrder(self, 64);
    AI_MSGAddMessageBox(self);
    if (!AI_OBJTestExtFlagsA(self, ExtFlagData))
        EmptyRoutine("IO_CollapsingFloor : the extended flag 0x1000 is not set");
    if (IO_i_OwnerKey(self, FloorModel.ul_OwnerOffset) == IO_C_NoOwnerKey)
        EmptyRoutine("IO_CollapsingFloor : %s", IO_sz_OwnerKeyNotSet);
    if (FL_FLOAT(v, "mf_RayLength") == 0.0f)
    {
        FL_FLOAT(v, "mf_RayLength") = -1.0f;
        EmptyRoutine("IO_CollapsingFloor : no ray length; -1 is used");
    }
    // An empty mo_DustGenerator replaces the whole dust setup: touch and fall dust get the default
    // generators, even if a fall generator was given, and landing dust is left without one.
    if (!At<Ptr32<OBJ_tdst_GameObject>>(v, FloorVar("mo_DustGenerator"), 0).Get())
    {
        At<Ptr32<OBJ_tdst_GameObject>>(v, FloorVar("mo_DustGenerator"), 0) = SCR_pst_ObjectOfKey(DustGenerator);
        At<Ptr32<OBJ_tdst_GameObject>>(v, FloorVar("mo_FallDustGenerator"), 0) =
            SCR_pst_ObjectOfKey(FallDustGenerator);
        FL_INT(v, "mi_NoLandDust") = 0;
        At<Ptr32<OBJ_tdst_GameObject>>(v, FloorVar("mo_LandDustGenerator"), 0) = nullptr;
    }
    // Counted anew from the groups that have tiles. The count later bounds loops over group
    // numbers, so the groups in use belong at the front without gaps.
    FL_INT(v, "mi_GroupCount") = 0;
    for (int32_t i = 0; i < IO_C_FloorGroups; i++)
        InitGroup(self, v, i);
    for (int32_t i = 0; i < IO_C_FloorGroups; i++)
    {
        if (TileCount(v, i) == 0)
            continue;
        FL_INT(v, "mi_GroupCount")++;
        GroupTime(v, i) = 0.0f;
        const bool random = FL_INT(v, "mi_RandomDelay") != 0;
        if (!FL_INT(v, "mi_StartTouched"))
        {
            // For an armed group this is an offset, not yet a time: the run adds the moment of
            // touch to it. With an offset of 0.4, a touch at 50 and a shake time of 2, the fall
            // begins at about 52.4 instead of 52.
            if (random)
                GroupTime(v, i) = AI_MATHRandomFloat(0.0f, 1.0f);
            GroupState(v, i) = IO_C_GroupArmed;
        }
        else
        {
            GroupState(v, i) = IO_C_GroupTouched;
            if (random)
                GroupTime(v, i) = AI_TIMEGetTime() - AI_MATHRandomFloat(0.0f, 1.0f);
        }
        if (FL_INT(v, "mi_MarkGrid"))
            AI_GRIDAddCostInRect(self, &BoxMin(v, i), &BoxMax(v, i), 134);
    }
    // Has to follow the setup above: applying the saved word needs the group count, the tile
    // counts and the ground points, and it overrides the armed or touched state just given.
    fn_LoadOwnerState(self, FloorModel);
    AI_AITrackSet(0, AI_pst_FunctionOfKey(Objects_C_Key_IO_CollapsingFloor_Messages));
    if (FL_INT(v, "mi_FloorActive"))
        AI_AITrackCurChange(AI_pst_FunctionOfKey(Objects_C_Key_IO_CollapsingFloor_Run));
    else
        AI_AITrackCurStop();
    return AI_C_Code_CompiledEnd;
}

int32_t IO_CollapsingFloor_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Vars(self);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        // Acts only while the floor is inactive, and nothing here sets mi_FloorActive back to 0,
        // so a second message of this type has no effect.
        if (m.i_Type == 110 && !FL_INT(v, "mi_FloorActive"))
        {
            FL_INT(v, "mi_FloorActive") = 1;
            // Groups whose lowest state bit is set are treated as touched at once, without any
            // actor on them. The assignment replaces the whole word, flags included.
            for (int32_t i = 0; i < IO_C_FloorGroups; i++)
                if (GroupState(v, i) & 1)
                    GroupState(v, i) = IO_C_GroupTouched;
            AI_AITrackSet(2, AI_pst_FunctionOfKey(Objects_C_Key_IO_CollapsingFloor_Run));
        }
        else if (m.i_Type == C_Msg_SaveState.i_Type && m.i_Id == C_Msg_SaveState.i_Id)
            fn_SaveOwnerState(self, FloorModel);
    }
    return AI_C_Code_CompiledEnd;
}

// Advances each group through armed, touched, shaking, falling and landed to done. The state tests
// are separate ifs in that order, so one run can carry a group through several states: a touched
// group starts to shake at once, and a group that starts falling also takes its first fall step.
// The track is stopped when no group has anything left to wait for.
int32_t IO_CollapsingFloor_Run()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Vars(self);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    const float now = AI_TIMEGetTime();
    const float ft = AI_TIMEGetObjectFrameTime();
    Actor actors[2];
    int32_t nActors = 0;
    // Only actors that exist enter the list, so entry 0 can be the companion when the main actor
    // is missing.
    for (int32_t k = 0; k < (FL_INT(v, "mi_WatchCompanion") ? 2 : 1); k++)
        if (OBJ_tdst_GameObject* a = AI_AIGetMainActor(k))
        {
            actors[nActors] = {a, {}, false};
            AI_OBJGetPos(a, &actors[nActors++].st_Pos);
        }
    bool pulse = false, reportChecked = false, running = false;
    for (int32_t i = 0; i < GroupCount(v); i++)
    {
        int32_t& word = GroupState(v, i);
        // The state is worked on in a copy and put back at the end of the pass, while the flag
        // bits are changed directly in the word. The write-back keeps those bits.
        int32_t state = word & IO_C_GroupStateMask;
        if (state == IO_C_GroupArmed)
        {
            for (int32_t k = 0; k < nActors && state == IO_C_GroupArmed; k++)
            {
                // The group's box is a quick first test; the tile boxes decide. The outer loop
                // ends as soon as the state changes, so one actor is enough to set the group off.
                if (!InBox(actors[k].st_Pos, BoxMin(v, i), BoxMax(v, i)))
                    continue;
                for (int32_t j = 0; j < TileCount(v, i); j++)
                {
                    OBJ_tdst_GameObject* t = Tile(v, j, i);
                    if (!t || !OnTile(t, actors[k].st_Pos))
                        continue;
                    if (!actors[k].b_Told)
                        AI_MSGSendTypeId(actors[k].pst_Object, 2, IO_C_MsgTouchedFloor);
                    actors[k].b_Told = true;
                    state = IO_C_GroupTouched;
                    break;
                }
            }
        }
        // Touched, starts falling and landed last no longer than this run.
        if (state == IO_C_GroupTouched)
        {
            // Turns the stored offset into the start time of the shake, which both the shake time
            // and the swing of the tiles are measured from.
            GroupTime(v, i) += now;
            PlayOnTile0(v, i, FL_INT(v, "mi_TouchSoundGroup"), FL_INT(v, "mk_TouchSound"));
            PlayOnTile0(v, i, FL_INT(v, "mi_ShakeSoundGroup"), FL_INT(v, "mk_ShakeSound"));
            word |= IO_C_GroupShakeSoundOn;
            // The flag is noted in both places so that they agree in normal running. The refresh
            // takes a difference between them as a sign that the sound no longer fits the state.
            At<int32_t>(v, FloorVar("mi_GroupFlagsApplied"), i) |= IO_C_GroupShakeSoundOn;
            Dust(v, i, At<Ptr32<OBJ_tdst_GameObject>>(v, FloorVar("mo_DustGenerator"), 0).Get(), "mv_TouchDustA",
                 "mv_TouchDustB", "mv_TouchDustC");
            state = IO_C_GroupShaking;
        }
        if (state == IO_C_GroupShaking)
        {
            if (AI_TIMEIsElapsed(GroupTime(v, i), FL_FLOAT(v, "mf_ShakeTime")))
                state = IO_C_GroupStartsFalling;
            else
            {
                // Before the shake time is over, the group falls early if nobody stands on its
                // tiles any more. With mi_ShakeAlways, standing is not required, but at least one
                // watched actor must exist.
                bool stood = false;
                for (int32_t k = 0; k < nActors; k++)
                    for (int32_t j = 0; j < TileCount(v, i); j++)
                    {
                        OBJ_tdst_GameObject* t = Tile(v, j, i);
                        if (!t || !(FL_INT(v, "mi_ShakeAlways") || OnTile(t, actors[k].st_Pos)))
                            continue;
                        stood = true;
                        if (!reportChecked)
                        {
                            // The main actor's collision report is asked for at most once per run,
                            // however many tiles and groups are shaking.
                            reportChecked = true;
                            pulse = pulse || AI_COLHasReport(AI_AIGetMainActor(0), TouchReport);
                        }
                        // Stops only the movement; such a group still counts as stood on and still
                        // waits out its shake time.
                        if (!At<int32_t>(v, FloorVar("mi_NoShake"), i))
                            Shake(v, i, j);
                    }
                if (!stood)
                    state = IO_C_GroupStartsFalling;
            }
        }
        if (state == IO_C_GroupStartsFalling)
        {
            // Both the second cloud of dust and the early end of collision depend on a fall dust
            // generator being set.
            if (At<Ptr32<OBJ_tdst_GameObject>>(v, FloorVar("mo_FallDustGenerator"), 0).Get())
            {
                Dust(v, i, At<Ptr32<OBJ_tdst_GameObject>>(v, FloorVar("mo_DustGenerator"), 0).Get(), "mv_TouchDustA",
                     "mv_TouchDustB", "mv_TouchDustC");
                if (FL_INT(v, "mi_FallCollisionOff"))
                    for (int32_t j = 0; j < TileCount(v, i); j++)
                        if (OBJ_tdst_GameObject* t = Tile(v, j, i))
                            AI_COLChangeActiveCobs(t, 0, AllBits);
            }
            // The end sound is played only when both sounds are given; otherwise the flag stays on
            // in both words.
            if (FL_INT(v, "mk_ShakeSound") && FL_INT(v, "mk_ShakeEndSound"))
            {
                PlayOnTile0(v, i, FL_INT(v, "mi_ShakeSoundGroup"), FL_INT(v, "mk_ShakeEndSound"));
                word &= ~IO_C_GroupShakeSoundOn;
                At<int32_t>(v, FloorVar("mi_GroupFlagsApplied"), i) &= ~IO_C_GroupShakeSoundOn;
            }
            PlayOnTile0(v, i, FL_INT(v, "mi_FallSoundGroup"), FL_INT(v, "mk_FallSound"));
            fn_SetGroupFallingFlag(self, i, 1);
            state = IO_C_GroupFalling;
        }
        // A false result means that every tile is on its ground, so the landing below follows in
        // the same run.
        if (state == IO_C_GroupFalling && !FallStep(v, i, ft))
        {
            fn_SetGroupFallingFlag(self, i, 0);
            state = IO_C_GroupLanded;
        }
        if (state == IO_C_GroupLanded)
        {
            if (FL_INT(v, "mi_MarkGrid"))
                AI_GRIDAddCostInRect(self, &BoxMin(v, i), &BoxMax(v, i), 128);
            PlayOnTile0(v, i, FL_INT(v, "mi_LandSoundGroup"), FL_INT(v, "mk_LandSound"));
            if (!FL_INT(v, "mi_NoLandDust"))
                Dust(v, i, At<Ptr32<OBJ_tdst_GameObject>>(v, FloorVar("mo_LandDustGenerator"), 0).Get(),
                     "mv_LandDustA", "mv_LandDustB", "mv_LandDustC");
            if (FL_INT(v, "mi_HideWhenFallen"))
                HideTiles(v, i);
            state = IO_C_GroupDone;
        }
        word = (word & ~IO_C_GroupStateMask) | state;
        // The states listed are those that can outlast a run and still need work. Once every group
        // is done the machine stops itself, and an armed group keeps it going for as long as it
        // waits.
        running = running || state == IO_C_GroupArmed || state == IO_C_GroupShaking || state == IO_C_GroupFalling;
    }
    if (!running)
        AI_AITrackStop(2);
    // Requested once after the loop, so several shaking groups do not add up to several
    // vibrations.
    if (pulse)
        fn_AddVibrationRequest(SCR_pst_ObjectOfKey(LEV_C_PulseObjectKey), 1, 0.001f, 110.0f, 120.0f);
    return AI_C_Code_CompiledEnd;
}

int32_t IO_CollapsingFloor_SaveEntry()
{
    fn_SaveOwnerState(AI_gpst_CurrentGameObject, FloorModel);
    return AI_C_Code_CompiledEnd;
}

// Brings tiles, collision and sound back into line with the group states after these have changed
// without the run function. It changes no state; it only applies what each one implies.
int32_t IO_CollapsingFloor_Refresh()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Vars(self);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    for (int32_t i = 0; i < GroupCount(v); i++)
    {
        const int32_t word = GroupState(v, i);
        const int32_t state = word & IO_C_GroupStateMask;
        if (state < IO_C_GroupHiding)
        {
            fn_SetGroupFallingFlag(self, i, state & IO_C_GroupFalling);
            for (int32_t j = 0; j < TileCount(v, i); j++)
            {
                OBJ_tdst_GameObject* t = Tile(v, j, i);
                if (!t)
                    continue;
                // Groups that have not begun to fall need their collision back, as the fall or the
                // hiding may have cleared it. Only tiles with a collision map are switched here.
                if (state < IO_C_GroupStartsFalling && (t->ul_IdentityFlags & OBJ_C_IdentityFlag_ColMap))
                    AI_COLChangeActiveCobs(t, AllBits, 0);
                // With this option a landed group was hidden and out of collision, so every group
                // below IO_C_GroupHiding is made visible and solid again, a falling one included.
                if (FL_INT(v, "mi_HideWhenFallen"))
                {
                    AI_OBJSetHidden(t, 0);
                    AI_COLChangeActiveCobs(t, AllBits, 0);
                }
            }
        }
        int32_t& applied = At<int32_t>(v, FloorVar("mi_GroupFlagsApplied"), i);
        const int32_t flag = word & IO_C_GroupShakeSoundOn;
        // The sound is touched only when the word and the applied flag differ. The applied flag
        // then takes the word's value, so a second refresh in the same state plays nothing.
        if (flag == (applied & IO_C_GroupShakeSoundOn))
            continue;
        const int32_t shake = FL_INT(v, "mk_ShakeSound"), shakeEnd = FL_INT(v, "mk_ShakeEndSound");
        if (!(state & IO_C_GroupShaking) && flag && shake && shakeEnd)
            PlayOnTile0(v, i, FL_INT(v, "mi_ShakeSoundGroup"), shakeEnd, true);
        else if ((state & IO_C_GroupShaking) && !flag && shake)
            PlayOnTile0(v, i, FL_INT(v, "mi_ShakeSoundGroup"), shake, true);
        applied = (applied & ~IO_C_GroupShakeSoundOn) | flag;
    }
    return AI_C_Code_CompiledEnd;
}

// The second save entry of the data: the same body.
int32_t IO_CollapsingFloor_Save()
{
    return IO_CollapsingFloor_SaveEntry();
}
