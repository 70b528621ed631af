// The fixture of the larger area scripts: one area object of the model's
// variables with its spots and owner key, a companion with her own ints
// (the mark at 120, the countdown at 308, the autonomy at 1604), readers
// of its words, and a save of the game to a real save file and a load
// from it into a later session.
#pragma once

#include "AIfactory.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_sav.h"
#include "AreaEventVars.h"
#include "AreasBench.h"
#include "IOManager.h"
#include "MoreNeighbours.h"
#include "PCHD.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace areas3
{
using areas::g;
using areas::Line;
using Objects = std::vector<OBJ_tdst_GameObject*>;

inline constexpr SCR_tdst_Var CompanionVars[] = {
    {"mi_Mark", 120, SCR_C_Int},
    {"mf_Countdown", 308, SCR_C_Float},
    {"mi_Autonomy", 1604, SCR_C_Int},
};

struct Model
{
    const SCR_tdst_Var* pst_Vars;
    uint32_t ul_VarCount;
    uint32_t ul_Key;
    int32_t i_Base;
    uint32_t ul_Messages, ul_Update, ul_Register, ul_Remove;
    uint32_t ul_SpotCount;
};

class Area : public areas::AreaTest
{
protected:
    explicit Area(const Model& model) : m_Model(model) {}

    void SetUp() override
    {
        AreaTest::SetUp();
        more = MoreNeighbours{};
        AI_FactoryClearAll();
        m_Companion = m_Bench->Object(0x0e02e002, CompanionVars);
        AI_AISetMainActor(m_Companion, 1);
        m_Area = m_Bench->Object(m_Model.ul_Key, m_Model.pst_Vars, m_Model.ul_VarCount);
        Int("mk_owner") = static_cast<int32_t>(m_Model.ul_Key + 0x800);
        for (uint32_t k = 0; k < m_Model.ul_SpotCount; k++)
        {
            m_Spots.push_back(m_Bench->Plain(0x0e02e100 + k));
            SetObject(m_Area, Var("mo_Spot").ul_Offset + 4 * k, m_Spots.back());
        }
        m_Bench->Plain(IO_C_ManagerKey);
        m_Keyed = m_Bench->Plain(0x0e02e0f0);
        g.KeyedObject = m_Keyed;
        Enter();
        Forget();
    }
    void TearDown() override
    {
        AI_FactoryClearAll();
        if (!m_Folder.empty())
        {
            PCHD_FreeSaveList();
            PCHD_SetCurrentProfile(nullptr);
            std::filesystem::current_path(m_Old);
            std::filesystem::remove_all(m_Folder);
        }
        AreaTest::TearDown();
    }

    const SCR_tdst_Var& Var(std::string_view name) const
    {
        for (uint32_t i = 0; i < m_Model.ul_VarCount; i++)
            if (m_Model.pst_Vars[i].sz_Name == name)
                return m_Model.pst_Vars[i];
        ADD_FAILURE() << "no variable " << name;
        return m_Model.pst_Vars[0];
    }
    int32_t& Int(std::string_view name) { return *SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_Area), Var(name)); }
    float& Float(std::string_view name) { return *SCR_pVar<float>(fix::ScriptBench::Vars(m_Area), Var(name)); }
    bool Bit(std::string_view word, int32_t n) { return (static_cast<uint32_t>(Int(word)) >> n) & 1u; }
    template <class T> T& Mine(const char* name)
    {
        return *SCR_pVar<T>(fix::ScriptBench::Vars(m_Companion), SCR_Var(CompanionVars, name));
    }

    void Message(int32_t type, int32_t id, int32_t param) { Send(m_Area, m_Model.ul_Messages, type, id, param); }
    void On(int32_t n) { Message(2, 350, m_Model.i_Base + n); }
    void Off(int32_t n) { Message(2, 351, m_Model.i_Base + n); }
    void RunEvent(int32_t n) { Message(2, 352, m_Model.i_Base + n); }
    void Poll() { Run(m_Area, m_Model.ul_Update); }
    void PollAt(float seconds)
    {
        At(seconds);
        Poll();
    }
    void Enter() { Run(m_Area, m_Model.ul_Register); }
    // The message routine's pass with no message waiting.
    void Pass() { Run(m_Area, m_Model.ul_Messages); }
    void Forget()
    {
        m_Bench->Calls.clear();
        more.Draws.clear();
    }

    // A checkpoint at the time (once a test): the area saves, the game is written to a
    // save file and every copy in memory is wiped; then, at the later time,
    // the file is loaded, the words named are wiped from the area (a world
    // load starts them from the data), the first-pass flag is set as the
    // data sets it, and the area is entered again.
    void SaveAndReload(float saveAt, float loadAt, const std::vector<std::string_view>& wiped)
    {
        if (m_Folder.empty())
            UseProfile();
        At(saveAt);
        Message(C_Msg_SaveState.i_Type, C_Msg_SaveState.i_Id, 0);
        AI_FactoryCommitAll();
        AI_SAVStoreUniverseVars();
        AI_SAVSaveGame(-1, 11, 0);
        ASSERT_EQ(AI_SAVGetStatus(0), 1);
        AI_FactoryClearAll();
        std::memset(&AI_SaveBuffer, 0, sizeof AI_SaveBuffer);
        for (std::string_view name : wiped)
            Int(name) = 0;
        PCHD_FreeSaveList();
        PCHD_EnumSaves();
        ASSERT_GE(PCHD_GetSaveCount(), 1);
        AI_SAVLoadGame(0);
        ASSERT_EQ(AI_SAVGetStatus(3), 1);
        AI_SAVRestoreUniverseVars();
        AI_FactoryRestoreAll();
        At(loadAt);
        Forget();
        Enter();
        Int("mi_ResumePending") = 1;
    }

    std::vector<Line> Heard(OBJ_tdst_GameObject* on) const { return Lines(on); }
    Objects Sent() const { return Targets("fn_GoToObject"); }
    Objects Placed() const { return Targets("fn_TeleportToObject"); }
    Objects Led() const { return Targets("fn_GoToInteractionObject"); }
    // The values the command of the name was given, oldest first.
    std::vector<double> Values(const std::string& name) const
    {
        std::vector<double> out;
        for (const fix::BuiltinCall& c : m_Bench->CallsOf(name))
            if (c.Name == name && !c.Args.empty())
                out.push_back(c.Args.back());
        return out;
    }
    // A message target with a box, and the types of the messages it got
    // from the area (the area as sender and second object).
    OBJ_tdst_GameObject* Target(uint32_t key, std::string_view var)
    {
        OBJ_tdst_GameObject* t = m_Bench->Plain(key);
        AI_MSGAddMessageBox(t);
        SetObject(m_Area, Var(var).ul_Offset, t);
        return t;
    }
    std::vector<int32_t> Got(OBJ_tdst_GameObject* target)
    {
        std::vector<int32_t> types;
        while (AI_MSGGetCount(target) > 0)
        {
            const AI_tdst_Message m = *AI_MSGPop(target);
            if (m.pst_Sender.Get() == m_Area && m.pst_Object.Get() == m_Area && m.i_Id == 0 && m.i_Param == 0)
                types.push_back(m.i_Type);
        }
        return types;
    }

    const Model& m_Model;
    OBJ_tdst_GameObject* m_Area = nullptr;
    OBJ_tdst_GameObject* m_Keyed = nullptr;
    Objects m_Spots;

private:
    void UseProfile()
    {
        namespace fs = std::filesystem;
        PCHD_ClearResults();
        m_Old = fs::current_path();
        m_Folder = fs::temp_directory_path() / ("varek-areas3-" + std::to_string(::getpid()));
        fs::remove_all(m_Folder);
        fs::create_directories(m_Folder);
        fs::current_path(m_Folder);
        PCHD_FreeSaveList();
        PCHD_EnumProfiles();
        ASSERT_EQ(PCHD_CreateProfile(u"Player"), 0);
        ASSERT_TRUE(PCHD_SetCurrentProfile(u"Player"));
    }
    std::filesystem::path m_Old, m_Folder;
};
} // namespace areas3
