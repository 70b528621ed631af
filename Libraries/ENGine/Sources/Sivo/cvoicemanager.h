// The voice manager: characters' lines, one at a time, from a ring of ten
// queued lines, and the voice lists whose banks it loads on request.
#pragma once

#include <cstdint>

#include "SOUNDengine.h"

struct OBJ_tdst_GameObject;

class CVoiceManager
{
public:
    enum : int32_t
    {
        RingSize = 10,
        ListSlots = 20,
        MaxLists = 19,
    };
    // State of the current line.
    enum : int32_t
    {
        Line_None = 0,
        Line_Playing = 1,
        Line_Ready = 2,
        Line_Waiting = 3,
        Line_Finished = 4,
    };
    // State of a voice list's bank.
    enum : int32_t
    {
        Bank_None = 0,
        Bank_NotLoaded = 1,
        Bank_Loading = 2,
        Bank_Unloading = 3,
        Bank_Loaded = 4,
    };

    struct Line
    {
        OBJ_tdst_GameObject* m_pst_Object;
        uint32_t m_ul_Event;
        int32_t m_l_Play;
        float m_f_Due;
        float m_f_Delay;
        float m_f_Queued;
    };

    struct List
    {
        uint32_t m_ul_Owner;
        uint32_t m_ul_Key;
        uint32_t m_ul_Count;
        uint32_t* m_pul_Events;
        int32_t m_l_State;
        SND_tdhBankSet m_h_BankSet;
    };

    static CVoiceManager* GetInstance() { return s_pInstance; }
    static void Create();
    static void Destroy();

    uint32_t AddVoiceList(uint32_t owner, uint32_t key, uint32_t count, const uint32_t* events, int32_t noBank);
    void RemoveVoiceList(uint32_t key);
    void LoadBank(uint32_t key);
    void UnloadBank(uint32_t key);
    void LoadOnlyBank(uint32_t key);
    bool IsBankReady(uint32_t key) const;
    void PlayVoice(OBJ_tdst_GameObject* object, uint32_t key, uint32_t line, int32_t mode, float delay);

    void QueueVoice(OBJ_tdst_GameObject* object, uint32_t event, int32_t mode, float delay);
    int32_t StopCurrentVoice(int32_t stop);
    int32_t SkipVoice(int32_t stop);
    void RemoveObjectVoices(const OBJ_tdst_GameObject* object);
    void Clear();
    void Update();
    void PlayQueued();

    int32_t GetLineState() const;
    const Line& GetLine(int32_t index) const { return m_ast_Ring[index]; }
    const List* FindList(uint32_t key) const;

    int32_t m_b_Paused = 0;
    int32_t m_l_ListCount = 0;
    List* m_apst_Lists[ListSlots] = {};
    // The ring holds the kept lines oldest first: the lines before the
    // current one have been heard, the rest wait. A line count rather than
    // an end index keeps a full ring apart from one with nothing pending.
    int32_t m_l_Current = 0;
    int32_t m_l_Count = 0;
    Line m_ast_Ring[RingSize] = {};

private:
    static CVoiceManager* s_pInstance;

    List* Find(uint32_t key);
    void FreeLists();
    void Empty();
    bool IsFull() const { return m_l_Count == RingSize; }
    int32_t Allocate();
    void Fill(int32_t slot, OBJ_tdst_GameObject* object, uint32_t event, float delay);
    void Start(Line& line);
    // Makes room at `at`: the lines from there on move one slot later and
    // become due at once.
    void InsertAt(int32_t at);
    // Removes the line at `at`, moving the later ones down.
    void RemoveAt(int32_t at);
};
