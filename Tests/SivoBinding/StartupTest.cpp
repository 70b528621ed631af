/*
 * Checks what the sound binding hands to the engine at start-up by calling the registered
 * callbacks directly instead of playing sounds. The tests look a type up with GetObjectType, using
 * the numbers kept in SOUND_gst_Types, and pass it a game object turned into a sound handle by
 * SOUND_ObjectOf. Engine() stands in for the sound engine: its fields steer what calls answer, and
 * aCalls records what reached it. Languages, type numbers and the clock are global, so a test
 * works on state that outlives its own body.
 */
#include "BindingFixture.h"

#include "DYNmain.h"
#include "DYNstruct.h"
#include "OBJgameobject.h"
#include "TEXTload.h"
#include "cmusicmanager.h"
#include "cvoicemanager.h"

namespace
{
// The buffer holds 32 zeroed bytes, so length may not go above 32. A smaller length goes to the
// callback alone, which then has to cut the name itself.
std::string NameOf(int32_t type, SndObject object, int32_t length = 32)
{
    char text[32] = {};
    GetObjectType(type)->pfnName(object, text, length);
    return text;
}

TEST_F(BindingTest, StartupRegistersFourTypesAndTheManagers)
{
    const SOUND_tdst_Types& t = SOUND_gst_Types;
    EXPECT_LT(t.l_Music, t.l_Voices);
    EXPECT_LT(t.l_Voices, t.l_Fourth);
    EXPECT_LT(t.l_Fourth, t.l_Effects);
    EXPECT_NE(t.h_Micro, SND_C_NoMicro);
    // Compared as pointers: both types have to share one volume line, not two lines with equal
    // settings.
    EXPECT_EQ(GetObjectType(t.l_Fourth)->pVolumeLine, GetObjectType(t.l_Effects)->pVolumeLine);
    EXPECT_NE(CMusicManager::GetInstance(), nullptr);
    EXPECT_NE(CVoiceManager::GetInstance(), nullptr);
    EXPECT_NE(CSoundListener::GetInstance(), nullptr);
    EXPECT_EQ(SOUND_gb_EditorIdMode, 1);

    // The sound is already running here, so it is shut down first; the second start-up below then
    // begins from nothing.
    SOUND_Shutdown();
    EXPECT_EQ(SOUND_gb_SoundOn, 0);
    EXPECT_EQ(CVoiceManager::GetInstance(), nullptr);
    EXPECT_EQ(SOUND_PlayEvent(nullptr, 2, kEffect, 1), -1);

    // A project that does not load leaves the managers but no sound.
    Engine().lProjectLoads = 0;
    SOUND_Startup();
    EXPECT_EQ(SOUND_gb_SoundOn, 0);
    EXPECT_NE(CMusicManager::GetInstance(), nullptr);
    EXPECT_EQ(SOUND_PlayEvent(nullptr, 2, kEffect, 1), -1);
}

TEST_F(BindingTest, TheSoundLanguageFollowsTheTextLanguage)
{
    const int32_t before = TEXT_GetLanguage();
    // Several text languages share one sound language: 1 and 6 both give french, 2 and 7 spanish,
    // and 0 gives english just as 5 does.
    const std::pair<int32_t, const char*> cases[] = {{1, "french"},  {6, "french"}, {2, "spanish"}, {7, "spanish"},
                                                     {3, "italian"}, {4, "german"}, {5, "english"}, {0, "english"}};
    for (const auto& c : cases)
    {
        TEXT_SetLanguage(c.first);
        if (TEXT_GetLanguage() != c.first)
            continue; // a language the text module does not offer
        // Emptied for each case, since the comparison below wants exactly one engine call, not one
        // among those of earlier rounds.
        Engine().aCalls.clear();
        SOUND_SetupLanguage();
        EXPECT_EQ(Engine().aCalls, std::vector<std::string>{std::string("language ") + c.second}) << c.first;
    }
    // The text language is global and would otherwise carry over into later tests.
    TEXT_SetLanguage(before);
}

TEST_F(BindingTest, DebugNames)
{
    OBJ_tdst_GameObject* o = Make(0);
    const SOUND_tdst_Types& t = SOUND_gst_Types;
    EXPECT_EQ(NameOf(t.l_Effects, SOUND_ObjectOf(o)), "Perso:");
    EXPECT_EQ(NameOf(t.l_Effects, SND_C_NoObject), "Ghost Object");
    EXPECT_EQ(NameOf(t.l_Voices, SOUND_ObjectOf(o)), "Lips:");
    EXPECT_EQ(NameOf(t.l_Music, SOUND_ObjectOf(o)), "music ???");
    EXPECT_EQ(NameOf(t.l_Fourth, SND_C_NoObject), "music ???");
    // The length counts the closing zero: 6 leaves room for five letters.
    EXPECT_EQ(NameOf(t.l_Effects, SND_C_NoObject, 6), "Ghost"); // cut to the length
}

TEST_F(BindingTest, SoundParamRollOff)
{
    OBJ_tdst_GameObject* o = Make(OBJ_C_IdentityFlag_ExtendedObject);
    if (!o->pst_Extended->pst_SoundParam)
        OBJ_AllocSoundParam(&o->pst_Extended->pst_SoundParam);
    OBJ_tdst_SoundParam* p = o->pst_Extended->pst_SoundParam;
    const SND_tdfnObjectRollOff rollOff = GetObjectType(SOUND_gst_Types.l_Effects)->pfnRollOff;
    ASSERT_NE(rollOff, nullptr);
    EXPECT_EQ(GetObjectType(SOUND_gst_Types.l_Music)->pfnRollOff, nullptr);

    float out[4] = {};
    EXPECT_EQ(rollOff(SOUND_ObjectOf(o), out), 0); // a new block: flags -1
    EXPECT_EQ(rollOff(SND_C_NoObject, out), 0);

    // The two words are declared as integers but read as floats, so the bits are copied. Assigning
    // 2 would store the integer, which read as a float is almost zero.
    const float w1 = 2.0f, w2 = 5.0f;
    std::memcpy(&p->ul_Word1, &w1, 4);
    std::memcpy(&p->ul_Word2, &w2, 4);
    p->f_Float1 = 8.0f;
    p->f_Float2 = 20.0f;
    // The value picks what the second output holds: with 0 it is the 5.0 of ul_Word2, with 2 it is
    // -1. The other three outputs stay the same in both rounds.
    for (const auto& c : {std::pair{0, 5.0f}, std::pair{2, -1.0f}})
    {
        p->l_Value = c.first;
        ASSERT_EQ(rollOff(SOUND_ObjectOf(o), out), 1);
        EXPECT_FLOAT_EQ(out[0], 2.0f);
        EXPECT_FLOAT_EQ(out[1], c.second);
        EXPECT_FLOAT_EQ(out[2], 8.0f);
        EXPECT_FLOAT_EQ(out[3], 20.0f);
    }
    p->l_Value = 0;
    SOUND_SetObjectSoundParam(o, 42);
    EXPECT_EQ(GetObjectType(SOUND_gst_Types.l_Effects)->stCallbacks.pfnParameter(SOUND_ObjectOf(o), 1), 42);
    EXPECT_EQ(GetObjectType(SOUND_gst_Types.l_Music)->stCallbacks.pfnParameter(SOUND_ObjectOf(o), 1), 0);
}

TEST_F(BindingTest, MultiLayerSpeedIsClampedToTwenty)
{
    // Dynamics of the test's own, lent to a plain object.
    static DYN_tdst_Dyna dyna{};
    static OBJ_tdst_Base base{};
    dyna.f_InvMass = 1.0f;
    base.pst_Dyna = &dyna;
    OBJ_tdst_GameObject* o = Make(0);
    // Kept so that the object gets its own base back below and does not go on pointing at the
    // static one.
    const Ptr32<OBJ_tdst_Base> own = o->pst_Base;
    o->pst_Base = &base;
    o->ul_IdentityFlags |= OBJ_C_IdentityFlag_Dyna;
    const SND_tdfnMultiLayerParam ml = GetObjectType(SOUND_gst_Types.l_Effects)->stCallbacks.pfnMultiLayer;
    // The speed is rounded to the nearest whole number and held at 20: 7.4 gives 7, 7.6 gives 8
    // and 25 gives 20.
    for (const auto& c : {std::pair{25.0f, 20}, std::pair{7.4f, 7}, std::pair{7.6f, 8}, std::pair{0.0f, 0}})
    {
        const MATH_tdst_Vector v{0.0f, c.first, 0.0f};
        DYN_SetSpeed(&dyna, &v);
        EXPECT_EQ(ml(SOUND_ObjectOf(o), 1, 0), c.second) << c.first;
    }
    o->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Dyna;
    o->pst_Base = own;
    EXPECT_EQ(ml(SND_C_NoObject, 1, 0), 0);
    EXPECT_NE(GetObjectType(SOUND_gst_Types.l_Fourth)->stCallbacks.pfnMultiLayer, ml); // the default
}

TEST_F(BindingTest, ObjectsAreHeardAtTheirPositionAndExtraPitchFollowsTheGlobalFade)
{
    OBJ_tdst_GameObject* o = Make(0);
    OBJ_pst_GetGlobalMatrix(o)->st_T = {3.0f, 4.0f, 5.0f};
    const SndObjectType* fx = GetObjectType(SOUND_gst_Types.l_Effects);
    float v[3] = {};
    fx->stCallbacks.pfnPosition(SOUND_ObjectOf(o), v);
    EXPECT_FLOAT_EQ(v[1], 4.0f);
    // v still holds the 4 of the call before, so the 0 shows that the music type writes a position
    // and does not just leave v alone.
    GetObjectType(SOUND_gst_Types.l_Music)->stCallbacks.pfnPosition(SOUND_ObjectOf(o), v);
    EXPECT_FLOAT_EQ(v[1], 0.0f);
    float pitch = 0.0f, pan = 0.0f;
    // One frame of 1 s is half of the 2 s fade, so a level going from 1 to 0.5 stands at 1 - 0.5 /
    // 2 = 0.75, which comes back as the pitch.
    g_PCClock.m_f_FrameSeconds = 1.0f;
    SOUND_StartGlobalLevelFade(0.5f, 2.0f);
    SOUND_UpdateGlobalLevelFade();
    fx->stCallbacks.pfnExtraParams(SOUND_ObjectOf(o), 0, &pitch, &pan, nullptr);
    EXPECT_FLOAT_EQ(pan, 1.0f);
    EXPECT_FLOAT_EQ(pitch, 0.75f);
    EXPECT_EQ(fx->stSource.ulAbsolute, 0u);
    EXPECT_EQ(fx->stSource.pfnValid(SOUND_ObjectOf(o), 0), 1);
}
} // namespace
