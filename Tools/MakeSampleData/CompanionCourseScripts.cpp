// The companion course's objects. The start point puts the hero in the pit
// and her on the lower floor ahead of him; she follows him up the step and
// down into the pit.
#include "CompanionCourseScripts.h"

#include "CompanionCourse.h"
#include "CompanionKeys.h"
#include "CompanionVars.h"
#include "ScriptVarsWriter.h"
#include "TrainingCamera.h"
#include "TrainingCompanion.h"
#include "TrainingScripts.h"

#include <bit>

namespace
{
void Set(fix::VarsFile& vars, const char* name, uint32_t word)
{
    for (fix::VarFile& v : vars.Vars)
        if (v.Name == name && !v.Words.empty())
            v.Words[0] = word;
}

fix::TrainingScript Start()
{
    fix::TrainingScript s;
    s.ObjectKey = fix::kCompanionCourseStart;
    s.Vars = fix::VarsFileOf(CompanionCoursePlace_Vars);
    s.Vars.WithCallbacks = true;
    s.Vars.CallbackKeys = {0, 0, 0, 0, 0, 0};
    s.Vars.TrackKeys[0] = Companion_C_Key_CompanionCourse_Place;
    Set(s.Vars, "mo_Companion", fix::kTrainingCompanion);
    Set(s.Vars, "mf_Ahead", std::bit_cast<uint32_t>(fix::kCompanionCourseAhead));
    Set(s.Vars, "mf_Lower", std::bit_cast<uint32_t>(-fix::kCompanionCourseHigher));
    Set(s.Vars, "mf_Side", std::bit_cast<uint32_t>(fix::kCompanionCourseSide));
    s.FunctionKeys = {Companion_C_Key_CompanionCourse_Place};
    s.Centre = fix::kCompanionCourseHeroAt;
    s.Half = {0.1f, 0.1f, 0.1f};
    return s;
}

// The Training camera follows the hero in its zones: one over the course.
fix::TrainingScript CameraZone()
{
    return TrainingCameraZoneScript({fix::kCompanionCourseCameraZone,
                                     {-6.0f, 114.0f, fix::kTrainingFloorZ + 2.0f},
                                     {12.0f, 18.0f, 6.0f},
                                     1,
                                     -2.5f,
                                     -0.5f,
                                     2.0f,
                                     2.0f});
}
} // namespace

void AddSampleCompanionCourse(fix::BigFileWriter& writer, fix::UniverseFiles& universe)
{
    fix::AddCompanionCourse(writer, universe, {Start(), CameraZone()});
}
