// 200 skeletons of 40 bones, each playing an action whose item blends two
// live channels, advanced one 60 Hz frame at a time; against a plain loop
// doing the same key interpolation and quaternion blends on arrays (the
// limit).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "ACTmain.h"
#include "ANIchannels.h"
#include "ANImain.h"
#include "ANIplay.h"
#include "ANIskeleton.h"
#include "ActionWriter.h"
#include "EventTrackWriter.h"
#include "Events/EVEtracks.h"
#include "Math/MATHmatrix.h"
#include "Math/MATHquat.h"
#include "Math/MATHvars.h"
#include "MDFmodifier.h"
#include "OBJgameobject.h"
#include "WORlists.h"
#include "WORobjects.h"
#include "WORstruct.h"

namespace
{
// One timed pass covers 200 * 40 = 8000 bones in both benchmarks, so their times compare directly.
constexpr uint32_t kSkeletons = 200;
constexpr uint32_t kBones = 40;
constexpr float kFrame = 1.0f / 60.0f;

// A root track and one track a bone, each of two key events of 30 frames.
EVE_tdst_ListTracksData* Animation(float phase)
{
    // Builds kBones + 1 = 41 tracks: track 0 carries bone number 0xFFFF for the root, and track t
    // drives bone t - 1, so track 40 drives bone 39.
    fix::EventListFile list;
    for (uint32_t t = 0; t <= kBones; ++t)
    {
        fix::EventTrackFile track;
        track.Bone = t == 0 ? 0xFFFF : static_cast<uint16_t>(t - 1);
        track.KeySize = 256;
        // The sine and cosine of one angle make a quaternion of unit length. The t * 0.1f term
        // gives each track its own angle.
        const float q0[4] = {0.0f, 0.0f, std::sin(phase + t * 0.1f), std::cos(phase + t * 0.1f)};
        const float q1[4] = {0.0f, std::sin(phase), 0.0f, std::cos(phase)};
        // Odd tracks hold q0 in both keys and so keep one pose, while even tracks turn from q1 to
        // q0. For example, t = 1 (bone 0) is constant and t = 2 (bone 1) moves.
        const float* q = t % 2 ? q0 : q1;
        track.Events = {{30, 0x0080, true, fix::KeyQuaternion(q)}, {30, 0x0080, true, fix::KeyQuaternion(q0)}};
        list.Tracks.push_back(track);
    }
    const std::vector<uint8_t> bytes = fix::WriteEventList(list);
    return EVE_pst_ReadListTracks(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// Built once and kept for the life of the process. The skeletons share one kit, one action and its
// two track lists, while each has its own actor, bone group and playback state.
struct Scene
{
    WOR_tdst_World* world = nullptr;
    std::vector<OBJ_tdst_GameObject*> actors;
    Scene()
    {
        MATH_Init();
        TAB_Registry_Init();
        world = WOR_AllocWorld();
        // The scene creates 200 * (1 + 40) = 8200 game objects in all.
        WOR_InitWorld(world, 20000, 1);
        WOR_gpst_CurrentWorld = world;
        fix::ActionFile file;
        file.LoopItem = 0;
        file.Items.resize(1);
        const std::vector<uint8_t> actionBytes = fix::WriteAction(file);
        ACT_tdst_Action* action = ACT_pst_ReadAction(actionBytes.data(), static_cast<uint32_t>(actionBytes.size()));
        // The two track lists start from different phases, so the two channels hold different
        // poses and the blend has real work to do.
        ACT_pst_Items(action)[0].apst_Tracks[0] = Animation(0.0f);
        ACT_pst_Items(action)[0].apst_Tracks[1] = Animation(0.7f);
        const std::vector<uint8_t> kitBytes = fix::WriteActionKit({0});
        ACT_tdst_ActionKit* kit = ACT_pst_ReadActionKit(kitBytes.data(), static_cast<uint32_t>(kitBytes.size()));
        // The kit is written with the single entry 0, and its slot is then pointed at the action
        // built above.
        ACT_pst_Actions(kit)[0] = action;
        for (uint32_t s = 0; s < kSkeletons; ++s)
        {
            OBJ_tdst_GameObject* o =
                OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Anims |
                                      OBJ_C_IdentityFlag_FlashMatrix | OBJ_C_IdentityFlag_Anims8Channels);
            GRP_tdst_Group* g = GRP_Create();
            for (uint32_t b = 0; b < kBones; ++b)
                GRP_AddMember(g, OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Hierarchy));
            GRP_AddRef(g);
            // Displayed, so that every bone track plays.
            o->ul_StatusFlags |= OBJ_C_StatusFlag_Visible;
            ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
            a->pst_Skeleton = g;
            // The skeleton, its binding and the kit are all in place before ANI_StartAtAttach
            // starts playback from them.
            ANI_BindSkeleton(g, o);
            a->pst_ActionKit = kit;
            ANI_StartAtAttach(o, a);
            // Done after the start, when player 0 is there to be read. Weight 0.5 on channel 1
            // matches the 0.5f blend in the plain loop.
            ANI_SetChannelWeight(&ANI_pst_Player(a->apst_Players[0])->st_Channels, 1, 0.5f);
            actors.push_back(o);
        }
    }
};

Scene& TheScene()
{
    // Constructed on the first call, which comes before the timed loop, and reused when the
    // framework calls the benchmark again, so playback carries on from where it stopped.
    static Scene s;
    return s;
}

void BM_AdvanceAndBlendSkeletons(benchmark::State& state)
{
    Scene& scene = TheScene();
    // The frame time is a global, so it is saved here and put back after the loop.
    const float frame = EVE_gf_FrameTime;
    for (auto _ : state)
    {
        EVE_gf_FrameTime = kFrame;
        for (OBJ_tdst_GameObject* o : scene.actors)
            ANI_UpdateObject(o);
        benchmark::DoNotOptimize(OBJ_pst_GetGlobalMatrix(scene.actors[0])->st_T.x);
    }
    EVE_gf_FrameTime = frame;
}

// The limit: per bone two channels, each a slerp between its two keys, then
// the weighted blend of the two, written as a matrix.
void BM_PlainQuaternionBlends(benchmark::State& state)
{
    // Four keys a bone, 32000 in all: entries b * 4 and b * 4 + 1 belong to the first channel, the
    // next two to the second. Bone 1 uses keys 4 to 7.
    std::vector<MATH_tdst_Quaternion> keys(kSkeletons * kBones * 4);
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i] = {0.0f, std::sin(i * 0.01f), 0.0f, std::cos(i * 0.01f)};
    std::vector<MATH_tdst_Matrix> out(kSkeletons * kBones);
    float t = 0.0f;
    for (auto _ : state)
    {
        t += kFrame;
        // Maps each half second, the 30 frames between two keys at 60 Hz, onto 0 up to but not
        // including 1, then starts over. Both t = 0.25 and t = 0.75 give u = 0.5.
        const float u = std::fmod(t, 0.5f) * 2.0f;
        for (size_t b = 0; b < out.size(); ++b)
        {
            MATH_tdst_Quaternion c0, c1, blended;
            MATH_QuatSlerp(&c0, &keys[b * 4], &keys[b * 4 + 1], u, true);
            MATH_QuatSlerp(&c1, &keys[b * 4 + 2], &keys[b * 4 + 3], u, true);
            MATH_QuatSlerp(&blended, &c0, &c1, 0.5f, true);
            MATH_QuatToMatrix(&out[b], &blended);
        }
        benchmark::DoNotOptimize(out[0].st_X.x);
    }
}
} // namespace

BENCHMARK(BM_AdvanceAndBlendSkeletons)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainQuaternionBlends)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
