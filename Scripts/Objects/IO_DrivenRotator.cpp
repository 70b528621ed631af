// The driven rotator (IO_DrivenRotator): turns about world z as a lever's
// drive messages say, within its limits, and keeps its angle and flags
// under its owner key.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIlog.h"
#include "IOManager.h"
#include "IOModelsPrivate.h"
#include "LeverVars.h"
#include "ObjectsKeys.h"
#include "OwnerKeyState.h"
#include "RotatorVars.h"

#include <cmath>

namespace
{
constexpr IO_tdst_Model<sizeof Rotator_Vars / sizeof Rotator_Vars[0]> Model{Rotator_Vars};
// Init scales the limits by this, so a limit of 90 becomes about 1.5708 and can be compared with
// the angle, which is held in radians.
constexpr float DegreesToRadians = 0.017453f;
constexpr int32_t MsgSave = 7, SaveId = 1, RemoveId = 5;

// Packs the state for the owner record: the flags go in the integer and the angle in x of the
// position word, with y and z left at zero. Apply reads the same layout back, so the two must
// change together.
void Words(OBJ_tdst_GameObject*, char* v, IO_tdst_OwnerWords* out)
{
    out->i_Integer = IO_I(v, RotatorVar("mi_RotatorFlags"));
    out->b_Position = true;
    out->st_Position = {IO_F(v, RotatorVar("mf_Angle")), 0.0f, 0.0f};
}

bool Apply(OBJ_tdst_GameObject*, char* v, const IO_tdst_OwnerWords& w)
{
    IO_I(v, RotatorVar("mi_RotatorFlags")) = w.i_Integer;
    // The angle only when its word was written: a record holding the
    // integer alone has nothing there to read.
    if (w.b_Position)
        IO_F(v, RotatorVar("mf_Angle")) = w.st_Position.x;
    return true;
}

void Turn(OBJ_tdst_GameObject* self, char* v)
{
    // The angle passed is the whole turn from the rest sight, not the step of one message, so
    // repeated drives do not pile up rounding errors in the sight.
    IO_TurnFromRest(self, IO_V(v, RotatorVar("mv_RestSight")), IO_F(v, RotatorVar("mf_Angle")));
}

// One drive message: the new angle, then the limits, flags and sight.
void Drive(OBJ_tdst_GameObject* self, char* v, const AI_tdst_Message& m)
{
    float& angle = IO_F(v, RotatorVar("mf_Angle"));
    const float up = IO_F(v, RotatorVar("mf_UpperLimit")), low = IO_F(v, RotatorVar("mf_LowerLimit"));
    const float factor = static_cast<float>(IO_I(v, RotatorVar("mi_DriveFactor")));
    float drive = 0.0f;
    if (m.i_Id == Lever_C_DriveRelative)
    {
        drive = IO_f_Value(m);
        // A relative drive adds to the present angle: factor 2 and value 0.1 add 0.2 radians.
        angle += factor * drive;
    }
    else if (m.i_Id == Lever_C_DriveAbsolute)
    {
        // An absolute drive maps its value onto the span between the limits: with low -1, up 1 and
        // factor 1, a value of 0.25 gives an angle of -0.5.
        drive = low + IO_f_Value(m) * (up - low);
        angle = factor * drive;
    }
    else
        EmptyRoutine("IO_DrivenRotator : unknown drive id %d", m.i_Id);
    int32_t& flags = IO_I(v, RotatorVar("mi_RotatorFlags"));
    // Both limits at zero mean free turning, with no clamp. A limit flag also needs its own limit
    // to be nonzero: with up 0 and low -1, an angle of 0 sets neither flag.
    if (up != 0.0f || low != 0.0f)
    {
        angle = std::fmin(std::fmax(angle, low), up);
        flags = (up > 0.0f && angle >= up) ? (flags | Rotator_C_AtUpper) : (flags & ~Rotator_C_AtUpper);
        flags = (low < 0.0f && angle <= low) ? (flags | Rotator_C_AtLower) : (flags & ~Rotator_C_AtLower);
    }
    // Needs the limit flags settled above, since a drive that ends at a limit does not count as
    // moving. An unknown id leaves the drive at 0 and so clears the flag too.
    const bool moving = !AI_MATHIsZero(drive) && !(flags & (Rotator_C_AtUpper | Rotator_C_AtLower));
    flags = moving ? (flags | Rotator_C_Moving) : (flags & ~Rotator_C_Moving);
    Turn(self, v);
}
} // namespace

const IO_tdst_OwnerModel Rotator_Owner = {RotatorVar("mk_owner").ul_Offset, IO_sz_OwnerKeyNotSet, Words, Apply, true};

int32_t IO_DrivenRotator_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    AI_MSGAddMessageBox(self);
    // Taken before the first Turn, while the object still has its placed sight; every later angle
    // is measured from it.
    AI_OBJGetSight(self, &IO_V(v, RotatorVar("mv_RestSight")));
    float& up = IO_F(v, RotatorVar("mf_UpperLimit"));
    float& low = IO_F(v, RotatorVar("mf_LowerLimit"));
    if (up < 0.0f)
        EmptyRoutine("IO_DrivenRotator_Init : the upper limit must not be negative");
    if (low > 0.0f)
        EmptyRoutine("IO_DrivenRotator_Init : the lower limit must not be positive");
    // The conversion overwrites the variables, so Init expects to find them in degrees each time
    // it runs.
    up *= DegreesToRadians;
    low *= DegreesToRadians;
    // Loaded before Turn, so that a restored angle is the one shown.
    fn_LoadOwnerState(self, Rotator_Owner);
    Turn(self, v);
    IO_ListenRemoval(self, AI_pst_FunctionOfKey(Objects_C_Key_IO_DrivenRotator_Remove));
    return AI_C_Code_CompiledEnd;
}

int32_t IO_DrivenRotator_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    while (AI_MSGGetCount(self) > 0)
    {
        // Copied out of the box, so the handlers below work on their own message.
        const AI_tdst_Message m = *AI_MSGPop(self);
        if (m.i_Type == Lever_C_MsgDrive)
            Drive(self, v, m);
        else if (m.i_Type == MsgSave && m.i_Id == SaveId)
            fn_SaveOwnerState(self, Rotator_Owner);
        else if (m.i_Type == MsgSave && m.i_Id == RemoveId)
        {
            // A nonzero code goes straight back to the caller, and messages still in the box are
            // not handled in this call.
            if (const int32_t code = IO_i_RemoveNow(self, Objects_C_Key_IO_DrivenRotator_Remove,
                                                    "IO_DrivenRotator : removed by message"))
                return code;
        }
    }
    return AI_C_Code_CompiledEnd;
}

int32_t IO_DrivenRotator_Remove()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    if (!Model.Vars(self))
        return AI_C_Code_CompiledEnd;
    // The manager may be absent; the state is saved in either case.
    if (OBJ_tdst_GameObject* manager = IO_pst_PresentManager())
        fn_UnregisterObject(manager, IO_C_KindLever, self);
    fn_SaveOwnerState(self, Rotator_Owner);
    return AI_C_Code_CompiledEnd;
}
