// The doubles' bodies: they win over the built-ins at link time.
#include "PathDoubles.h"

#include "AIfunctions_eve.h"
#include "AIfunctions_gfx.h"
#include "AIbuiltins.h"
#include "AIcontext.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_ino.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_snd.h"
#include "AIfunctions_vid.h"
#include "CameraProcs.h"

// The doubles either record a call in the static members of PathDoubles or answer from them.
// Playing and stopping also flip TracksStopped, so AI_EVEAreTracksStopped agrees with the last
// call until a test sets the flag itself.
void AI_EVEPlayAllTracks(OBJ_tdst_GameObject*)
{
    PathDoubles::PlayAll++;
    PathDoubles::TracksStopped = false;
}
void AI_EVEStopAllTracks(OBJ_tdst_GameObject*)
{
    PathDoubles::StopAll++;
    PathDoubles::TracksStopped = true;
}
int32_t AI_EVEAreTracksStopped(OBJ_tdst_GameObject*)
{
    return PathDoubles::TracksStopped ? 1 : 0;
}
float AI_EVEGetTime(OBJ_tdst_GameObject*)
{
    return PathDoubles::TrackTime;
}
float AI_SNDGetMusicPosition()
{
    return PathDoubles::MusicPosition;
}
void AI_SNDSyncClockToMusic()
{
    PathDoubles::Syncs++;
}
void AI_SNDUnsyncClock()
{
    PathDoubles::Unsyncs++;
}
void AI_SNDMusicStop(int32_t kind)
{
    PathDoubles::MusicStops.push_back(kind);
}
void AI_GFXResetEffect1023(OBJ_tdst_GameObject*, int32_t value, float a, float b, float c)
{
    PathDoubles::Flashes.push_back({value, a, b, c});
}
// Only kind and number are kept, and the caller is told 1 for every request, so a test cannot make
// a movie fail here.
int32_t AI_VIDPlayMovie(int32_t kind, int32_t number, int32_t, int32_t)
{
    PathDoubles::Movies.push_back({kind, number});
    return 1;
}
int32_t AI_INOIsPressed(int32_t pad, int32_t action)
{
    // An action that was just pressed also reads as held, so a test need not put it in both sets.
    // Pads other than 0 read as released.
    return pad == 0 && (PathDoubles::Held.count(action) || PathDoubles::JustPressed.count(action)) ? 255 : 0;
}
int32_t AI_INOIsJustPressed(int32_t pad, int32_t action)
{
    return pad == 0 && PathDoubles::JustPressed.count(action) ? 1 : 0;
}
MATH_tdst_Vector* AI_INOGetMoveStick(int32_t, MATH_tdst_Vector* out)
{
    *out = PathDoubles::MoveStick;
    return out;
}
MATH_tdst_Vector* AI_INOGetLookStick(int32_t, MATH_tdst_Vector* out)
{
    *out = PathDoubles::LookStick;
    return out;
}
void AI_MSGBroadcast(OBJ_tdst_GameObject*, AI_tdst_Message* message)
{
    // The message is stored by value, so the record does not depend on the caller's message living
    // on. A missing sender becomes the current object in the copy only.
    AI_tdst_Message copy = *message;
    if (!copy.pst_Sender)
        copy.pst_Sender = AI_gpst_CurrentGameObject;
    PathDoubles::Broadcasts.push_back(copy);
}
void AI_WORDisableObjects(int32_t world, int32_t mask)
{
    // Calls for any other world leave no record.
    if (world == 0)
        PathDoubles::Disabled.push_back(mask);
}
void AI_WOREnableObjects(int32_t world, int32_t mask)
{
    if (world == 0)
        PathDoubles::Enabled.push_back(mask);
}
void AI_OBJResume(OBJ_tdst_GameObject* object)
{
    PathDoubles::Resumed.push_back(object);
}
// The ray and segment doubles share the one RayHits flag and ignore the points given, so a test
// cannot have one hit and the other miss within a pass.
void fn_bTestCameraRay(OBJ_tdst_GameObject*, int32_t* out, int32_t, const MATH_tdst_Vector*, const MATH_tdst_Vector*,
                       int32_t, int32_t, int32_t, int32_t)
{
    *out = PathDoubles::RayHits ? 1 : 0;
}
void fn_bTestCameraSegment(OBJ_tdst_GameObject*, int32_t* out, int32_t, const MATH_tdst_Vector*,
                           const MATH_tdst_Vector*)
{
    *out = PathDoubles::RayHits ? 1 : 0;
}
