// The camera zone model: its variables as both descriptions place them, its
// procedures and its states.
#include "AIfunctions_col.h"
#include "AIcompiled.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIload.h"
#include "AIstruct.h"
#include "CameraZoneBench.h"
#include "CameraPrivate.h"
#include "CameraZoneKeys.h"
#include "CameraZoneProcs.h"
#include "GameFlowManagers.h"
#include "OBJstruct.h"
#include "ScriptVarsWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
// Every name either description gives a zone variable, at its offset.
struct Placed
{
    // A name as either description spells it. Two names listed with one offset are two ways to the
    // same storage, and the tests below use them interchangeably: mb_Registered and mb_ZoneOn both
    // reach the word at 140.
    const char* Name;
    // Counted in bytes from the start of the variable buffer, as ul_Offset is.
    uint32_t Offset;
};
// Expected layout, written out by hand so that a change in CameraZone_Vars cannot move a variable
// unnoticed. A variable that moves on purpose needs its offset changed here under each of its
// names.
constexpr Placed BothDescriptions[] = {
    {"mv_PlacementOffset", 0},       {"mi_DetectShape", 28},          {"mi_ZoneVolumeKind", 28},
    {"mv_EntryAxisSpeedMax", 36},    {"mv_ZoneEntrySpeed", 36},       {"mf_StartTrajPos", 48},
    {"mf_ZoneDistance", 48},         {"mf_StartAngle", 52},           {"mf_ZoneAngle", 52},
    {"mf_AxisSpeed", 60},            {"mf_ZoneLookRate", 60},         {"mf_ZonePitchMin", 64},
    {"mo_RelatedActors", 72},        {"mg_ZoneLinks", 72},            {"mf_FollowStart", 128},
    {"mf_ZoneBlendStart", 128},      {"mf_ZonePitchMax", 132},        {"mb_Registered", 140},
    {"mb_ZoneOn", 140},              {"mi_LoadStep", 148},            {"mi_ZoneRewindState", 148},
    {"mv_FreeAxisSpeedMax", 152},    {"mv_ZoneSpeed", 152},           {"mi_ZoneUsedAs", 164},
    {"mo_LinkedZone", 168},          {"mg_ZoneReference", 168},       {"mi_DefaultRelation", 184},
    {"mi_ZoneDefaultRelation", 184}, {"mf_FixedStart", 192},          {"mf_ZoneFixedDirection", 192},
    {"mv_ZoneAimOffset", 200},       {"mv_ZoneLookOffset", 200},      {"mo_LookObject", 212},
    {"mg_ZoneLookObject", 212},      {"mb_ZoneFollowHeight", 236},    {"mi_ZonePriority", 252},
    {"mb_TrackTarget", 256},         {"mb_ZoneOffsetBlend", 256},     {"mb_KeepBlend", 300},
    {"mb_ZoneNoHeroRay", 300},       {"mf_AxisAcceleration", 308},    {"mf_ZoneAccel", 308},
    {"mi_RelationTypes", 320},       {"mi_ZoneLinkRelations", 320},   {"mf_EntryAxisAcceleration", 352},
    {"mf_ZoneEntryAccel", 352},      {"mf_KeepAngleAfterFight", 360}, {"mf_ZoneFixedPlacement", 360},
    {"mf_Combat_TrajMax", 364},      {"mf_ZoneTrajTop", 376},         {"mf_ZoneMaxDistance", 376},
    {"mf_Combat_TrajMin", 384},      {"mo_Reference", 396},           {"mg_ZoneTrackObject", 396},
    {"mb_ZoneLetterbox", 416},       {"mf_FreeStartAngle", 420},      {"mf_ZoneCompass", 420},
    {"mf_ZoneTrajBottom", 424},      {"mf_ZoneMinDistance", 424},     {"mi_ZoneType", 436},
    {"mf_MinStayTime", 440},         {"mf_ZoneMinStay", 440},         {"mf_ZoneFocal", 444},
    {"mb_CameraAtZone", 448},        {"mb_ZoneHold", 448},            {"mb_OffsetInTargetAxes", 456},
    {"mb_ZoneLookLocal", 456},       {"mf_BlendTime", 460},           {"mf_ZoneOffsetBlendTime", 460},
    {"mv_BoxMin", 464},              {"mv_ZoneBoundMin", 464},        {"mg_ZoneScriptedPath", 488},
    {"mf_FollowAccel", 492},         {"mb_ZoneCarry", 496},           {"mv_AxisSpeedMax", 500},
    {"mv_BoxMax", 512},              {"mv_ZoneBoundMax", 512},        {"mo_ExcludedZones", 544},
    {"mg_ZoneGroup", 544},           {"mf_ZoneTrajOffset", 564},
};

// Copies the four bytes instead of casting the pointer, so neither alignment nor aliasing matters.
// There is no bounds check: the caller must know that offset + 4 lies inside the buffer.
uint32_t WordAt(const char* buffer, uint32_t offset)
{
    uint32_t w;
    std::memcpy(&w, buffer + offset, 4);
    return w;
}

MATH_tdst_Vector V(float x, float y, float z)
{
    return {x, y, z};
}

// Compares component by component with gtest's tolerance of 4 ULPs, which treats -0 and 0 as
// equal. Failures are not fatal, so one run shows each component that is off; callers in loops add
// a SCOPED_TRACE to tell the cases apart.
void ExpectVec(const MATH_tdst_Vector& got, MATH_tdst_Vector want)
{
    EXPECT_FLOAT_EQ(got.x, want.x);
    EXPECT_FLOAT_EQ(got.y, want.y);
    EXPECT_FLOAT_EQ(got.z, want.z);
}

// Zeroes the message first, so that fields other than type and id hold nothing left over from the
// stack. Sending and handling are separate steps: the test still has to run CameraZone_Messages on
// the zone.
void Send(OBJ_tdst_GameObject* to, int32_t type, int32_t id)
{
    AI_tdst_Message m{};
    m.i_Type = type;
    m.i_Id = id;
    AI_MSGSend(to, &m);
}
} // namespace

using CameraZone = CameraZoneBench;

// Takes the variable table through a full round trip: build a file description, mark its words,
// write it to bytes, load it with AI_pst_ReadVars, then look for each mark at the offset the name
// promises.
TEST_F(CameraZone, AVariablesFileReadsBackEveryNameOfBothDescriptionsAtItsOffset)
{
    fix::VarsFile file = fix::VarsFileOf(CameraZone_Vars);
    // Each word holds its own offset plus a mark, so that a misplaced value shows.
    for (fix::VarFile& var : file.Vars)
        for (size_t w = 0; w < var.Words.size(); w++)
            var.Words[w] = 0x5a000000u + static_cast<uint32_t>(var.Offset) + 4u * static_cast<uint32_t>(w);
    // With the marks in place, mi_DetectShape at offset 28 holds 0x5a00001c, and the three words
    // of mv_EntryAxisSpeedMax at 36 hold 0x5a000024, 0x5a000028 and 0x5a00002c. The high byte
    // keeps the mark at offset 0 distinct from a word that was never written.
    const std::vector<uint8_t> bytes = fix::WriteVars(file);
    AI_tdst_Vars* read = AI_pst_ReadVars(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_NE(read, nullptr);
    // Has to hold before the loop, since WordAt reads at the listed offsets without checking them
    // against the size.
    ASSERT_EQ(read->ul_BufferSize, SCR_ul_VarsEnd(CameraZone_Vars));
    const char* buffer = read->pc_BufferInit.Get();
    for (const Placed& p : BothDescriptions)
    {
        // Two separate checks: the name must resolve to the listed offset, and the loaded data
        // must have landed there. The first can pass while the reader or writer misplaces the
        // value.
        EXPECT_EQ(CameraZone_Var(p.Name).ul_Offset, p.Offset) << p.Name;
        EXPECT_EQ(WordAt(buffer, p.Offset), 0x5a000000u + p.Offset) << p.Name;
    }
    // The buffer pointer belongs to the loaded variables and must not be used after this call.
    AI_FreeVars(read);
}

// The table pins down the order of preference. Types 2 and 4 take the look object plus the aim
// offset, (10, 0, 0) + (0.5, 0, 2) = (10.5, 0, 2), else the bare reference position. Type 3 takes
// the look object without the offset and ignores the reference. Type 1 ignores both. Where nothing
// applies the answer is (1, 1, 1).
TEST_F(CameraZone, LookPointsByTypeWithAReportWhenAReferenceZoneHasNeither)
{
    OBJ_tdst_GameObject* look = m_Bench->Plain(0x0d000101);
    Move(look, {10, 0, 0});
    OBJ_tdst_GameObject* reference = m_Bench->Plain(0x0d000102);
    Move(reference, {0, 20, 0});
    struct Case
    {
        int32_t Type;
        bool Look, Reference;
        MATH_tdst_Vector Want;
        // Expected just for the type 2 zone that has neither object; types 3 and 1 fall back to
        // (1, 1, 1) silently.
        bool Reported;
    } cases[] = {
        {2, false, false, {1, 1, 1}, true},   {2, true, true, {10.5f, 0, 2}, false},
        {2, false, true, {0, 20, 0}, false},  {4, true, false, {10.5f, 0, 2}, false},
        {4, false, true, {0, 20, 0}, false},  {3, true, true, {10, 0, 0}, false},
        {3, false, true, {1, 1, 1}, false},   {1, true, true, {1, 1, 1}, false},
    };
    // Each case gets a zone under a fresh key, so object slots filled for one case cannot carry
    // over into the next.
    uint32_t key = 0x0d000200;
    for (const Case& c : cases)
    {
        OBJ_tdst_GameObject* zone = Zone(key++, c.Type, {0, 0, 0});
        // Set for each case, including those whose expected point leaves it out, so an offset
        // added in the wrong place changes the result.
        Z<MATH_tdst_Vector>(zone, "mv_ZoneAimOffset") = {0.5f, 0, 2};
        if (c.Look)
            SetObject(reinterpret_cast<char*>(&Z<uint32_t>(zone, "mo_LookObject")), look);
        if (c.Reference)
            SetObject(reinterpret_cast<char*>(&Z<uint32_t>(zone, "mo_Reference")), reference);
        // The log accumulates over the cases, while the check below looks at entry 0 alone.
        m_Bench->Log.clear();
        MATH_tdst_Vector out;
        fnv_GetZoneLookPoint(zone, &out);
        SCOPED_TRACE(c.Type);
        ExpectVec(out, c.Want);
        // The empty test must come first, because Log[0] does not exist when nothing was reported.
        EXPECT_EQ(!m_Bench->Log.empty() && m_Bench->Log[0] == "No waypoint associated with the zone", c.Reported);
    }
}

// The getters differ in what counts as "not set". For the blend time and the axis speed 0 alone
// yields the default, so -2 and -4 come back unchanged; the turn factor must be positive, so both
// 0 and -1 yield the default 7.
TEST_F(CameraZone, AccessorsWithDefaultsTakeTheZoneValueOnlyWhereItCounts)
{
    OBJ_tdst_GameObject* zone = Zone(0x0d000301, 4, {0, 0, 0});
    float out = 0;
    struct Case
    {
        const char* Var;
        void (*Fn)(OBJ_tdst_GameObject*, float*, float);
        float Value, Want;
    } cases[] = {
        {"mf_BlendTime", fnf_GetBlendTime, 0.0f, 7.0f},   {"mf_BlendTime", fnf_GetBlendTime, -2.0f, -2.0f},
        {"mf_BlendTime", fnf_GetBlendTime, 3.0f, 3.0f},   {"mf_TurnFactor", fnf_GetTurnFactor, 0.0f, 7.0f},
        {"mf_TurnFactor", fnf_GetTurnFactor, -1.0f, 7.0f}, {"mf_TurnFactor", fnf_GetTurnFactor, 0.5f, 0.5f},
        {"mf_AxisSpeed", fnf_GetAxisSpeed, 0.0f, 7.0f},   {"mf_AxisSpeed", fnf_GetAxisSpeed, -4.0f, -4.0f},
    };
    for (const Case& c : cases)
    {
        // One zone serves all the rows, so a row's value stays in its variable until something
        // overwrites it.
        Z<float>(zone, c.Var) = c.Value;
        c.Fn(zone, &out, 7.0f);
        EXPECT_FLOAT_EQ(out, c.Want) << c.Var << " " << c.Value;
    }

    // The fight focal needs an enabled zone and a positive value.
    Z<float>(zone, "mf_ZoneFocal") = 0.9f;
    // Differs from the zone focal of 0.9, so the result tells which of the two was used: 1.2 while
    // the zone is enabled, 0.9 once it is disabled. The first call relies on the bench creating
    // zones enabled.
    Z<float>(zone, "mf_FightFocal") = 1.2f;
    fnf_GetFightFocal(zone, &out);
    EXPECT_FLOAT_EQ(out, 1.2f);
    Z<int32_t>(zone, "mb_ZoneEnabled") = 0;
    fnf_GetFightFocal(zone, &out);
    EXPECT_FLOAT_EQ(out, 0.9f);

    // (0, 0, 0), of either sign, stands for the uniform speed.
    MATH_tdst_Vector v;
    // Replaces the -4 that the last row of the table left in this variable.
    Z<float>(zone, "mf_AxisSpeed") = 2.5f;
    Z<MATH_tdst_Vector>(zone, "mv_AxisSpeedMax") = {-0.0f, 0, 0};
    fnv_GetAxisSpeedMax(zone, &v);
    ExpectVec(v, {2.5f, 2.5f, 2.5f});
    // One component other than zero is enough for the vector to be taken as it stands; its zeros
    // are then real limits and are not filled with 2.5.
    Z<MATH_tdst_Vector>(zone, "mv_AxisSpeedMax") = {0, 0, 1};
    fnv_GetAxisSpeedMax(zone, &v);
    ExpectVec(v, {0, 0, 1});

    // The excluded zones resolve actor codes.
    SetObject(reinterpret_cast<char*>(&Z<uint32_t>(zone, "mo_ExcludedZones", 4)), m_Hero);
    // The hero was put in entry 4, so the search has to go past the first entries. The query
    // passes the number 1 cast to a pointer: it is an actor code that resolves to the hero, not an
    // address to be followed.
    int32_t excluded = 0;
    fnb_IsExcludedZone(zone, &excluded, reinterpret_cast<OBJ_tdst_GameObject*>(1));
    EXPECT_EQ(excluded, 1);
    // The result still holds 1 from the hero's query, so the function must write the 0 itself.
    fnb_IsExcludedZone(zone, &excluded, m_Camera);
    EXPECT_EQ(excluded, 0);
}

// The camera's frame reads the zone's follow speed, focal and focal speed
// in place: the answers of the zone's getters, 0 for no zone or an object
// without variables.
TEST_F(CameraZone, TheZoneReadInPlaceAnswersAsTheZoneGetters)
{
    // Compares two ways to the same value: Cam_f_VarAt, which reads by offset, and the zone's
    // getter. If one changes its answer for a missing zone, the other has to follow.
    OBJ_tdst_GameObject* zone = Zone(0x0d000301, 4, {0, 0, 0});
    Z<float>(zone, "mf_FollowAccel") = 7.5f;
    Z<float>(zone, "mf_ZoneFocal") = 0.85f;
    Z<float>(zone, "mf_FocalSpeed") = 0.3f;
    OBJ_tdst_GameObject* plain = m_Bench->Plain(0x0d0003f1);
    const struct
    {
        void (*Get)(OBJ_tdst_GameObject*, float*);
        const char* Var;
        float Want;
    } rows[] = {{fnf_GetFollowAccel, "mf_FollowAccel", 7.5f},
                {fnf_GetZoneFocal, "mf_ZoneFocal", 0.85f},
                {fnf_GetFocalSpeed, "mf_FocalSpeed", 0.3f}};
    for (const auto& row : rows)
    {
        const uint32_t offset = CameraZone_Var(row.Var).ul_Offset;
        // The cast gives the three list elements one type; a bare nullptr would keep the compiler
        // from deducing the list.
        for (OBJ_tdst_GameObject* object : {zone, static_cast<OBJ_tdst_GameObject*>(nullptr), plain})
        {
            // Starts at a value that no row expects, so a getter that returns without writing its
            // 0 is caught.
            float got = -1.0f;
            row.Get(object, &got);
            // Exact equality is right here: both sides deliver a stored float and no arithmetic
            // comes between them.
            EXPECT_EQ(Cam_f_VarAt(object, offset), got) << row.Var;
            EXPECT_EQ(got, object == zone ? row.Want : 0.0f) << row.Var;
        }
    }
}

// The margin widens the box axis by axis: x to -1.5..1.5, y unchanged at -2..2, z to -4..4. So (9,
// -9, -9) becomes (1.5, -2, -4).
TEST_F(CameraZone, ClampingKeepsAPositionInsideTheWidenedBox)
{
    OBJ_tdst_GameObject* zone = Zone(0x0d000401, 3, {0, 0, 0});
    Z<MATH_tdst_Vector>(zone, "mv_BoxMin") = {-1, -2, -3};
    Z<MATH_tdst_Vector>(zone, "mv_BoxMax") = {1, 2, 3};
    Z<MATH_tdst_Vector>(zone, "mv_ClampMargin") = {0.5f, 0, 1};
    Z<int32_t>(zone, "mb_ClampToBox") = 1;
    // The inside point lies beyond the bare box in x and z but within the margin, and exactly on
    // the edge in y, so it would move if the margin were ignored.
    const MATH_tdst_Vector inside = V(1.4f, -2, 3.9f), outside = V(9, -9, -9);
    MATH_tdst_Vector out;
    fnv_ClampToZone(zone, &out, &inside);
    ExpectVec(out, inside);
    fnv_ClampToZone(zone, &out, &outside);
    ExpectVec(out, {1.5f, -2, -4});
    Z<int32_t>(zone, "mb_ClampToBox") = 0;
    fnv_ClampToZone(zone, &out, &outside);
    ExpectVec(out, outside);
    // Switched back on so that the type alone explains the next result: a zone of type 1 returns
    // the position unchanged even with clamping requested.
    Z<int32_t>(zone, "mb_ClampToBox") = 1;
    Z<int32_t>(zone, "mi_ZoneType") = 1;
    fnv_ClampToZone(zone, &out, &outside);
    ExpectVec(out, outside);
}

// The offset is blended by the camera's own mf_TrajPos and held at the near and far values outside
// the range. The expected values show the range ending 0.2 below mf_ZoneTrajTop: from 2.0 to 6.0,
// not to 6.2.
TEST_F(CameraZone, LookOffsetsFollowTheCamerasTrajectoryPosition)
{
    OBJ_tdst_GameObject* zone = Zone(0x0d000501, 4, {0, 0, 0});
    Z<MATH_tdst_Vector>(zone, "mv_LookOffsetNear") = {0, 0, 1};
    Z<MATH_tdst_Vector>(zone, "mv_LookOffsetFar") = {0, 0, 1};
    Z<float>(zone, "mf_ZoneTrajBottom") = 2.0f;
    Z<float>(zone, "mf_ZoneTrajTop") = 6.2f;
    MATH_tdst_Vector out;
    // Near and far are equal here, so the offset must stay the same below, inside and above the
    // range.
    for (float d : {-5.0f, 2.0f, 4.0f, 9.0f})
    {
        C<float>(m_Camera, "mf_TrajPos") = d;
        fnv_GetLookOffsetAtDistance(zone, &out);
        ExpectVec(out, {0, 0, 1});
    }
    Z<MATH_tdst_Vector>(zone, "mv_LookOffsetFar") = {0, 4, 3};
    // Worked case: position 4 gives (4 - 2) / (6 - 2) = 0.5, halfway from (0, 0, 1) to (0, 4, 3),
    // which is (0, 2, 2). Positions 1.9 and 6.1 lie just outside and keep the end values.
    struct Case
    {
        float D;
        MATH_tdst_Vector Want;
    } cases[] = {{1.9f, {0, 0, 1}}, {2.0f, {0, 0, 1}}, {4.0f, {0, 2, 2}}, {6.0f, {0, 4, 3}}, {6.1f, {0, 4, 3}}};
    for (const Case& c : cases)
    {
        C<float>(m_Camera, "mf_TrajPos") = c.D;
        fnv_GetLookOffsetAtDistance(zone, &out);
        SCOPED_TRACE(c.D);
        ExpectVec(out, c.Want);
    }
}

// mo_RelatedActors and mi_RelationTypes are parallel arrays: the index at which the object is
// found selects its relation. An object found in no entry gets mi_DefaultRelation.
TEST_F(CameraZone, RelationsComeFromTheLinksElseTheDefaultAndLargeOnesAreReported)
{
    OBJ_tdst_GameObject* zone = Zone(0x0d000601, 4, {0, 0, 0});
    OBJ_tdst_GameObject* other = Zone(0x0d000602, 4, {0, 0, 0});
    SetObject(reinterpret_cast<char*>(&Z<uint32_t>(zone, "mo_RelatedActors", 2)), other);
    Z<int32_t>(zone, "mi_RelationTypes", 2) = 3;
    // Stores the actor code 1 instead of an object. It has to resolve to the hero before the
    // comparison, so that the query for m_Hero below finds entry 5.
    Z<uint32_t>(zone, "mo_RelatedActors", 5) = 1;
    Z<int32_t>(zone, "mi_RelationTypes", 5) = 6;
    Z<int32_t>(zone, "mi_DefaultRelation") = 1;
    int32_t out = 0;
    fni_GetRelationType(zone, &out, other);
    EXPECT_EQ(out, 3);
    fni_GetRelationType(zone, &out, m_Camera);
    EXPECT_EQ(out, 1);
    // Checked before the last query, so the report that follows can come from relation 6 alone.
    EXPECT_TRUE(m_Bench->Log.empty());
    fn_iGetZoneRelation(zone, &out, m_Hero);
    // The unknown relation is reported but still handed out, so callers have to cope with values
    // above 3.
    EXPECT_EQ(out, 6);
    EXPECT_EQ(m_Bench->Log, std::vector<std::string>{"Unknown Relation Type"});
}

// The kind selects which components come from r, the others staying those of p. Kind 0 takes all
// three; 1, 2 and 3 keep p's x, y or z; 4, 5 and 6 take just z, x or y from r. Values outside 0 to
// 6, here 7 and -1, return p unchanged.
TEST_F(CameraZone, ReferenceAxesTakeTheLockedComponentsFromTheReference)
{
    OBJ_tdst_GameObject* zone = Zone(0x0d000701, 2, {0, 0, 0});
    OBJ_tdst_GameObject* reference = m_Bench->Plain(0x0d000702);
    const MATH_tdst_Vector p = V(1, 2, 3), r = V(7, 8, 9);
    struct Case
    {
        int32_t Kind;
        MATH_tdst_Vector Want;
    } cases[] = {{0, {7, 8, 9}}, {1, {1, 8, 9}}, {2, {7, 2, 9}}, {3, {7, 8, 3}}, {4, {1, 2, 9}},
                 {5, {7, 2, 3}}, {6, {1, 8, 3}}, {7, {1, 2, 3}}, {-1, {1, 2, 3}}};
    MATH_tdst_Vector out;
    for (const Case& c : cases)
    {
        fnv_ToReferenceAxes(zone, &out, reference, &p, &r, c.Kind);
        SCOPED_TRACE(c.Kind);
        ExpectVec(out, c.Want);
    }
    // A reference turned a quarter about z: its x axis is the world's y.
    MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(reference);
    // Kind 5 takes r along the reference's x axis, which now is the world's y: 8. Along the other
    // two axes p stays, giving world x = 1 and z = 3, hence (1, 8, 3) where the unturned reference
    // gave (7, 2, 3).
    m->st_X = {0, 1, 0};
    m->st_Y = {-1, 0, 0};
    // The type flags must announce the rotation that the axes now hold; the |= keeps the flags
    // already set.
    m->ul_Type |= MATH_Cul_Rotation;
    fnv_ToReferenceAxes(zone, &out, reference, &p, &r, 5);
    ExpectVec(out, {1, 8, 3});
    // No reference: reported, the world's axes stand in.
    fnv_ToReferenceAxes(zone, &out, nullptr, &p, &r, 4);
    ExpectVec(out, {1, 2, 9});
    // The single entry also proves that the calls with a reference above reported nothing.
    EXPECT_EQ(m_Bench->Log, std::vector<std::string>{"No reference associated with the zone"});
}

// Follows one zone through a chain of messages. The steps build on each other: mb_ZoneOn and
// mi_ZoneRewindState carry over from one block to the next, so moving a block changes what the
// later ones see.
TEST_F(CameraZone, MessagesRegisterUnregisterAndFollowTheRewindSteps)
{
    OBJ_tdst_GameObject* zone = Zone(0x0d000801, 4, {0, 0, 0});
    // Empties the call record, runs the message routine once on track 0 and returns the manager
    // calls of that run alone.
    auto handle = [&]
    {
        g_ManagerCalls.clear();
        EXPECT_EQ(Run(zone, 0, CameraZone_Messages), 1000);
        return CallNames();
    };
    // Taken before the first run, so that the flag found set afterwards must come from the message
    // routine.
    EXPECT_EQ(AI_OBJTestExtFlagsA(zone, CameraZone_C_FlagMessagesDone), 0);
    Send(zone, CameraZone_C_MsgRegister, 4);
    EXPECT_EQ(handle(), std::vector<std::string>{"fn_AddZone"});
    EXPECT_EQ(g_ManagerCalls[0].Manager, m_Manager);
    EXPECT_EQ(g_ManagerCalls[0].Zone, zone);
    EXPECT_EQ(Z<int32_t>(zone, "mb_ZoneOn"), 1);
    EXPECT_NE(AI_OBJTestExtFlagsA(zone, CameraZone_C_FlagMessagesDone), 0);

    // 111 clears mb_ZoneOn, so a later removal does not unregister twice.
    Send(zone, CameraZone_C_MsgUnregister, 0);
    EXPECT_EQ(handle(), std::vector<std::string>{"fn_RemoveZone"});
    EXPECT_EQ(Z<int32_t>(zone, "mb_ZoneOn"), 0);
    // The record still holds the fn_RemoveZone of the handled message and has to be emptied before
    // the second removal is judged.
    g_ManagerCalls.clear();
    Run(zone, 2, CameraZone_Unregister);
    EXPECT_TRUE(g_ManagerCalls.empty());

    // 7/6 without a 7/5 before it only records the step.
    Send(zone, 7, 6);
    EXPECT_TRUE(handle().empty());
    EXPECT_EQ(Z<int32_t>(zone, "mi_ZoneRewindState"), 6);

    // 7/5 leaves the table (the manager is ready), 7/6 comes back.
    SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_State), SCR_Var(GameState_Vars, "mi_CameraManagerReady"))[0] = 1;
    // The unregister message above left this at 0, and with 0 the zone would have nothing to
    // remove.
    Z<int32_t>(zone, "mb_ZoneOn") = 1;
    Send(zone, 7, 5);
    EXPECT_EQ(handle(), std::vector<std::string>{"fn_RemoveZone"});
    EXPECT_EQ(Z<int32_t>(zone, "mi_ZoneRewindState"), 5);
    Send(zone, 7, 6);
    // The same message that did nothing earlier now registers the zone, because step 5 was
    // recorded just before it.
    EXPECT_EQ(handle(), std::vector<std::string>{"fn_AddZone"});
    EXPECT_EQ(Z<int32_t>(zone, "mi_ZoneRewindState"), 6);

    // The hand selection on and off (the latest message first); 7/3 empties
    // the box, 7/1 does nothing.
    Send(zone, 2, 207);
    Send(zone, 7, 1);
    Send(zone, 2, 206);
    // The message sent last is handled first, so fn_ForceZone answers 206 and fn_LeaveForcedZone
    // answers 207, the reverse of the sending order.
    EXPECT_EQ(handle(), (std::vector<std::string>{"fn_ForceZone", "fn_LeaveForcedZone"}));
    EXPECT_EQ(g_ManagerCalls[0].Zone, zone);
    // Sent before 7/3 and therefore due after it. As 7/3 empties the box, the registration is
    // dropped and no fn_AddZone appears.
    Send(zone, CameraZone_C_MsgRegister, 0);
    Send(zone, 7, 3);
    EXPECT_TRUE(handle().empty());
    EXPECT_EQ(AI_MSGGetCount(zone), 0);
}

// Runs the set-up routines in turn. The box is centre plus and minus half size, (10, 20, 30) with
// 2 giving 8..12, 18..22 and 28..32.
TEST_F(CameraZone, SetUpMeasuresTheBoxRegistersAndListensForItsRemoval)
{
    OBJ_tdst_GameObject* zone = Zone(0x0d000901, 4, {10, 20, 30}, 2.0f);
    Z<int32_t>(zone, "mi_DetectShape") = CameraZone_C_VolumeZone;
    EXPECT_EQ(Run(zone, 0, CameraZone_BoxSetup), 1000);
    ExpectVec(Z<MATH_tdst_Vector>(zone, "mv_BoxMin"), {8, 18, 28});
    ExpectVec(Z<MATH_tdst_Vector>(zone, "mv_BoxMax"), {12, 22, 32});

    // Another name for mb_ZoneOn: a zone that is switched off must not enter the manager's table.
    Z<int32_t>(zone, "mb_Registered") = 0;
    Run(zone, 0, CameraZone_Register);
    EXPECT_TRUE(g_ManagerCalls.empty());
    Z<int32_t>(zone, "mb_Registered") = 1;
    Run(zone, 0, CameraZone_Register);
    EXPECT_EQ(CallNames(), std::vector<std::string>{"fn_AddZone"});
    const AI_tdst_Instance* in = fix::ScriptBench::Instance(zone);
    // Fatal on purpose, since the next line reads listener 0.
    ASSERT_GE(in->ul_NbListeners, 1u);
    EXPECT_EQ(in->pst_Listeners.Get()[0].i_Callback, CameraZone_C_RemovalCallback);

    // The removal listener leaves the table only once the manager is ready.
    g_ManagerCalls.clear();
    // The game state does not yet say that the camera manager is ready, so the removal has to pass
    // without a call.
    Run(zone, 0, CameraZone_OnRemove);
    EXPECT_TRUE(g_ManagerCalls.empty());
    SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_State), SCR_Var(GameState_Vars, "mi_CameraManagerReady"))[0] = 1;
    Run(zone, 0, CameraZone_OnRemove);
    EXPECT_EQ(CallNames(), std::vector<std::string>{"fn_RemoveZone"});
}

// The stored position is the reference's world position measured along its own axes: (3, 4, 5)
// along (0, 1, 0) is 4, along (-1, 0, 0) is -3, and z stays 5.
TEST_F(CameraZone, ReferenceSetUpStoresTheReferenceByTypeThenHandsOverToTheMessages)
{
    OBJ_tdst_GameObject* reference = m_Bench->Plain(0x0d000a01);
    MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(reference);
    m->st_X = {0, 1, 0};
    m->st_Y = {-1, 0, 0};
    m->st_T = {3, 4, 5};
    m->ul_Type |= MATH_Cul_Rotation | MATH_Cul_Translation;
    OBJ_tdst_GameObject* track = Zone(0x0d000a02, 3, {0, 0, 0});
    SetObject(reinterpret_cast<char*>(&Z<uint32_t>(track, "mo_Reference")), reference);
    // Puts a state on track 2 so that the set-up can be seen to stop it.
    fix::ScriptBench::SetTrack(track, 2, CameraZone_C_Key_CameraZone_Unregister);
    Run(track, 0, CameraZone_ReferenceSetup);
    ExpectVec(Z<MATH_tdst_Vector>(track, "mv_ReferenceLocalPos"), {4, -3, 5});
    // The sight is the object's -y axis.
    ExpectVec(Z<MATH_tdst_Vector>(track, "mv_ReferenceSight"), {1, 0, 0});
    EXPECT_EQ(TrackOf(track, 0), AI_pst_FunctionOfKey(CameraZone_C_Key_CameraZone_Messages));
    EXPECT_EQ(TrackOf(track, 2), nullptr);

    // A reference zone without its reference is reported and keeps its data.
    OBJ_tdst_GameObject* lost = Zone(0x0d000a03, 2, {0, 0, 0});
    // A marker value that has to survive: without a reference the set-up must not overwrite the
    // stored data.
    Z<MATH_tdst_Vector>(lost, "mv_ReferenceSight") = {0, 0, 7};
    m_Bench->Log.clear();
    Run(lost, 0, CameraZone_ReferenceSetup);
    ExpectVec(Z<MATH_tdst_Vector>(lost, "mv_ReferenceSight"), {0, 0, 7});
    EXPECT_EQ(m_Bench->Log.size(), 1u);
    // The missing reference does not stop the zone; it goes on to its message state like the
    // others.
    EXPECT_EQ(TrackOf(lost, 0), AI_pst_FunctionOfKey(CameraZone_C_Key_CameraZone_Messages));
}

// The trigger's two variables decide whether the letterbox value is taken over: (0, 3) and (5, 2)
// pass it on, (0, 1) leaves the zone's flag alone. The manager is called in each of the five
// cases, whatever happens to the flag.
TEST_F(CameraZone, ACinematicTriggerSetsTheLetterboxFlagThenTheManagerForcesOrLeaves)
{
    OBJ_tdst_GameObject* zone = Zone(0x0d000b01, 4, {0, 0, 0});
    // Describes just the two trigger variables needed, at fixed offsets. The lambda below picks
    // them by index, so their order matters.
    constexpr SCR_tdst_Var triggerVars[] = {{"mb_Letterbox", 48, SCR_C_Int}, {"mi_TargetFlag", 144, SCR_C_Int}};
    OBJ_tdst_GameObject* trigger = m_Bench->Object(0x0d000b02, triggerVars);
    auto set = [&](int32_t letterbox, int32_t kind)
    {
        *SCR_pVar<int32_t>(fix::ScriptBench::Vars(trigger), triggerVars[0]) = letterbox;
        *SCR_pVar<int32_t>(fix::ScriptBench::Vars(trigger), triggerVars[1]) = kind;
    };
    set(0, 3);
    fnv_SetActorFlagAndEnter(zone, trigger, 1);
    EXPECT_EQ(Z<int32_t>(zone, "mb_ZoneLetterbox"), 1);
    set(5, 2);
    Z<int32_t>(zone, "mb_ZoneLetterbox") = 0;
    fnv_SetActorFlagAndEnter(zone, trigger, 0);
    EXPECT_EQ(Z<int32_t>(zone, "mb_ZoneLetterbox"), 0);
    fnv_SetActorFlagAndLeave(zone, trigger, 1, 0);
    EXPECT_EQ(Z<int32_t>(zone, "mb_ZoneLetterbox"), 1);
    fnv_SetActorFlagAndLeave(zone, trigger, 0, 1);
    EXPECT_EQ(Z<int32_t>(zone, "mb_ZoneLetterbox"), 0);
    set(0, 1);
    // Set to 1 while the call passes 0, so that an unwanted write would show.
    Z<int32_t>(zone, "mb_ZoneLetterbox") = 1;
    fnv_SetActorFlagAndLeave(zone, trigger, 0, 1);
    EXPECT_EQ(Z<int32_t>(zone, "mb_ZoneLetterbox"), 1);
    EXPECT_EQ(CallNames(), (std::vector<std::string>{"fn_ForceZone", "fn_ForceZone", "fn_LeaveForcedZone",
                                                     "fn_LeaveForcedZone", "fn_LeaveForcedZone"}));
    EXPECT_EQ(g_ManagerCalls[0].Zone, zone);
    EXPECT_EQ(g_ManagerCalls[0].Flag, 1);
    // When leaving, the manager's flag is the fourth argument; the third is the letterbox value,
    // which was 0 in this call.
    EXPECT_EQ(g_ManagerCalls[4].Flag, 1);
}

// A straight line from 1 at distance 2 to 3 at distance 6, the top of 6.2 less 0.2, so the slope
// is 0.5. It is not held at the ends: distance 10 gives 1 + 8 * 0.5 = 5.
TEST_F(CameraZone, ValuesAtADistanceRunFromTheNearValueAtTheBottomToTheFarValueAtTheTop)
{
    OBJ_tdst_GameObject* zone = Zone(0x0d000c01, 4, {0, 0, 0});
    Z<float>(zone, "mf_ZoneTrajFarValue") = 3.0f;
    Z<float>(zone, "mf_ZoneTrajNearValue") = 1.0f;
    Z<float>(zone, "mf_ZoneTrajBottom") = 2.0f;
    Z<float>(zone, "mf_ZoneTrajTop") = 6.2f;
    struct Case
    {
        float Distance, Want;
    } cases[] = {{2.0f, 1.0f}, {4.0f, 2.0f}, {6.0f, 3.0f}, {10.0f, 5.0f}};
    float out = -1;
    for (const Case& c : cases)
    {
        fnf_GetValueAtDistance(zone, &out, c.Distance, 1);
        EXPECT_FLOAT_EQ(out, c.Want) << c.Distance;
    }
    // A curve of no length gives its far value, not an infinity.
    Z<float>(zone, "mf_ZoneTrajTop") = 2.2f;
    // With the top at 2.2 the line runs from 2 to 2, and its length would be a zero divisor.
    fnf_GetValueAtDistance(zone, &out, 4.0f, 1);
    EXPECT_FLOAT_EQ(out, 3.0f);
    // A zone of this type has no such curve and answers 0, even though the variables are still
    // filled in.
    Z<int32_t>(zone, "mi_ZoneType") = 3;
    fnf_GetValueAtDistance(zone, &out, 4.0f, 1);
    EXPECT_FLOAT_EQ(out, 0.0f);
}
