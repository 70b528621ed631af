// The in-game menu opened from the hero's pause key or at a death, and the
// companion's line chosen from the player's progress, the level and chance.
#include "AIbuiltins.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_gui.h"
#include "AIfunctions_math.h"
#include "AIfunctions_snd.h"
#include "AItime.h"
#include "CombatManager.h"
#include "CompanionVars.h"
#include "GameInterface.h"
#include "HeroVars.h"
#include "MenusKeys.h"
#include "MenusPrivate.h"

namespace
{
constexpr float DeathDisplaySeconds = 10.0f;
constexpr int32_t MusicKinds[] = {0, 6};
// The hero's progress value and the companion's state, read from their
// buffers (their models lay them out at these bytes).
constexpr SCR_tdst_Var HeroProgress = {"mi_MenuProgress", 3608, SCR_C_Int};
constexpr SCR_tdst_Var CompanionState = {"mi_State", 168, SCR_C_Int};
constexpr int32_t CompanionWithUs = 4;

enum : int32_t
{
    LevelNoFirstLine = 0x2200b5af,
    LevelSecondLine = 0x2200b675,
    LevelThird = 0x4d0006e2,
    LevelFourToSeven = 0x4d000a1e,
};

enum : uint32_t
{
    LineRepeat = 0xf00b0015,
    LineFirst = 0xf00b001f,
    LineSecond = 0xf00b0020,
    LineThirdA = 0xf00b000f,
    LineThirdB = 0xf00b000d,
    LineLateRare = 0xf00b001b,
    LineGeneral = 0xf00b0017,
    LineLate = 0xf00b0021,
    LineCompanion = 0xf00b0018,
    LineByHero0 = 0xf00b001d,
    LineByHero1 = 0xf00b0019,
    LineByHero2 = 0xf00b001e,
    LineByHeroOther = 0xf00b001a,
};

uint32_t HeroLine(int32_t h)
{
    switch (h)
    {
    case 0:
        return LineByHero0;
    case 1:
        return LineByHero1;
    case 2:
        return LineByHero2;
    default:
        return LineByHeroOther;
    }
}

// The line's event, with the counters it moves; 0 for none.
uint32_t ChooseLine(char* s, char* v)
{
    const int32_t p = GS_INT(s, "mi_AreaNumber");
    const int32_t level = GS_INT(s, "mi_CurrentMap");
    if (p == 8)
        return 0;
    OBJ_tdst_GameObject* companion = AI_AIGetMainActor(1);
    MN_OBJ(v, "mo_Companion") = companion;
    char* hero = GF_pc_VarsOf(GF_pst_Object(Hero_C_Object));
    const int32_t h = hero ? *SCR_pVar<int32_t>(hero, HeroProgress) : 0;
    char* cv = GF_pc_VarsOf(companion);
    const bool withUs = cv && *SCR_pVar<int32_t>(cv, CompanionState) == CompanionWithUs;
    int32_t& first = GS_INT(s, "mi_MenuLinesFirst");
    int32_t& second = GS_INT(s, "mi_MenuLinesSecond");
    int32_t& third = GS_INT(s, "mi_Area1100CounterB");
    if (first + second < -2 && (p == 1 || p == 2))
    {
        (p == 1 ? first : second) += 1;
        return LineRepeat;
    }
    if (p == 1 && first == 0 && level != LevelNoFirstLine)
    {
        first += 1;
        return LineFirst;
    }
    if (p == 2 && second == 0 && level == LevelSecondLine)
    {
        second += 1;
        return LineSecond;
    }
    if (p == 3 && third < 0 && level == LevelThird)
    {
        if (third != -2 && third != -1)
            return 0;
        const uint32_t line = third == -2 ? LineThirdA : LineThirdB;
        third += 1;
        return line;
    }
    const float x = AI_MATHRandomFloat(0.0f, 1.0f);
    if (p >= 4 && p <= 7)
    {
        if (GS_INT(s, "mi_MenuLineFlag") || p == 7 || level == LevelFourToSeven)
            return x < 0.2f ? LineLateRare : LineGeneral;
        return LineLate;
    }
    if (withUs && x < 0.5f)
        return LineCompanion;
    if (p == 3)
        third += 1;
    return x < 0.2f ? HeroLine(h) : LineGeneral;
}

// Frozen for the death menu: the pause without the recorder's.
void FreezeForMenu(char* v)
{
    MN_FLOAT(v, "mf_SavedTimeFactor") = AI_TIMEGetGlobalFactor();
    AI_TIMESetGlobalFactor(1.0f);
    AI_TIMEPause();
    AI_WORDisableObjects(0, -1);
    if (OBJ_tdst_GameObject* manager = GF_pst_Object(GameFlow_C_InterfaceManagerKey))
        fn_DeactivateInterface(manager);
    MN_INT(v, "mi_RecordingPaused") = 0;
    SOUND_PauseGroup(Menus_C_Voices);
    SOUND_PauseGroup(Menus_C_Effects);
}
} // namespace

void fnv_Play_Menu_Line(OBJ_tdst_GameObject* menu)
{
    SCR_tdst_ProcGuard guard(menu);
    char* v = guard.Vars();
    if (!v)
        return;
    if (const uint32_t line = ChooseLine(Menus_pc_State(), v))
        MN_INT(v, "mi_LineHandle") = AI_SNDPlayAndTrack(guard.pst_Object, Menus_C_Voices, line);
}

void fn_OpenInGameMenu(OBJ_tdst_GameObject* menu)
{
    SCR_tdst_ProcGuard guard(menu);
    char* v = guard.Vars();
    if (!v)
        return;
    OBJ_tdst_GameObject* o = guard.pst_Object;
    MN_INT(v, "mb_OpenRequest") = 1;
    if (MN_INT(v, "mb_MenuOpen"))
    {
        AI_GUIOpenPage(MN_INT(v, "mi_MenuPage"), 1, 3);
        fnv_Play_Menu_Line(o);
    }
    else
    {
        SOUND_StopGroup(Menus_C_Voices);
        SOUND_StopGroup(Menus_C_Effects);
        FreezeForMenu(v);
        MN_INT(v, "mb_MenuOpen") = 1;
        OBJ_tdst_GameObject* combat = GF_pst_Object(Combat_C_ManagerKey);
        if (combat && fn_bIsBattleOn(combat))
            fn_EndBattle(combat);
        else
            for (int32_t kind : MusicKinds)
                AI_SNDMusicStop(kind);
        AI_AITrackSet(3, AI_pst_FunctionOfKey(Menus_C_Key_Menus_DeathOpening));
    }
    MN_FLOAT(v, "mf_OpenTime") = AI_TIMEGetTime();
    MN_FLOAT(v, "mf_OpenDelay") = DeathDisplaySeconds;
}
