#include "TrainingHero.h"

#include "CollisionWriter.h"
#include "EventTrackWriter.h"
#include "GaoWriter.h"
#include "ListFileWriter.h"
#include "TrainingSword.h"
#include "TrainingSwordHits.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <string>

namespace fix
{
namespace
{
constexpr uint32_t kActionBase = kTrainingHeroKit + 1;
constexpr uint32_t kTrackBase = kTrainingHeroKit + 0x800;
constexpr uint32_t kBoneTable = kTrainingHeroSkeleton + 1;
constexpr uint32_t kZones = kTrainingHeroSkeleton + 2;
constexpr uint32_t kZoneDescriptor = kTrainingHeroSkeleton + 3;
constexpr uint8_t kZoneCollides = 0x01; // tested against the collision maps
constexpr uint8_t kZoneDetects = 0x04;  // found by other objects' zone tests
constexpr uint8_t kZoneSkipsFlaggedCobs = 0x80; // passes through cobs flagged so (a rope's)
constexpr uint8_t kZoneBox = 1;
constexpr uint32_t kBoneBase = kTrainingHeroSkeleton + 0x10;

void AddRange(std::vector<uint16_t>& actions, uint16_t first, uint16_t last)
{
    for (uint32_t a = first; a <= last; a++)
        actions.push_back(static_cast<uint16_t>(a));
}

// The stop steps end, a third of a second after they start: the action
// they lead to follows them. (The companion's own 17 and 18, her stop
// before a gap jump and the jump, keep their paths.)
constexpr uint16_t kStopStepFrames = 20;
bool IsStopStep(uint16_t action)
{
    return action == 17 || action == 18;
}

// The turn-arounds on the ground, standing (12), walking (13) and running
// (14): each turns him round in half a second and plays once to its end
// (item flag 1), so that his ground state takes the stick again facing the
// way it points.
bool IsTurnAround(uint16_t action)
{
    return action >= 12 && action <= 14;
}

// The fatal landings and the dead body's poses end when played once: the
// death state waits for each to end before it goes on.
bool IsDeathPose(uint16_t action)
{
    return action >= 62 && action <= 65;
}

// The hurts play once: the hit reaction waits for its action to end
// before it gives him back his moves.
bool IsHurt(uint16_t action)
{
    return action >= 409 && action <= 419;
}

// A blow's reel (409, 411, 413, 415) has two items: the hit reaction waits
// for the second before it starts the reel's end (the action after it).
bool IsReel(uint16_t action)
{
    return action >= 409 && action <= 415 && action % 2 == 1;
}

// A trap's blow throws him into a hurt (391, 392) or his death (393): each
// plays once, and his stagger gives him back his moves at its end.
bool IsTrapHurt(uint16_t action)
{
    return action >= 391 && action <= 393;
}

// The wall run's legs along the wall (93, 94), their ends (95, 96) and the
// falls off it (88, 97, 98, 101, 102) end: the run goes on to the next when
// one is done.
bool IsWallRunLeg(uint16_t action)
{
    return action == 88 || (action >= 93 && action <= 98) || action == 101 || action == 102;
}

// The wall run's entry and legs hold him off the floor against the wall:
// their items switch his gravity off, as the hang's do.
bool IsOnWall(uint16_t action)
{
    return action >= 91 && action <= 96;
}

// On a column or a rope he is held by his hands (the climb keeps him on
// the line): all but the pole's jump-turn (249) and the falls off the rope
// (259, 268) switch his gravity off.
bool OnLine(uint16_t action)
{
    return action >= 226 && action <= 275 && action != 249 && action != 259 && action != 268;
}

// On a column he holds it by his hands too, but for the steps off it at its
// foot (303, 304, 307) and onto its top (294), which hand him back to his
// feet. They, the way into the climb onto the top (292, 293), into a slide
// (298, 299) and into a hold after a climb (301, 302) play once: what
// follows them starts at their end. So do the climbs (286-289) and the
// catch from the ground (305), to their end, before the climb takes the
// stick again.
bool IsColumnStepOff(uint16_t action)
{
    return action == 294 || action == 303 || action == 304 || action == 307;
}
bool IsColumnPassage(uint16_t action)
{
    return IsColumnStepOff(action) || action == 292 || action == 293 ||
           (action >= 298 && action <= 302 && action != 300);
}
bool IsColumnClimb(uint16_t action)
{
    return (action >= 286 && action <= 289) || action == 305;
}
bool OnColumn(uint16_t action)
{
    return action >= 283 && action <= 321 && !IsColumnStepOff(action);
}
constexpr uint16_t kColumnCatch = 305;

// Which hand holds the column on top at the end of an action: the holds and
// climbs of the left hand (flag 0x40) and the right (0x80) take turns, the
// climb after one starting from the other hand.
uint8_t ColumnHand(uint16_t action)
{
    switch (action)
    {
    case 284:
    case 286:
    case 288:
    case kColumnCatch:
        return 0x40;
    case 285:
    case 287:
    case 289:
        return 0x80;
    default:
        return 0;
    }
}

// Along a narrow edge, his back to the wall, he faces one of its two sides:
// the items of the one side carry flag 8 (the stand 197, the start 194, the
// walk 199, the step on 203, the step off 204, the draw 209), of the other
// 0x10 (198, 195, 200, 202, 205, 210). He steps on facing along the edge
// and turns a quarter on the step, his back to the wall: to his left in
// 202, to his right in 203. The stands, the walks and the ready
// stance (211) loop; the others play once, and those the walk waits for
// (item flag 1) play to their end before it takes the stick again.
bool IsEdgeWalk(uint16_t action)
{
    return action >= 194 && action <= 213;
}
bool EdgeWalkLoops(uint16_t action)
{
    return (action >= 197 && action <= 200) || action == 211;
}
uint8_t EdgeWalkItemBits(uint16_t action)
{
    switch (action)
    {
    case 194:
    case 197:
    case 199:
    case 203:
    case 204:
    case 209:
        return 0x08;
    case 195:
    case 198:
    case 200:
    case 202:
    case 205:
    case 210:
        return 0x10;
    default:
        return 0;
    }
}
bool EdgeWalkWaitsForEnd(uint16_t action)
{
    return action == 194 || action == 195 || action == 202 || action == 203 || action == 206 || action == 209 ||
           action == 210 || action == 212;
}
bool IsEdgeWalkPassage(uint16_t action)
{
    return IsEdgeWalk(action) && !EdgeWalkLoops(action);
}
bool IsEdgeStepOn(uint16_t action)
{
    return action == 202 || action == 203;
}

// The quarter turns round a pole (229, 230) or a rope (254, 255): the climb
// waits for a turn's end before it takes the stick again.
bool IsLineTurn(uint16_t action)
{
    return action == 229 || action == 230 || action == 254 || action == 255;
}

// Each drink plays once: the drink goes on (a sip, another, or away from
// the water) at the end of the one before, by its item's flags.
bool IsDrink(uint16_t action)
{
    return action >= 375 && action <= 380;
}

// The stop steps, the turn-arounds, the hurts, the wall run's legs, the
// fatal landings, the poses of the dead body, the turns on a line and the
// drinks play once: what waits for them goes on when they are done.
// The roll and the jump on the spot: each plays once to its end, and the
// ground state or the air state takes him on from there.
constexpr uint16_t kRoll = 42, kJumpOnTheSpot = 48;
bool PlaysOnce(uint16_t action)
{
    return action == kRoll || action == kJumpOnTheSpot || IsStopStep(action) || IsTurnAround(action) ||
           IsDeathPose(action) || IsHurt(action) || IsWallRunLeg(action) || IsTrapHurt(action) || IsLineTurn(action) ||
           IsDrink(action) || IsColumnPassage(action) || IsColumnClimb(action) || IsEdgeWalkPassage(action);
}

// The fight stance's strafes, free (452) and blocking (453), blend his
// steps by the stick on channels of their own: 1 ahead, 2 to his left, 3
// to his right, 5 back; 0 and 4 stand. Each loop of a channel carries him
// half a metre in half a second: a metre a second at a full stick.
constexpr uint16_t kStrafeFrames = 30;
constexpr float kStrafeStep = 0.5f;
constexpr uint16_t kStrafes[] = {452, 453};
constexpr uint32_t kStrafeTracks = kTrackBase + 0x400;
struct StrafeWay
{
    uint32_t Channel;
    Vector3 Travel;
};
constexpr StrafeWay kStrafeWays[] = {{1, {0.0f, -kStrafeStep, 0.0f}},
                                     {2, {kStrafeStep, 0.0f, 0.0f}},
                                     {3, {-kStrafeStep, 0.0f, 0.0f}},
                                     {5, {0.0f, kStrafeStep, 0.0f}}};
bool IsStrafe(uint16_t action)
{
    return std::find(std::begin(kStrafes), std::end(kStrafes), action) != std::end(kStrafes);
}
uint32_t StrafeTrackKey(size_t strafe, size_t way)
{
    return kStrafeTracks + static_cast<uint32_t>(strafe * std::size(kStrafeWays) + way);
}

// One loop of an action's item: its length in frames and how far it carries
// the hero along his sight. The walk, the runs and the roll travel; every
// other action holds him where he stands for a second at 60 frames a second.
// His ground state plays the runs at 12-16 frames a second (a stride of 12
// frames is a second at the start of a run) and the walk at 20-75.
struct Loop
{
    uint16_t Frames;
    float Travel;
};

Loop LoopOf(uint16_t action)
{
    switch (action)
    {
    case 3:
        return {kTrainingHeroWalkFrames, kTrainingHeroWalkTravel};
    case 4:
    case 5:
    case 6:
        return {kTrainingHeroRunStride, kTrainingHeroRunTravel};
    case 42:
        return {30, 2.0f};
    case 452:
    case 453:
        return {kStrafeFrames, 0.0f};
    case 12:
    case 13:
    case 14:
        return {30, 0.0f};
    // The push carries him (and the box he holds) forward, the pull back.
    case 278:
        return {60, 1.0f};
    case 279:
        return {60, -1.0f};
    // A blow's reel and its end are quick: he is back on his feet within a
    // second, before the next blow of a foe that keeps striking.
    case 409:
    case 410:
    case 411:
    case 412:
    case 413:
    case 414:
    case 415:
    case 416:
        return {20, 0.0f};
    // Along the wall he runs 5 m a second, and slows to its end.
    case 93:
    case 94:
        return {60, 5.0f};
    case 95:
    case 96:
        return {30, 1.2f};
    default:
        return {60, 0.0f};
    }
}

// The hang actions hold him at the edge by his hands: their items switch
// his gravity off (item flag bits 4-6 become dynamics bits 18-20) for as
// long as they play. The let-go falls (130, 131) keep it. So do the hang
// poses of a hold by the hands alone (151-153, a swing pole's among them)
// and the swing pole's catch and returns into the hang (359-361).
constexpr uint8_t kHangNoGravity = 0x10;
bool IsHangAction(uint16_t action)
{
    return (action >= 123 && action <= 141 && action != 130 && action != 131) || (action >= 179 && action <= 188) ||
           (action >= 348 && action <= 355) || (action >= 151 && action <= 153) || (action >= 359 && action <= 361);
}

constexpr uint8_t kItemPlaysToEnd = 0x1;
constexpr uint8_t kItemHandsFree = 0x4;
// A drink's item: the start sips (flag 1), the loop sips again (4), the
// end lets him go back to his moves (8).
uint8_t DrinkItemBits(uint16_t action)
{
    switch ((action - 375) % 3)
    {
    case 0:
        return 0x1;
    case 1:
        return 0x4;
    default:
        return 0x8;
    }
}
bool IsCornerTurn(uint16_t action)
{
    return action >= 134 && action <= 137;
}

// The rope swing's scripted steps play once to their end (item flag 1):
// the take-hold (266), at whose end the swing starts, and the turns on the
// swinging rope (264, 265), after which the swing's own action plays.
bool IsRopeSwingStep(uint16_t action)
{
    return action >= 264 && action <= 266;
}

// How the root moves in the hang set, relative to where the item starts
// (his sight is -y, his left +x): the shimmies carry him half a metre along
// the edge each second; the climb lifts him from the hang point to the
// edge's height, then carries him a metre in over the top, once.
struct RootStep
{
    uint16_t Frames;
    Vector3 To;
};
std::vector<RootStep> HangRootPath(uint16_t action)
{
    switch (action)
    {
    case 124:
        return {{60, {0.5f, 0.0f, 0.0f}}};
    case 125:
        return {{60, {-0.5f, 0.0f, 0.0f}}};
    case 128:
        return {{40, {0.0f, 0.0f, 1.45f}}, {20, {0.0f, -1.0f, 1.45f}}};
    // The turns round an outer corner (134, 135 to his left, 136, 137 to
    // his right) carry him from half a metre short of the corner along the
    // face to half a metre past its end, then in along his sight while he
    // turns a quarter (CornerTurnTrack) to face the other face, his hands
    // on its edge.
    case 134:
    case 135:
        return {{30, {1.0f, 0.0f, 0.0f}}, {30, {1.0f, -1.0f, 0.0f}}};
    case 136:
    case 137:
        return {{30, {-1.0f, 0.0f, 0.0f}}, {30, {-1.0f, -1.0f, 0.0f}}};
    // On a column each climb carries him half a metre up it in half a
    // second, the slide down 1.5 m a second.
    case 286:
    case 287:
    case 288:
    case 289:
        return {{30, {0.0f, 0.0f, 0.5f}}};
    case 300:
        return {{40, {0.0f, 0.0f, -1.0f}}};
    // The jump on the spot lifts him 0.8 m in a quarter second and lets him
    // sink a little before he falls back.
    case kJumpOnTheSpot:
        return {{15, {0.0f, 0.0f, 0.8f}}, {10, {0.0f, 0.0f, 0.6f}}};
    // Along a narrow edge each loop of the walk carries him 3 m sideways,
    // toward the one side along his first axis (+x), toward the other
    // against it: a metre a second at his quickest pace.
    case 199:
        return {{60, {3.0f, 0.0f, 0.0f}}};
    case 200:
        return {{60, {-3.0f, 0.0f, 0.0f}}};
    // A strafe's standing channels keep him where he is, keyed so that
    // they last as long as its steps.
    case 452:
    case 453:
        return {{kStrafeFrames, {0.0f, 0.0f, 0.0f}}};
    default:
        return {};
    }
}

// The corner turns' second root track: he holds his heading along the
// face, then turns a quarter toward the other face as he goes in. The steps
// onto a narrow edge turn a quarter the same way, his back to the wall.
std::optional<EventTrackFile> CornerTurnTrack(uint16_t action)
{
    constexpr uint16_t Keys = 0x0080;
    if (IsTurnAround(action))
    {
        // A half turn, a quarter in each quarter second.
        const float half = 0.70710678f;
        const float straight[4] = {0.0f, 0.0f, 0.0f, 1.0f}, quarter[4] = {0.0f, 0.0f, half, half},
                    round[4] = {0.0f, 0.0f, 1.0f, 0.0f};
        EventTrackFile t;
        t.KeySize = 64;
        t.Events.push_back({15, Keys, true, KeyQuaternion(straight)});
        t.Events.push_back({15, Keys, true, KeyQuaternion(quarter)});
        t.Events.push_back({0, Keys, true, KeyQuaternion(round)});
        return t;
    }
    if (!IsCornerTurn(action) && !IsEdgeStepOn(action))
        return std::nullopt;
    const float half = 0.70710678f, turn = action <= 135 || action == 202 ? -half : half;
    const float straight[4] = {0.0f, 0.0f, 0.0f, 1.0f}, turned[4] = {0.0f, 0.0f, turn, half};
    // The step on turns once the step has brought him onto the edge.
    const uint16_t straightFrames = IsEdgeStepOn(action) ? 40 : 30;
    EventTrackFile t;
    t.KeySize = 64;
    t.Events.push_back({straightFrames, Keys, true, KeyQuaternion(straight)});
    t.Events.push_back({static_cast<uint16_t>(60 - straightFrames), Keys, true, KeyQuaternion(straight)});
    t.Events.push_back({0, Keys, true, KeyQuaternion(turned)});
    return t;
}

// One looping item: the root track carries the body along his sight (-y)
// from where the loop starts, each bone holds its pose.
std::vector<uint8_t> PoseTracks(uint16_t action, const std::vector<RootStep>& hangPath)
{
    constexpr uint16_t Keys = 0x0080, TakeReference = 0x0004;
    const Loop loop = LoopOf(action);
    EventTrackFile root;
    root.KeySize = 64;
    if (loop.Travel != 0.0f && hangPath.empty())
    {
        // Keys relative to the matrix the loop starts at.
        root.Events.push_back({loop.Frames, Keys | TakeReference, true, KeyPoints({{0.0f, 0.0f, 0.0f}})});
        root.Events.push_back({0, Keys, true, KeyPoints({{0.0f, -loop.Travel, 0.0f}})});
    }
    else if (IsEdgeStepOn(action) || IsTurnAround(action))
    {
        // The quarter turn of the step on is keyed from where the step
        // starts; the step's way onto the edge is the hero's own.
        root.Events.push_back({loop.Frames, Keys | TakeReference, true, KeyPoints({})});
        root.Events.push_back({0, Keys, true, KeyPoints({})});
    }
    else if ((IsStopStep(action) && hangPath.empty()) || TrainingSwordSwingBits(action) || IsDeathPose(action) ||
             IsHurt(action) || IsTrapHurt(action) || IsRopeSwingStep(action) || IsLineTurn(action) ||
             IsDrink(action) || IsColumnPassage(action) || action == kColumnCatch || IsEdgeWalkPassage(action))
    {
        // Only a first track ending in keys gives an item its end: a stop
        // step ends, and the wait follows; the combo's swings end, and their
        // way back follows; a hurt ends, and
        // the hit reaction or the stagger goes on; a turn on a line ends, and the climb
        // takes the stick again; the take-hold on a rope ends, and the
        // swing starts; a sip ends, and the drink goes on. Keys without
        // points leave him where he stands; a plain event first keeps the track from taking a
        // reference, which would move his bones' keys into the world a
        // second time.
        root.Events.push_back({IsStopStep(action) ? kStopStepFrames : loop.Frames, 0, true, {}});
        root.Events.push_back({0, Keys, true, KeyPoints({})});
    }
    if (const std::vector<RootStep>& path = hangPath; !path.empty())
    {
        Vector3 from{0.0f, 0.0f, 0.0f};
        uint16_t take = TakeReference;
        for (const RootStep& step : path)
        {
            root.Events.push_back({step.Frames, static_cast<uint16_t>(Keys | take), true, KeyPoints({from})});
            from = step.To;
            take = 0;
        }
        root.Events.push_back({0, Keys, true, KeyPoints({from})});
    }
    EventListFile list;
    list.Tracks.push_back(root);
    if (auto turn = CornerTurnTrack(action))
        list.Tracks.push_back(*turn);
    for (uint32_t bone = 1; bone < kTrainingHeroBones; bone++)
    {
        EventTrackFile t;
        t.KeySize = 64;
        t.Bone = static_cast<uint16_t>(bone);
        t.Events.push_back({loop.Frames, Keys, true, KeyPoints({TrainingHeroBonePose(action, bone)})});
        list.Tracks.push_back(t);
    }
    if (auto events = TrainingSwordEvents(action, loop.Frames))
        list.Tracks.push_back(*events);
    // The roll's start drew in his zones (zone 2's roll shape, zones 1 and
    // 4 off); its end gives them back (his event message 235, mode 0).
    if (action == kRoll)
        list.Tracks.push_back(TrainingSelfMessageTrack(235, 0, loop.Frames - 2, loop.Frames));
    return WriteEventList(list);
}
// His detection zones 0-5, spheres from the feet (0) up to the head (1),
// centred where his set-up puts them; they collide with the collision maps
// around him, all but a rope's (held by his hands, it must not push his body
// off it). Zone ids name slots through the descriptor's id table, so he
// needs one (with as many zones as his set) for his own zones to count.
std::vector<Zone> ZoneShapes(bool detects = true)
{
    // Zone 5 is a small sphere at his soles, inside zone 0 while that one
    // stands at its place: with zones 0, 1 and 4 off on a narrow edge it
    // stands him on the edge's top, and reaches out from his axis only as
    // far as the edge is deep (0.3 m), so the wall at the edge's back does
    // not push him off its line.
    const float shapes[kTrainingHeroZones][4] = {
        {0.0f, 0.0f, 0.5f, 0.5f}, {0.0f, -0.1f, 1.6f, 0.3f}, {0.0f, 0.0f, 0.9f, 0.3f}, {0.0f, 0.0f, 1.3f, 0.3f},
        {0.0f, -0.1f, 1.2f, 0.3f}, {0.0f, 0.0f, 0.3f, 0.3f}};
    std::vector<Zone> zones;
    for (uint32_t i = 0; i < kTrainingHeroZones; i++)
        zones.push_back({kZoneCollides | kZoneSkipsFlaggedCobs, 2, 0, 0, "zone" + std::to_string(i),
                         {shapes[i][0], shapes[i][1], shapes[i][2], shapes[i][3]}});
    // Zone 2 is the box his set-up sizes to his posture (0.6 m wide, his
    // height standing), as wide as his body: a sphere of that size would
    // reach 0.6 m round him and keep him that far from every wall. Boxes
    // are not tested against the collision maps.
    zones[2].Kind = kZoneBox;
    zones[2].Shape = {0.3f, 0.3f, 1.7f, -0.3f, -0.3f, 0.0f};
    // Objects that weigh or sense him (plates, triggers) test his middle zone.
    if (detects)
        zones[2].Flags |= kZoneDetects;
    return zones;
}

std::vector<uint8_t> ZoneDescriptor(bool detects)
{
    ZoneSet descriptor;
    descriptor.IdTable.fill(0xFF);
    for (uint32_t i = 0; i < kTrainingHeroZones; i++)
        descriptor.IdTable[i] = static_cast<uint8_t>(i);
    descriptor.Zones = ZoneShapes(detects);
    ByteWriter w;
    WriteZoneSet(w, descriptor, DataForm::Direct);
    return w.TakeBuffer();
}

std::vector<uint8_t> Zones(uint32_t descriptorKey, bool detects)
{
    DetectionZoneSet set;
    set.DescriptorKey = descriptorKey;
    set.NbZones = kTrainingHeroZones;
    for (uint32_t i = 0; i < kTrainingHeroZones; i++)
        set.Slots.push_back(static_cast<uint8_t>(i));
    set.OwnZones = ZoneShapes(detects);
    set.OwnMask = (1u << kTrainingHeroZones) - 1;
    ByteWriter w;
    WriteDetectionZoneSet(w, set, DataForm::Direct);
    return w.TakeBuffer();
}
} // namespace

std::vector<uint16_t> TrainingHeroActions()
{
    std::vector<uint16_t> actions;
    // Idle (1), the sword idle (2), walk (3) and the runs (4-6) of the
    // movement table; the stop and step actions 9 and 11; the turn-arounds
    // when waiting, walking and running (12-14); the stop steps from a walk
    // (17, 18 with the sword), played once on the way to the wait.
    AddRange(actions, 1, 6);
    for (uint16_t a : {9, 11, 12, 13, 14, 17, 18})
        actions.push_back(a);
    // The roll (42), the jump on the spot (48), the long jump (54), the
    // plunge (59), the landings (60-61) and fatal landings (62-65), the
    // take-offs (86, 89), the jumps to a hang point (121, 150) and the hang
    // poses (151, 152).
    for (uint16_t a : {42, 48, 54})
        actions.push_back(a);
    AddRange(actions, 59, 65);
    for (uint16_t a : {86, 89, 121})
        actions.push_back(a);
    // The first hang set (hang, shimmies, climbs, drops, corners, attack)
    // and the grabs from the air that lead into it.
    AddRange(actions, 123, 141);
    AddRange(actions, 150, 152);
    AddRange(actions, 179, 188);
    // The wall kicks and air actions.
    AddRange(actions, 215, 223);
    // The hold, push, pull and side steps at a box or a lever.
    AddRange(actions, 277, 282);
    // The hang set, the hurts, death, the sheathe and draw overlays, the aerial and
    // walling attacks and the attacks.
    AddRange(actions, 348, 372);
    AddRange(actions, 409, 419);
    for (uint16_t a : {426, 429, 430, 437, 438, 440, 479, 481, 482})
        actions.push_back(a);
    AddRange(actions, 484, 603);
    // The close blow at a foe on the ground.
    actions.push_back(604);
    // The wall run: its first step (47), up the wall (76-78, the top 82,
    // 83), the falls off it (88), along it (91-96), its ends, attacks and
    // kicks (97-108).
    for (uint16_t a : {47, 76, 77, 78, 82, 83, 88})
        actions.push_back(a);
    AddRange(actions, 91, 108);
    // The hurts and the death a trap's blow gives.
    AddRange(actions, 391, 393);
    // The column and rope catches, climbs, turns, slides, swings and jumps
    // (226-275).
    AddRange(actions, 226, 275);
    // The drinks at a water edge (375-377) and where he stands in water
    // (378-380): the start, the loop and the end.
    AddRange(actions, 375, 380);
    // On a column: its holds, climbs, turn and slides, the steps off it, its
    // catches and its attacks (283-321).
    AddRange(actions, 283, 321);
    // Along a narrow edge: its starts, stands and walks, the steps on and
    // off, the hop and its landings, the draw, stance, strike and sheathe
    // (194-213).
    AddRange(actions, 194, 213);
    // The fight stance: on guard (450), blocking (451), and the strafes,
    // free (452) and blocking (453).
    AddRange(actions, 450, 453);
    return actions;
}

Vector3 TrainingHeroBonePose(uint16_t action, uint32_t bone)
{
    if (const auto swing = TrainingSwordSwingPose(action, bone))
        return *swing;
    // The bones climb the body in a spiral whose turn is the action's:
    // the golden angle keeps every action's apart.
    const float turn = 2.399963f * static_cast<float>(action) + 0.3f * static_cast<float>(bone);
    const float reach = 0.4f + 0.01f * static_cast<float>(bone);
    return {reach * std::cos(turn), reach * std::sin(turn), 0.09f * static_cast<float>(bone)};
}

std::vector<KeyedFile> TrainingHeroKit()
{
    const std::vector<uint16_t> actions = TrainingHeroActions();
    std::vector<uint32_t> kit(*std::max_element(actions.begin(), actions.end()) + 1u, 0);
    std::vector<KeyedFile> files;
    for (size_t i = 0; i < actions.size(); i++)
    {
        const uint32_t key = kActionBase + static_cast<uint32_t>(i);
        const uint32_t tracks = kTrackBase + static_cast<uint32_t>(i);
        kit[actions[i]] = key;
        ActionItemFile item;
        item.Tracks[0] = tracks;
        ActionFile action;
        action.LoopItem = PlaysOnce(actions[i]) ? 255 : 0;
        if (IsHangAction(actions[i]))
        {
            item.Flags = kHangNoGravity;
            // The climb ends: its end hands him over to the ground.
            if (actions[i] == 128)
                action.LoopItem = 255;
            // A corner turn plays once to its end (item flag 1) with his
            // hands off the edge (flag 4): the edge under them is taken
            // again at the other face.
            if (IsCornerTurn(actions[i]))
            {
                item.CustomBits = kItemPlaysToEnd | kItemHandsFree;
                action.LoopItem = 255;
            }
        }
        if (IsOnWall(actions[i]) || OnLine(actions[i]) || OnColumn(actions[i]) || actions[i] == kJumpOnTheSpot)
            item.Flags = kHangNoGravity;
        if (actions[i] == kRoll || actions[i] == kJumpOnTheSpot)
            item.CustomBits = kItemPlaysToEnd;
        if (OnColumn(actions[i]))
            item.CustomBits = ColumnHand(actions[i]);
        if (IsColumnClimb(actions[i]))
            item.CustomBits |= kItemPlaysToEnd;
        if (IsRopeSwingStep(actions[i]))
        {
            item.CustomBits = kItemPlaysToEnd;
            action.LoopItem = 255;
        }
        if (IsDrink(actions[i]))
            item.CustomBits = DrinkItemBits(actions[i]);
        if (IsTurnAround(actions[i]))
            item.CustomBits = kItemPlaysToEnd;
        if (IsEdgeWalk(actions[i]))
            item.CustomBits = EdgeWalkItemBits(actions[i]) | (EdgeWalkWaitsForEnd(actions[i]) ? kItemPlaysToEnd : 0);
        if (actions[i] == 3)
            item.Frequency = kTrainingHeroWalkRate;
        if (IsStrafe(actions[i]))
        {
            const size_t strafe = static_cast<size_t>(std::find(std::begin(kStrafes), std::end(kStrafes), actions[i]) -
                                                      std::begin(kStrafes));
            item.Tracks[4] = tracks;
            for (size_t w = 0; w < std::size(kStrafeWays); w++)
            {
                const uint32_t key = StrafeTrackKey(strafe, w);
                item.Tracks[kStrafeWays[w].Channel] = key;
                files.push_back({key, PoseTracks(actions[i], {{kStrafeFrames, kStrafeWays[w].Travel}})});
            }
        }
        action.Items = {item};
        if (IsReel(actions[i]))
            action.Items.push_back(item);
        if (const uint8_t swing = TrainingSwordSwingBits(actions[i]))
        {
            action.Items.insert(action.Items.begin(), item);
            action.Items[0].CustomBits = swing;
            action.LoopItem = 255;
            // The way back holds his stance, without the blade's events.
            const auto stance = std::find(actions.begin(), actions.end(), kTrainingSwordWayBack);
            if (stance != actions.end())
                action.Items[1].Tracks[0] = kTrackBase + static_cast<uint32_t>(stance - actions.begin());
        }
        files.push_back({key, WriteAction(action)});
        files.push_back({tracks, PoseTracks(actions[i], HangRootPath(actions[i]))});
    }
    // What the object starts at its attach: the idle.
    kit[0] = kit[kTrainingHeroIdle];
    files.push_back({kTrainingHeroKit, WriteActionKit(kit)});
    return files;
}

void AddTrainingHeroAnimation(BigFileWriter& writer, UniverseFiles& universe, GaoFile& hero, const GaoVisual& joint)
{
    // An animated object draws through its bones: the body's visual moves
    // to bone 0, which no track moves.
    const GaoVisual body = hero.Visual;
    // The zones hang on the extended record's collision part.
    hero.IdentityFlags = (hero.IdentityFlags & ~kGaoIdVisual) | kGaoIdBaseBlocks | kGaoIdAnimation | kGaoIdDynamics |
                         kGaoIdExtended | kGaoIdZoneSetA | kGaoIdSoundParam | kGaoIdEightChannels;
    // His hang, balance and swing routines hand the edge's sound value to
    // his sound record: a new record's words.
    hero.Extended.SoundParam = {24, {0xFFFFFFFFu, 0, 0}, {-1.0f, -1.0f}};
    hero.ZoneSetKey = kZones;
    writer.AddFile(kZones, Zones(kZoneDescriptor, true));
    writer.AddFile(kZoneDescriptor, ZoneDescriptor(true));
    hero.Visual = {};
    hero.Animation.ActionKitKey = kTrainingHeroKit;
    hero.Animation.SkeletonGroupKey = kTrainingHeroSkeleton;
    UniverseGroup skeleton;
    skeleton.Key = kTrainingHeroSkeleton;
    skeleton.Group.ObjectTableKey = kBoneTable;
    for (uint32_t bone = 0; bone < kTrainingHeroBones; bone++)
    {
        UniverseObject o{kBoneBase + bone, {}};
        o.Object.IdentityFlags = kGaoIdBaseBlocks | kGaoIdVisual;
        o.Object.ObjectMatrix = hero.ObjectMatrix;
        o.Object.BoxMin = hero.BoxMin;
        o.Object.BoxMax = hero.BoxMax;
        o.Object.Visual = bone == 0 ? body : joint;
        skeleton.Members.push_back(o);
    }
    universe.Groups.push_back(skeleton);
    for (const KeyedFile& file : TrainingHeroKit())
        writer.AddFile(file.Key, file.Bytes);
}

std::vector<KeyedFile> TrainingCompanionKit(uint32_t kitKey)
{
    const std::vector<uint16_t> actions = TrainingHeroActions();
    std::vector<uint32_t> kit(*std::max_element(actions.begin(), actions.end()) + 1u, 0);
    for (size_t i = 0; i < actions.size(); i++)
        kit[actions[i]] = kActionBase + static_cast<uint32_t>(i);
    // Her step climbs, low (84) and middle (85): up onto the step, then in
    // over its top. Over a drop: the end of her walk onto the edge (48), a
    // moment's stop, and the way down to the hang (61), out past the edge
    // and down, before she lets go and falls (20, and the ways into it from
    // the ledge, 80-82, looping, her weight on). Her high step climb (86)
    // lifts her to the hang below the edge, 0.4 m off its face; from the
    // hang she climbs up and in over the top (56) and rises to her feet
    // (58, or 59 when she has far to go). Her gap jump (18, after a moment's
    // stop, 17) carries her 4 m on and 0.3 m above the far side, then falls.
    // On a ladder she steps onto its rungs (40), climbs half a metre a cycle
    // (37 and 38) and at the top climbs on up and in over it (43, or 44
    // after 37). At a switch she reaches out and back (24, 25). From a
    // ladder's top she steps out over the edge and down behind its rungs
    // (42), climbs down half a metre a cycle (39) and at its foot steps
    // down and out to its side (41). Her fidgets after a long idle and her
    // turns toward him where she waits (102, 103, 107, 108) are her own,
    // played once where she stands, her weight on: his actions of those
    // numbers run along a wall and would carry her off wherever she waits,
    // over a floor's edge too.
    struct Own
    {
        uint16_t Action;
        std::vector<RootStep> Path;
        bool Weighted = false; // her weight on while it plays
    };
    const Own own[] = {{84, {{24, {0.0f, 0.0f, 0.55f}}, {24, {0.0f, -0.7f, 0.55f}}}},
                       {85, {{36, {0.0f, 0.0f, 1.45f}}, {24, {0.0f, -0.7f, 1.45f}}}},
                       {48, {{20, {0.0f, 0.0f, 0.0f}}}},
                       {61, {{20, {0.0f, -1.2f, 0.0f}}, {30, {0.0f, -1.2f, -1.8f}}}},
                       {20, {}},
                       {80, {}},
                       {81, {}},
                       {82, {}},
                       {86, {{30, {0.0f, 0.0f, 0.65f}}}},
                       {56, {{36, {0.0f, 0.0f, 1.8f}}, {24, {0.0f, -0.9f, 1.8f}}}},
                       {58, {{20, {0.0f, 0.0f, 0.0f}}}},
                       {59, {{20, {0.0f, 0.0f, 0.0f}}}},
                       {17, {{4, {0.0f, 0.0f, 0.0f}}}},
                       {18, {{16, {0.0f, -2.0f, 0.6f}}, {16, {0.0f, -4.0f, 0.3f}}}},
                       {40, {{20, {0.0f, 0.0f, 0.3f}}}},
                       {37, {{24, {0.0f, 0.0f, 0.5f}}}},
                       {38, {{24, {0.0f, 0.0f, 0.5f}}}},
                       {43, {{30, {0.0f, 0.0f, 2.8f}}, {24, {0.0f, -1.2f, 2.8f}}}},
                       {44, {{30, {0.0f, 0.0f, 2.8f}}, {24, {0.0f, -1.2f, 2.8f}}}},
                       {24, {{20, {0.0f, -0.3f, 0.0f}}, {20, {0.0f, 0.0f, 0.0f}}}},
                       {25, {{20, {0.0f, -0.3f, 0.0f}}, {20, {0.0f, 0.0f, 0.0f}}}},
                       {42, {{20, {0.0f, -0.3f, 0.0f}}, {24, {0.0f, -0.3f, -1.0f}}}},
                       {39, {{24, {0.0f, 0.0f, -0.5f}}}},
                       {41, {{20, {0.0f, 0.0f, -0.5f}}, {20, {0.8f, 0.0f, -0.5f}}}},
                       {91, {{40, {0.0f, 0.0f, 0.0f}}}, true},
                       {92, {{40, {0.0f, 0.0f, 0.0f}}}, true},
                       {93, {{40, {0.0f, 0.0f, 0.0f}}}, true},
                       {94, {{40, {0.0f, 0.0f, 0.0f}}}, true},
                       {105, {{40, {0.0f, 0.0f, 0.0f}}}, true},
                       {102, {{40, {0.0f, 0.0f, 0.0f}}}, true},
                       {103, {{40, {0.0f, 0.0f, 0.0f}}}, true},
                       {107, {{40, {0.0f, 0.0f, 0.0f}}}, true},
                       {108, {{40, {0.0f, 0.0f, 0.0f}}}, true}};
    static_assert(std::size(own) == kTrainingCompanionOwnActions);
    constexpr uint16_t kGapJump = 18;
    constexpr size_t kFallIndex = 4, kFirstLadderAction = 14, kFirstDownAction = 21, kFirstFidget = 24;
    std::vector<KeyedFile> files;
    for (size_t i = 0; i < std::size(own); i++)
    {
        const Own& o = own[i];
        // The ladder's and the switch's actions came later, under keys of
        // their own.
        const uint32_t key =
            i < kFirstLadderAction ? kitKey + 1 + static_cast<uint32_t>(i)
            : i < kFirstDownAction ? kTrainingCompanionLadderKeys + static_cast<uint32_t>(i - kFirstLadderAction)
            : i < kFirstFidget     ? kTrainingCompanionLadderDownKeys + static_cast<uint32_t>(i - kFirstDownAction)
                                   : kTrainingCompanionFidgetKeys + static_cast<uint32_t>(i - kFirstFidget);
        const uint32_t tracks = key + 0x10;
        kit[o.Action] = key;
        ActionItemFile item;
        item.Tracks[0] = tracks;
        ActionFile action;
        // A path plays once, held off the ground unless her weight is on;
        // the fall loops.
        item.Flags = o.Path.empty() || o.Weighted ? 0 : kHangNoGravity;
        action.LoopItem = o.Path.empty() ? 0 : 255;
        action.Items = {item};
        // The gap jump falls the last bit onto the far side, looping the
        // fall's tracks.
        if (o.Action == kGapJump)
        {
            ActionItemFile fall;
            fall.Tracks[0] = kitKey + 1 + static_cast<uint32_t>(kFallIndex) + 0x10;
            action.Items.push_back(fall);
            action.LoopItem = 1;
        }
        files.push_back({key, WriteAction(action)});
        files.push_back({tracks, PoseTracks(o.Action, o.Path)});
    }
    // Her landings from a fall, by its height (109 above 0.9 m, 21 above
    // 2.5, 22 above 5): each plays once to its end (item flag 1), her weight
    // on, before she takes her way again.
    const uint32_t landingKeys = kitKey + 0x20;
    const uint16_t landings[] = {109, 21, 22};
    static_assert(std::size(landings) == kTrainingCompanionLandings);
    for (size_t i = 0; i < std::size(landings); i++)
    {
        const uint32_t key = landingKeys + static_cast<uint32_t>(i), tracks = key + 0x10;
        kit[landings[i]] = key;
        ActionItemFile item;
        item.Tracks[0] = tracks;
        item.CustomBits = kItemPlaysToEnd;
        ActionFile action;
        action.Items = {item};
        files.push_back({key, WriteAction(action)});
        files.push_back({tracks, PoseTracks(landings[i], {{20, {0.0f, 0.0f, 0.0f}}})});
    }
    // Her walk: his walk's loop at 60 frames a second (2 m a second). She
    // follows her way at her walk's own pace; the walk key's pace is his.
    // Her alert walk (4) keeps that pace too: his run stride played at her
    // unscaled 60 frames would take her off at 7.5 m a second, over a
    // floor's edge before she has turned to her way.
    const auto walk = std::find(actions.begin(), actions.end(), uint16_t{3});
    ActionItemFile walkItem;
    walkItem.Tracks[0] = kTrackBase + static_cast<uint32_t>(walk - actions.begin());
    ActionFile walkAction;
    walkAction.LoopItem = 0;
    walkAction.Items = {walkItem};
    kit[3] = landingKeys + static_cast<uint32_t>(std::size(landings));
    files.push_back({kit[3], WriteAction(walkAction)});
    kit[4] = kit[3];
    files.push_back({kitKey, WriteActionKit(kit)});
    return files;
}

void AddTrainingBodyZones(BigFileWriter& writer, GaoFile& body, uint32_t setKey)
{
    body.IdentityFlags |= kGaoIdDynamics | kGaoIdExtended | kGaoIdZoneSetA;
    body.ZoneSetKey = setKey;
    writer.AddFile(setKey, Zones(setKey + 1, false));
    writer.AddFile(setKey + 1, ZoneDescriptor(false));
}

size_t TrainingHeroFileCount()
{
    // Two for each action, the strafes' steps, the kit, the zone set and its
    // descriptor.
    return TrainingHeroActions().size() * 2 + std::size(kStrafes) * std::size(kStrafeWays) + 3;
}
} // namespace fix
