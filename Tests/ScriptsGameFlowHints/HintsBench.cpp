// The hints bench and its doubles: the text object and bank, the interface,
// combat and pad answers, and the recorder's fill.
#include "HintsBench.h"

#include "AIcompiled.h"
#include "AIfunctions_ai.h"
#include "AIhook.h"
#include "AIinterp.h"
#include "AIobject.h"
#include "OBJtables.h"
#include "WORstruct.h"
#include "CombatManager.h"
#include "GameFlowKeys.h"
#include "GameInterface.h"
#include "HeroProcs.h"
#include "HeroVars.h"
#include "HintKeys.h"
#include "Math/MATHstruct.h"
#include "SOUNDbinding.h"
#include "SavePointKeys.h"

#include <gtest/gtest.h>

namespace hints
{
// One set of answers serves all the doubles below. Tests change it directly, and SetUp puts it
// back to its defaults.
Answers a;
namespace
{
std::vector<std::string> g_Strings;
int32_t g_LastAlpha = -1;
} // namespace
} // namespace hints

using hints::a;

// The text object: strings kept in order, the rest recorded.
void AI_TEXTSetString(OBJ_tdst_GameObject* object, int32_t string, const char* text)
{
    // Building a std::string from a null pointer is undefined, so a null text is stored as a
    // visible marker. The text is kept here because the recorded arguments are numbers only.
    hints::g_Strings.push_back(text ? text : "<null>");
    AI_ReportBuiltin("AI_TEXTSetString", object, {double(string)});
}
void AI_TEXTSetLettersAlpha(OBJ_tdst_GameObject* object, int32_t string, int32_t first, int32_t count, int32_t alpha)
{
    // Only string 1 is remembered, for LastAlpha; the alphas of other strings are found in the
    // recorded calls.
    if (string == 1)
        hints::g_LastAlpha = alpha;
    AI_ReportBuiltin("AI_TEXTSetLettersAlpha", object, {double(string), double(first), double(count), double(alpha)});
}
void AI_TEXTSetLettersColor(OBJ_tdst_GameObject* object, int32_t string, int32_t first, int32_t count, int32_t colour)
{
    // Colours pass through uint32_t so that a high top byte doesn't record as negative: 0xff000000
    // is logged as 4278190080 instead of -16777216.
    AI_ReportBuiltin("AI_TEXTSetLettersColor", object,
                     {double(string), double(first), double(count), double(uint32_t(colour))});
}
void AI_TEXTSetLettersSize(OBJ_tdst_GameObject* object, int32_t string, int32_t first, int32_t count,
                           const MATH_tdst_Vector* size)
{
    // Only x of the size is recorded, so a test can't see a wrong y or z here. The pointer is read
    // without a check and must not be null.
    AI_ReportBuiltin("AI_TEXTSetLettersSize", object, {double(string), double(first), double(count), size->x});
}
void AI_TEXTSetStringPosition(OBJ_tdst_GameObject* object, int32_t string, const MATH_tdst_Vector* at)
{
    AI_ReportBuiltin("AI_TEXTSetStringPosition", object, {double(string), at->x, at->y, at->z});
}
void AI_TEXTSetStringValue(OBJ_tdst_GameObject* object, int32_t string, int32_t value)
{
    AI_ReportBuiltin("AI_TEXTSetStringValue", object, {double(string), double(value)});
}
int32_t AI_TEXTAddEffect(OBJ_tdst_GameObject* object, int32_t kind, int32_t v1, int32_t v2, int32_t v3)
{
    AI_ReportBuiltin("AI_TEXTAddEffect", object, {double(kind), double(v1), double(v2), double(v3)});
    // A fixed id, so that tests can recognise it in later calls that set or remove the effect.
    return 7;
}
void AI_TEXTRemoveEffect(OBJ_tdst_GameObject* object, int32_t id)
{
    AI_ReportBuiltin("AI_TEXTRemoveEffect", object, {double(id)});
}
void AI_TEXTSetEffectInt(OBJ_tdst_GameObject* object, int32_t id, int32_t parameter, int32_t value)
{
    AI_ReportBuiltin("AI_TEXTSetEffectInt", object, {double(id), double(parameter), double(uint32_t(value))});
}
void AI_TEXTSetEffectFloat(OBJ_tdst_GameObject* object, int32_t id, int32_t parameter, float value)
{
    AI_ReportBuiltin("AI_TEXTSetEffectFloat", object, {double(id), double(parameter), value});
}
void AI_GFXSetFlag(OBJ_tdst_GameObject* object, int32_t id, int32_t bit, int32_t on)
{
    AI_ReportBuiltin("AI_GFXSetFlag", object, {double(id), double(bit), double(on)});
}
void AI_GFXResetEffect1023(OBJ_tdst_GameObject* object, int32_t value, float x, float y, float z)
{
    AI_ReportBuiltin("AI_GFXResetEffect1023", object, {double(value), x, y, z});
}
void AI_MDFParticleGeneratorSetParam(OBJ_tdst_GameObject* object, int32_t id, int32_t parameter, float value)
{
    AI_ReportBuiltin("AI_MDFParticleGeneratorSetParam", object, {double(id), double(parameter), value});
}

const char* AI_GetTextRefString(const AI_tdst_TextRef* ref)
{
    // No text and a text that isn't loaded are different answers: the none key gives an empty
    // string, while an unknown key and index pair gives null.
    if (ref->ul_Key == AI_C_TextNone)
        return "";
    // find leaves the map as it is, where operator[] would add an empty text and make a missing
    // one look loaded. The pointer returned lasts only as long as the entry stays unchanged.
    auto it = a.Texts.find({ref->ul_Key, ref->i_Index});
    return it == a.Texts.end() ? nullptr : it->second.c_str();
}

void fn_bIsInterfaceActive(OBJ_tdst_GameObject*, int32_t* out)
{
    *out = a.InterfaceActive ? 1 : 0;
}

// The Combat_Manager's answers.
void fn_bIsMainActorInCombat(OBJ_tdst_GameObject*, int32_t* out, OBJ_tdst_GameObject*)
{
    *out = a.InCombat;
}
int32_t fn_iGetEngagedCount(OBJ_tdst_GameObject*)
{
    return a.Engaged;
}
int32_t fn_iGetActorCombatCategory(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* actor)
{
    // Actors that a test hasn't listed get 0. Checking count first keeps the question from adding
    // the actor to the map.
    return a.Category.count(actor) ? a.Category[actor] : 0;
}
int32_t fn_iGetActorStateFlags(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* actor)
{
    return a.StateFlags.count(actor) ? a.StateFlags[actor] : 0;
}
int32_t fn_bIsHeroPowerActive(OBJ_tdst_GameObject*)
{
    return a.PowerActive;
}
int32_t fn_bIsHeroSlowMotion(OBJ_tdst_GameObject*)
{
    return a.SlowMotion;
}

// The hero's action and pad.
int32_t AI_ACTGetCurrentAction(OBJ_tdst_GameObject*)
{
    return a.Action;
}
int32_t fn_iIsActionHeld(OBJ_tdst_GameObject*, int32_t, int32_t)
{
    // The arguments are ignored, so the answer is the same for whichever action is asked about;
    // the released and pressed doubles work alike.
    return a.Held ? 1 : 0;
}
int32_t fn_bIsActionJustReleased(OBJ_tdst_GameObject*, int32_t, int32_t)
{
    return a.Released ? 1 : 0;
}
int32_t fn_bIsActionJustPressed(OBJ_tdst_GameObject*, int32_t, int32_t)
{
    return a.Pressed ? 1 : 0;
}
void fn_bIsHeroSettled(OBJ_tdst_GameObject*, int32_t* out)
{
    *out = a.Settled;
}
int32_t fn_bIsHeroAvailable(OBJ_tdst_GameObject*)
{
    return a.Available;
}

int32_t AI_SNDIsVoiceQueueEmpty()
{
    return a.VoiceQueueEmpty ? 1 : 0;
}
float AI_VCRGetFillRatio()
{
    return a.FillRatio;
}
void AI_VCRReset()
{
    AI_ReportBuiltin("AI_VCRReset", nullptr, {});
}
int32_t AI_VCRStartRecording()
{
    // Nothing is recorded for real: the call is logged for tests to count, and 1 is returned every
    // time.
    AI_ReportBuiltin("AI_VCRStartRecording", nullptr, {});
    return 1;
}
void SOUND_PauseGroup(SoundGroup group)
{
    AI_ReportBuiltin("SOUND_PauseGroup", nullptr, {double(group)});
}
void SOUND_ResumeGroup(SoundGroup group)
{
    AI_ReportBuiltin("SOUND_ResumeGroup", nullptr, {double(group)});
}

namespace hints
{
void HintsTest::SetUp()
{
    // The base goes first because the lines below use the bench, the hero and the game state that
    // it provides.
    GameFlowTest::SetUp();
    // The answers, strings and alpha are globals that outlive a test, so without this reset one
    // test's settings would reach the next in the same process.
    a = Answers();
    g_Strings.clear();
    g_LastAlpha = -1;
    const SCR_tdst_KeyList lists[] = {GameFlow_KeyList(), HintManager_KeyList(), HintZone_KeyList(),
                                      SequenceManager_KeyList(), VisionTrigger_KeyList()};
    // The lists go in before any object is made, since objects and zones name their states by key
    // and the keys are looked up as functions.
    ASSERT_TRUE(SCR_b_InstallKeyLists(lists, std::size(lists)));
    m_Manager = m_Bench->Object(Hint_C_ManagerKey, HintManager_Vars, {Hint_C_Key_HintManager_Init});
    // The combat manager has no state to run here; it only holds the two counters that zones read
    // and enemies raise.
    m_Combat = m_Bench->Object(Hint_C_CombatManagerKey, CombatVars);
    AI_AISetMainActor(m_Hero, 0);
    // Starting at 3 rather than 0 lets tests see a counter being cleared. Tests that need another
    // value set it themselves.
    for (int32_t n = 0; n < Hint_C_Counted; n++)
        Counter(n) = 3;
    StateInt("mi_ShowInterface") = 1;
    StateInt("mi_TutorialsOn") = 1;
}

OBJ_tdst_GameObject* HintsTest::Zone(uint32_t key, uint32_t state, bool presence)
{
    // Static, so it carries on across zones and tests and no two zones share an object key. The
    // key parameter isn't the object's key; only its low byte is used, for the texts.
    static uint32_t next = 0x0e02a100;
    // The zone starts on waiting and the state asked for is only stored in mk_HintState. It
    // therefore takes one frame to hand over before that state can run.
    OBJ_tdst_GameObject* zone = m_Bench->Object(next++, HintZone_Vars, {Hint_C_Key_HintZone_Waiting});
    At<std::size(HintZone_Vars), Ptr32<AI_tdst_Function>>(zone, HintZone_Vars, "mk_HintState") =
        AI_pst_FunctionOfKey(state);
    Z(zone, "mi_PresenceRequired") = presence ? 1 : 0;
    // Made between frames: marked as not yet run in the pass to come (the
    // pass mark flips each frame).
    if (m_Bench->World()->l_AIParity & 1)
        zone->uc_Marks |= OBJ_C_Mark_ScriptPass;
    // All four texts get the same index, so a test can tell which zone a request came from
    // whichever text was used: key 0xbd gives index 189.
    for (const char* t : {"mt_Text40", "mt_Text48", "mt_Text56", "mt_Text64"})
        At<std::size(HintZone_Vars), AI_tdst_TextRef>(zone, HintZone_Vars, t) = {Bank, int32_t(key & 0xff)};
    return zone;
}

void HintsTest::ManagerFrame(float seconds)
{
    // The manager has no separate entry point; a whole bench frame runs, zones included.
    Step(seconds);
}

int32_t& HintsTest::HeroAt(uint32_t offset)
{
    // The offset counts bytes and four of them are read, so offset + 4 may at most equal the end
    // of the hero's variables.
    EXPECT_LE(offset + 4, SCR_ul_VarsEnd(Hero_Vars));
    return *reinterpret_cast<int32_t*>(fix::ScriptBench::Vars(m_Hero) + offset);
}

std::vector<std::string> HintsTest::Strings() const
{
    // A copy, so the caller's list doesn't change when more strings are set afterwards.
    return g_Strings;
}

int32_t HintsTest::LastAlpha() const
{
    // Still -1 if string 1 has had no alpha since SetUp.
    return g_LastAlpha;
}

AI_tdst_Function* HintsTest::Track(OBJ_tdst_GameObject* o, int32_t track) const
{
    // Null means that the track is stopped. The track number isn't checked against the array.
    return fix::ScriptBench::Instance(o)->apst_Tracks[track].Get();
}
} // namespace hints
