// 10 000 vertices skinned with 4 bones each out of 16, against a plain loop
// doing the same arithmetic on arrays (the reference).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "GEOskin.h"
#include "GEOstruct.h"
#include "Math/MATHmatrix.h"
#include "Math/MATHvars.h"
#include "OBJgameobject.h"
#include "TEXture/TEXprivate.h"

namespace
{
constexpr int32_t kPoints = 10000;
constexpr uint16_t kBones = 16;
constexpr int kPerPoint = 4;

MATH_tdst_Matrix Bone(int i)
{
    MATH_tdst_Matrix m = {};
    MTX_SetIdentity(&m);
    MATH_MakeRotationZ(&m, 0.1f * static_cast<float>(i), true);
    m.st_T = {static_cast<float>(i), 0.5f * static_cast<float>(i), 1.0f};
    // Assigning st_T leaves ul_Type untouched, so the flags are added by hand, keeping the bits
    // already set.
    m.ul_Type |= MATH_Cul_Translation | MATH_Cul_Rotation;
    return m;
}

struct Rig
{
    GEO_tdst_Object* geometry;
    OBJ_tdst_GameObject* object;
    // Both benchmarks write their skinned points here.
    std::vector<MATH_tdst_Vector> out;
    // The reference's arrays: per point its bones and weights.
    std::vector<uint16_t> bone;
    // Weight k of point i is at i * 4 + k, in step with the bone array: the last weight of point 2
    // is entry 11.
    std::vector<float> weight;

    Rig()
    {
        MATH_Init();
        geometry = GEO_Create(kPoints, 0, 0, 0);
        // A flat sheet of 100 by 100 points, 0.1 apart: point 1234 lies at (3.4, 1.2, 0).
        for (int32_t i = 0; i < kPoints; i++)
            geometry->dst_Point[i] = {static_cast<float>(i % 100) * 0.1f, static_cast<float>(i / 100) * 0.1f, 0.0f};
        auto* skin = static_cast<GEO_tdst_Skin*>(TEX_p_AllocZero(sizeof(GEO_tdst_Skin)));
        skin->uw_NbBones = kBones;
        skin->dpst_Bones =
            static_cast<Ptr32<GEO_tdst_SkinBone>*>(TEX_p_AllocZero(kBones * sizeof(Ptr32<GEO_tdst_SkinBone>)));
        // The engine's skin keeps its weights by bone, the reference by point, so one loop fills
        // both layouts from the same values.
        std::vector<std::vector<uint32_t>> words(kBones);
        for (int32_t p = 0; p < kPoints; p++)
            for (int k = 0; k < kPerPoint; k++)
            {
                // Steps of 5 modulo 16 give each point four different bones: point 3 gets 3, 8, 13
                // and 2. Every bone ends up with 40000 / 16 = 2500 weights.
                const auto b = static_cast<uint16_t>((p + k * 5) % kBones);
                const float w = 0.25f;
                uint32_t word;
                std::memcpy(&word, &w, 4);
                // The float's upper half stays and the point's index takes the lower half: 0.25 is
                // 0x3E800000, so point 5 gives 0x3E800005. The index has 16 bits, so kPoints must
                // not exceed 65536.
                word = (word & 0xFFFF0000u) | static_cast<uint32_t>(p);
                words[b].push_back(word);
                bone.push_back(b);
                // The reference takes the weight as the engine's own decoder returns it, so both
                // work with the same number.
                weight.push_back(GEO_f_Weight(word));
            }
        for (uint16_t b = 0; b < kBones; b++)
        {
            auto* e = static_cast<GEO_tdst_SkinBone*>(TEX_p_AllocZero(sizeof(GEO_tdst_SkinBone)));
            e->uw_Bone = b;
            MTX_SetIdentity(&e->st_Offset);
            // The reference has this offset written into its own matrices as -0.5 on x and y; a
            // change here must be made there too.
            e->st_Offset.st_T = {-0.5f, -0.5f, 0.0f};
            e->st_Offset.ul_Type = MATH_Cul_Translation;
            e->uw_NbWeights = static_cast<uint16_t>(words[b].size());
            e->dul_Weights = static_cast<uint32_t*>(TEX_p_AllocZero(4u * e->uw_NbWeights + 16u));
            std::memcpy(e->dul_Weights.Get(), words[b].data(), 4u * e->uw_NbWeights);
            skin->dpst_Bones[b] = e;
        }
        geometry->p_Skin = skin;
        object = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
        OBJ_SetAdditionalMatrices(object, kBones, 0);
        auto* m = reinterpret_cast<MATH_tdst_Matrix*>(object->pst_Base->pst_AddMatrices->p_Array.Get());
        // Matrix i belongs to the skin bone whose uw_Bone is i. The reference calls Bone with the
        // same numbers, so both use the same poses.
        for (int i = 0; i < kBones; i++)
            m[i] = Bone(i);
        out.resize(kPoints);
    }
};

Rig& TheRig()
{
    // Built on the first call, which both benchmarks make before their timed loops.
    static Rig r;
    return r;
}

void BM_Skinning(benchmark::State& state)
{
    Rig& r = TheRig();
    for (auto _ : state)
    {
        // The clearing counts in the measured time. The reference needs none, as it sums in locals
        // and then assigns each point.
        std::memset(r.out.data(), 0, r.out.size() * sizeof(MATH_tdst_Vector));
        GEOM_SkinArrays(r.object, r.geometry, false, r.geometry->dst_Point, r.out.data());
        benchmark::DoNotOptimize(r.out[kPoints / 2]);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

// The reference: the bone matrices made once, then per point its four bones
// weighted, in point order over plain arrays.
void BM_PlainSkinLoop(benchmark::State& state)
{
    Rig& r = TheRig();
    const MATH_tdst_Vector* p = r.geometry->dst_Point;
    for (auto _ : state)
    {
        // Twelve floats per bone: the three axes in 0 to 8, the translation in 9 to 11. They are
        // rebuilt in each pass, so their cost is measured too.
        float m[kBones][12];
        for (int b = 0; b < kBones; b++)
        {
            const MATH_tdst_Matrix bone = Bone(b);
            const float axes[3][3] = {{bone.st_X.x, bone.st_X.y, bone.st_X.z},
                                      {bone.st_Y.x, bone.st_Y.y, bone.st_Y.z},
                                      {bone.st_Z.x, bone.st_Z.y, bone.st_Z.z}};
            // k / 3 picks the axis and k % 3 its component, so entry 5 is the z of the Y axis.
            for (int k = 0; k < 9; k++)
                m[b][k] = axes[k / 3][k % 3];
            // The offset's translation carried through the bone.
            m[b][9] = -0.5f * (axes[0][0] + axes[1][0]) + bone.st_T.x;
            m[b][10] = -0.5f * (axes[0][1] + axes[1][1]) + bone.st_T.y;
            m[b][11] = -0.5f * (axes[0][2] + axes[1][2]) + bone.st_T.z;
        }
        for (int32_t i = 0; i < kPoints; i++)
        {
            float x = 0, y = 0, z = 0;
            for (int k = 0; k < kPerPoint; k++)
            {
                const float* b = m[r.bone[static_cast<size_t>(i) * kPerPoint + k]];
                const float w = r.weight[static_cast<size_t>(i) * kPerPoint + k];
                // Each axis is scaled by the point's matching coordinate, then the translation is
                // added, all times the weight. For bone 0, which is not turned, x becomes p.x -
                // 0.5.
                x += w * (p[i].x * b[0] + p[i].y * b[3] + p[i].z * b[6] + b[9]);
                y += w * (p[i].x * b[1] + p[i].y * b[4] + p[i].z * b[7] + b[10]);
                z += w * (p[i].x * b[2] + p[i].y * b[5] + p[i].z * b[8] + b[11]);
            }
            r.out[i] = {x, y, z};
        }
        benchmark::DoNotOptimize(r.out[kPoints / 2]);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
} // namespace

BENCHMARK(BM_Skinning)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainSkinLoop)->Unit(benchmark::kMicrosecond);
