// The music manager, which decides which music plays, and the sound
// listener, which places the single microphone.
#pragma once

#include <cstdint>

// Chooses the music and places the microphone through two singletons. The music side keeps its
// plays in channels and its events in a table indexed by kind; its state is public, and the voice
// manager sets m_b_Voice to tell it that a line plays. The listener side follows one object, or
// two whose positions and speeds are mixed. Both instances are null until Create runs and again
// after Destroy, so callers must test GetInstance.
struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;

class CMusicManager
{
public:
    enum : int32_t
    {
        KindMain = 0,
        KindOverlay = 6,
        // Same value as KindCount: a kind below KindNone also lies below the end of m_aul_Table.
        KindNone = 7,
        KindCount = 7,
    };
    // This music replaces whatever plays and keeps kinds 3 to 5 out.
    static constexpr uint32_t SpecialEditorId = 0x00070130;

    struct Channel
    {
        int32_t m_l_Kind;
        // Editor id or engine handle, depending on SOUND_gb_EditorIdMode.
        uint32_t m_ul_Event;
        // -1 when nothing was started, as in a channel waiting for its restart.
        int32_t m_l_Play;
    };

    static CMusicManager* GetInstance() { return s_pInstance; }
    static void Create();
    static void Destroy();

    int32_t SetMusicEvent(int32_t kind, uint32_t event);
    int32_t PlayKind(int32_t kind);
    void Stop(int32_t kind);
    int32_t StopCurrent(uint32_t event);
    void Reapply();
    void EnsurePlaying();
    void Update();
    void Reset();
    int32_t GetPlayingCount() const;

    int32_t m_b_Voice = 0;
    int32_t m_b_RestartPending = 0;
    int32_t m_b_Locked = 0;
    Channel m_st_Current = {KindNone, 0, -1};
    Channel m_st_Previous1 = {KindNone, 0, -1};
    Channel m_st_Previous2 = {KindNone, 0, -1};
    Channel m_st_Overlay = {KindNone, 0, -1};
    // Kind asked for while the overlay or the lock held it back; looked at when the overlay ends.
    int32_t m_l_PendingKind = KindNone;
    uint32_t m_aul_Table[KindCount] = {};

private:
    static CMusicManager* s_pInstance;

    static bool Plays(const Channel& c);
    static int32_t PlayMusic(uint32_t event, int32_t force);
    bool IsSpecial(uint32_t event) const;
    bool CurrentIsSpecial() const { return m_st_Current.m_ul_Event && IsSpecial(m_st_Current.m_ul_Event); }
    void StopPrevious();
    void Push(const Channel& c);
    void FadeOutCurrent();
    // Plays the event and pushes it as the kind; -1 when it did not start.
    int32_t PlayAndPush(int32_t kind, uint32_t event);
    void ServePending(int32_t kind);
    void FallBackToMain();
};

class CSoundListener
{
public:
    static CSoundListener* GetInstance() { return s_pInstance; }
    static void Create();
    static void Destroy();

    void SetObject(OBJ_tdst_GameObject* object);
    void SetObjects(OBJ_tdst_GameObject* first, OBJ_tdst_GameObject* second, float factor);
    void GetPosition(MATH_tdst_Vector* out) const;
    void GetSpeed(MATH_tdst_Vector* out) const;
    void GetFirstOrientation(MATH_tdst_Vector* out) const;
    void GetSecondOrientation(MATH_tdst_Vector* out) const;
    static void LerpPosition(MATH_tdst_Vector* out, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b,
                             float factor);

    OBJ_tdst_GameObject* m_pst_First = nullptr;
    OBJ_tdst_GameObject* m_pst_Second = nullptr;
    // Gives the facing direction alone; SetObject and SetObjects leave it unchanged.
    OBJ_tdst_GameObject* m_pst_Orientation = nullptr;
    // Weight of the first object's position: 1 is at the first, 0 at the second.
    float m_f_Factor = 0.0f;

private:
    static CSoundListener* s_pInstance;
};

// An object's translation and its dynamics speed (zero without dynamics).
void SOUND_GetObjectPosition(const OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
void SOUND_GetObjectSpeed(const OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
