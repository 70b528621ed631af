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
    // How fast the rewind played, 1 for real time.
    static float GetRewindSpeed();
    static void RewindFrame();
};
