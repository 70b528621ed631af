// One frame of 20 cloths of 400 points (a 20 x 20 sheet hanging from its top
// row, 760 links, two relaxation cycles of two link passes) and 64 chain
// follows of 20 links. The reference is a plain loop over float arrays doing
// the same Verlet step, link passes and per-link lag with the same counts.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "DeformerClothWriter.h"
#include "MDFcloth.h"
#include "MDFspring.h"
#include "Math/MATHmatrix.h"
#include "Math/MATHvars.h"
#include "Math/TABles.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "WORlists.h"
#include "WORobjects.h"
#include "WORstruct.h"
#include "base/memory/Allocator.h"

namespace
{
constexpr int kCloths = 20;
constexpr int kSide = 20; // points per side of a cloth
constexpr int kChains = 64;
constexpr int kLinks = 20;

// Describes the sheet once for both sides: Scene serialises it for the engine, and
// BM_PlainLoopFrame() copies its links and point flags.
fix::ClothBlock Sheet()
{
    fix::ClothBlock b;
    b.Flags = MDF_C_Cloth_NoCollisions | MDF_C_Cloth_NoFatherFollow;
    b.WindMin = {1, 0, 0};
    b.WindMax = {3, 1, 0};
    for (int r = 0; r < kSide; r++)
        for (int c = 0; c < kSide; c++)
        {
            const auto i = static_cast<uint32_t>(r * kSide + c);
            // Bit 0 of the flags marks the top row. The index r * 20 + c is the order in which
            // Scene lays out the matrices.
            b.Points.push_back({r == 0 ? 1u : 0u, i, static_cast<float>(c), static_cast<float>(r)});
            // Linking only to the right and downwards creates each link once: point 0 links to 1
            // and 20, point 399 starts none. The rest length 0.1 equals the grid spacing, so the
            // sheet starts unstretched.
            if (c + 1 < kSide)
                b.Links.push_back({i, i + 1, 0.1f});
            if (r + 1 < kSide)
                b.Links.push_back({i, i + static_cast<uint32_t>(kSide), 0.1f});
        }
    return b;
}

// Builds and owns a world with all its cloths and chains. It sets the global current world and
// clears it again, so only one Scene may live at a time. The cloths and chains vectors only point
// at modifiers that hang on the objects.
struct Scene
{
    WOR_tdst_World* world;
    std::vector<OBJ_tdst_GameObject*> objects;
    std::vector<MDF_tdst_Modifier*> cloths, chains;
    std::vector<GRP_tdst_Group*> groups;

    OBJ_tdst_GameObject* New(uint32_t identity)
    {
        OBJ_tdst_GameObject* o = OBJ_GameObject_Create(identity);
        // Recorded so that the destructor can remove it.
        objects.push_back(o);
        return o;
    }

    Scene()
    {
        // The maths and table set-up come first, then the world and the modifier types, and only
        // then the objects that depend on them.
        MATH_Init();
        TAB_Registry_Init();
        world = WOR_AllocWorld();
        WOR_InitWorld(world, 2000, 1);
        WOR_gpst_CurrentWorld = world;
        MDF_InitModifierTypes();
        // A fixed step, equal to h in the plain loop, so the simulated time does not depend on the
        // real clock.
        g_PCClock.m_f_FrameSeconds = 1.0f / 60.0f;
        std::vector<uint8_t> bytes = fix::ModifierList({{18, 0, fix::ClothBlockBytes(Sheet())}});
        for (int k = 0; k < kCloths; k++)
        {
            OBJ_tdst_GameObject* o = New(0x1000 | 0x2000);
            // One additional matrix per cloth point.
            OBJ_SetAdditionalMatrices(o, kSide * kSide, 0);
            auto* m = reinterpret_cast<MATH_tdst_Matrix*>(o->pst_Base->pst_AddMatrices->p_Array.Get());
            for (int i = 0; i < kSide * kSide; i++)
            {
                MTX_SetIdentity(&m[i]);
                // Columns run along x and rows down z: point 21 is at (0.1, 0, -0.1).
                m[i].st_T = {0.1f * static_cast<float>(i % kSide), 0.0f, -0.1f * static_cast<float>(i / kSide)};
            }
            // The same bytes are loaded for each cloth. The loader takes the cursor by address, so
            // each load gets a new one set to the start.
            char* cursor = reinterpret_cast<char*>(bytes.data());
            MDF_LoadModifierList(&o->pst_Extended->pst_Modifiers, &cursor, cursor + bytes.size(), 1, o);
            // Can only follow the load, which is what puts the modifier on the object.
            MDF_Cloth_Reinit(o->pst_Extended->pst_Modifiers);
            cloths.push_back(o->pst_Extended->pst_Modifiers);
        }
        std::vector<uint32_t> indices;
        for (uint32_t i = 0; i < kLinks; i++)
            indices.push_back(i);
        std::vector<uint8_t> chain =
            fix::ModifierList({{14, 0, fix::ChainFollowBlock(kLinks, 4.0f, 2.0f, -0.1f, indices)}});
        for (int k = 0; k < kChains; k++)
        {
            // The group and its table come from new, so the destructor has to delete them itself.
            auto* g = new GRP_tdst_Group{};
            g->pst_AllObjects = new TAB_tdst_Table{};
            TAB_PairTable_Init(g->pst_AllObjects, kLinks, 1.0f);
            TAB_tdst_PairElem* pairs = TAB_PairTable_First(g->pst_AllObjects);
            for (int i = 0; i < kLinks; i++)
            {
                OBJ_tdst_GameObject* l = New(0x1000 | 0x10000);
                MATH_tdst_Matrix* init = OBJ_pst_GetInitialMatrix(l);
                MTX_SetIdentity(init);
                // Z and Y are both reversed while X stays, which is a half turn about X: the axes
                // remain right-handed and Z points down the chain.
                init->st_Z = {0, 0, -1};
                init->st_Y = {0, -1, 0};
                // Each chain has its own x. Its links drop by 0.2 and drift by 0.05 in y, so link
                // 19 is at (k, 0.95, -3.8).
                init->st_T = {static_cast<float>(k), 0.05f * static_cast<float>(i), -0.2f * static_cast<float>(i)};
                // The axes were written directly, so the rotation flag must be added by hand.
                init->ul_Type |= MATH_Cul_Rotation;
                pairs[i].ul_Ptr = host::Addr32(l);
            }
            // The pairs were filled in place rather than through a table call, so the end pointer
            // and the count must be set here and agree.
            g->pst_AllObjects->p_NextElem = reinterpret_cast<uint32_t*>(pairs + kLinks);
            g->pst_AllObjects->ul_NbElems = kLinks;
            groups.push_back(g);
            OBJ_tdst_GameObject* owner = New(0x1000 | 0x2000);
            // The owner reaches its links through this group, so it is set before the modifier is
            // loaded and reinitialised.
            owner->pst_Extended->pst_Group = g;
            char* cursor = reinterpret_cast<char*>(chain.data());
            MDF_LoadModifierList(&owner->pst_Extended->pst_Modifiers, &cursor, cursor + chain.size(), 1, owner);
            MDF_ChainFollow_Reinit(owner->pst_Extended->pst_Modifiers);
            chains.push_back(owner->pst_Extended->pst_Modifiers);
        }
    }
    ~Scene()
    {
        for (OBJ_tdst_GameObject* o : objects)
        {
            // Detaches the group before the object is removed, because the groups are freed
            // separately below.
            if (o->pst_Extended)
                o->pst_Extended->pst_Group = nullptr;
            OBJ_GameObject_Remove(o, 0);
        }
        for (GRP_tdst_Group* g : groups)
        {
            TAB_Destroy(g->pst_AllObjects);
            delete g->pst_AllObjects.Get();
            delete g;
        }
        // The tables go before the world block that holds them, and the registry goes after the
        // tables.
        WOR_DestroyTables(world);
        nok::Free(world);
        WOR_gpst_CurrentWorld = nullptr;
        TAB_Registry_Free();
    }
};

void BM_ClothAndChainFrame(benchmark::State& state)
{
    // Built once, outside the timing. The frames run on from one another instead of restarting
    // from the flat sheet.
    Scene scene;
    for (auto _ : state)
    {
        for (MDF_tdst_Modifier* m : scene.cloths)
            MDF_Cloth_Apply(m, nullptr);
        for (MDF_tdst_Modifier* m : scene.chains)
            MDF_ChainFollow_Apply(m, nullptr);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ClothAndChainFrame)->Unit(benchmark::kMicrosecond);

// The two halves of the frame apart.
void BM_ClothsOnly(benchmark::State& state)
{
    // The whole scene is built, chains included, so the memory layout is set up as in the combined
    // frame.
    Scene scene;
    for (auto _ : state)
        for (MDF_tdst_Modifier* m : scene.cloths)
            MDF_Cloth_Apply(m, nullptr);
}
BENCHMARK(BM_ClothsOnly)->Unit(benchmark::kMicrosecond);

void BM_ChainsOnly(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
        for (MDF_tdst_Modifier* m : scene.chains)
            MDF_ChainFollow_Apply(m, nullptr);
}
BENCHMARK(BM_ChainsOnly)->Unit(benchmark::kMicrosecond);

// The plain reference: the same counts of points, links and chain links.
struct PlainCloth
{
    // Three floats per point, x, y, z. There is no velocity array: it is the difference between
    // pos and prev.
    std::vector<float> pos, prev;
    std::vector<uint32_t> a, b;
    std::vector<uint8_t> fixed;
};

void BM_PlainLoopFrame(benchmark::State& state)
{
    const fix::ClothBlock sheet = Sheet();
    std::vector<PlainCloth> cloths(kCloths);
    for (PlainCloth& c : cloths)
    {
        for (int i = 0; i < kSide * kSide; i++)
            for (float v : {0.1f * static_cast<float>(i % kSide), 0.0f, -0.1f * static_cast<float>(i / kSide)})
            {
                c.pos.push_back(v);
                // Equal positions mean the cloth starts at rest.
                c.prev.push_back(v);
            }
        for (const fix::ClothLinkRec& l : sheet.Links)
        {
            c.a.push_back(l.A);
            c.b.push_back(l.B);
        }
        for (const fix::ClothPointRec& p : sheet.Points)
            c.fixed.push_back(static_cast<uint8_t>(p.Flags & 1));
    }
    // Flat array: link i of chain k starts at (k * 20 + i) * 3.
    std::vector<float> chain(static_cast<size_t>(kChains * kLinks * 3), 0.0f);
    for (size_t i = 0; i < chain.size(); i += 3)
        chain[i + 2] = -0.2f * static_cast<float>((i / 3) % kLinks);
    // g is already multiplied by the step squared, about -0.0014 per frame, so it is added
    // straight to the position.
    const float h = 1.0f / 60.0f, g = -5.0f * h * h, rest = 0.1f;
    for (auto _ : state)
    {
        for (PlainCloth& c : cloths)
        {
            float* p = c.pos.data();
            float* q = c.prev.data();
            for (int i = 0; i < kSide * kSide; i++)
            {
                if (c.fixed[static_cast<size_t>(i)])
                    continue;
                for (int k = 0; k < 3; k++)
                {
                    const float now = p[3 * i + k];
                    // Verlet step: the point repeats its last move, plus gravity on z. With now =
                    // 1.0 and before = 0.9 it goes to 1.1. The old position is stored only after
                    // it has been used.
                    p[3 * i + k] = 2.0f * now - q[3 * i + k] + (k == 2 ? g : 0.0f);
                    q[3 * i + k] = now;
                }
            }
            for (int pass = 0; pass < 4; pass++)
                for (size_t l = 0; l < c.a.size(); l++)
                {
                    // Ends are moved in place, so later links in the same pass already see the
                    // corrections of earlier ones.
                    float* pa = p + 3 * c.a[l];
                    float* pb = p + 3 * c.b[l];
                    const float dx = pb[0] - pa[0], dy = pb[1] - pa[1], dz = pb[2] - pa[2];
                    const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
                    // Two coinciding points give no direction to push in, and the next line would
                    // divide by zero.
                    if (len == 0.0f)
                        continue;
                    // Each end takes half the error. A link of length 0.12 gives k of about 0.083,
                    // so each end moves 0.01 and the length returns to 0.1.
                    const float k = (len - rest) * 0.5f / len;
                    pa[0] += dx * k;
                    pa[1] += dy * k;
                    pa[2] += dz * k;
                    pb[0] -= dx * k;
                    pb[1] -= dy * k;
                    pb[2] -= dz * k;
                }
        }
        // Link 0 is the anchor and is not moved. Going from head to tail, each link follows a
        // predecessor that already has its new place.
        for (int k = 0; k < kChains; k++)
            for (int i = 1; i < kLinks; i++)
            {
                float* a = &chain[static_cast<size_t>((k * kLinks + i - 1) * 3)];
                float* b = a + 3;
                const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
                const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
                // Rescales the link to length 0.2 along its present direction. At zero length the
                // factor is 0, which avoids the division and leaves the link on its predecessor.
                const float s = len > 0.0f ? 0.2f / len : 0.0f;
                b[0] = a[0] + dx * s;
                b[1] = a[1] + dy * s;
                b[2] = a[2] + dz * s;
            }
        benchmark::DoNotOptimize(chain.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainLoopFrame)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
