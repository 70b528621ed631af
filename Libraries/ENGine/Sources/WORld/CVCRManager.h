// The rewind recorder as the object code sees it.
#pragma once

struct OBJ_tdst_GameObject;

class CVCRManager
{
public:
    static void AddObjectTrack(OBJ_tdst_GameObject* object);
    static void RemoveObjectTrack(OBJ_tdst_GameObject* object);
    // While a rewind plays, the recorder drives the recorded objects.
    static bool IsRewinding();
    static void RewindFrame();
    // The engine frame's side: recording state, pause and resume around an
    // inactive application, one sample a frame, and a restart of the
    // history after a reset of all worlds.
    static bool IsRecording();
    static bool IsPaused();
    static void Pause();
    static void ResumeRecording();
    static void RecordFrame();
    static void Restart();
    static void StartRecording();
    // Made by the engine start-up, destroyed by its close.
    static void Create();
    static void Destroy();
};
