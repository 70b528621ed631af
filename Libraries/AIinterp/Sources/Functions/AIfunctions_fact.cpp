// Factory records: the small state an object keeps under its key.
#include "AIfunctions_fact.h"
#include "AIhook.h"

#include "AIfactory.h"
#include "AIfunctions.h"
#include "AIfunctions_eval.h"
#include "AIfunctions_list.h"
#include "AIstruct.h"
#include "OBJstruct.h"

namespace
{
// Gives scripts access to the factory record linked to an object's AI instance. Attach looks a
// record up by key and stores the link, and the per-object calls then fetch it again through
// RecordOf. A script therefore has to attach before it reads or writes values. Reset, clear and
// commit-all do not go through the link.
AI_tdst_Instance* InstanceOf(OBJ_tdst_GameObject* o)
{
    return o && o->pst_Extended ? o->pst_Extended->pst_Ai.Get() : nullptr;
}

// A break of the record's preconditions is fatal in the record access.
AI_tdst_FactoryData* RecordOf(OBJ_tdst_GameObject* o)
{
    AI_tdst_Instance* i = InstanceOf(o);
    return i ? i->pst_FactoryData.Get() : nullptr;
}

int32_t Attach(OBJ_tdst_GameObject* o, uint32_t key, int32_t create)
{
    AI_tdst_Instance* i = InstanceOf(o);
    // Without an instance there is nowhere to keep the link, so the lookup is not made and no
    // record is created.
    if (!i)
        return 0;
    // The old link goes before the lookup, so the instance does not point at the previous record
    // while the lookup runs.
    i->pst_FactoryData = nullptr;
    AI_tdst_FactoryData* r = nullptr;
    const int32_t found = AI_FactoryFindOrCreate(key, &r, create);
    // Stored whatever the lookup answered: if r stays null, the object is left without a record.
    i->pst_FactoryData = r;
    return found;
}
} // namespace

void AI_FACTSetPosition(OBJ_tdst_GameObject* o, MATH_tdst_Vector* v)
{
    AI_FactorySetPosition(RecordOf(o), v);
}

void AI_FACTSetSight(OBJ_tdst_GameObject* o, MATH_tdst_Vector* v)
{
    AI_FactorySetSight(RecordOf(o), v);
}

void AI_FACTSetInteger(OBJ_tdst_GameObject* o, int32_t value)
{
    AI_FactorySetInteger(RecordOf(o), value);
}

MATH_tdst_Vector* AI_FACTGetPosition(OBJ_tdst_GameObject* o, MATH_tdst_Vector* out)
{
    AI_FactoryGetPosition(RecordOf(o), out);
    return out;
}

MATH_tdst_Vector* AI_FACTGetSight(OBJ_tdst_GameObject* o, MATH_tdst_Vector* out)
{
    AI_FactoryGetSight(RecordOf(o), out);
    return out;
}

int32_t AI_FACTGetInteger(OBJ_tdst_GameObject* o)
{
    return AI_FactoryGetInteger(RecordOf(o));
}

int32_t AI_FACTTestFlags(OBJ_tdst_GameObject* o, int32_t mask)
{
    const AI_tdst_FactoryData* r = RecordOf(o);
    // Any shared bit among the low eight is enough: flags 5 with mask 0x104 give 1, mask 0x100
    // gives 0. A missing record answers 0 here.
    return r && (r->uc_Flag & mask & 0xFF) != 0;
}

int32_t AI_FACTAttachOrCreate(OBJ_tdst_GameObject* o, uint32_t key)
{
    AI_ReportBuiltin("AI_FACTAttachOrCreate", o, {double(key)});
    return Attach(o, key, 1);
}

int32_t AI_FACTAttachSaved(OBJ_tdst_GameObject* o, uint32_t key)
{
    // With create at 0 the lookup is asked only to find a record, not to make one.
    return Attach(o, key, 0);
}

void AI_FACTReset(OBJ_tdst_GameObject* o)
{
    AI_ReportBuiltin("AI_FACTReset", o, {});
    // Takes no record, so the object matters only to the report above.
    AI_FactoryClearAll();
}

void AI_FACTClear(OBJ_tdst_GameObject* o)
{
    AI_ReportBuiltin("AI_FACTClear", o, {});
    AI_FactoryClearAll();
}

void AI_FACTCommitAll(OBJ_tdst_GameObject*)
{
    AI_FactoryCommitAll();
}

void AI_FACTCommit(OBJ_tdst_GameObject* o)
{
    AI_FactoryCommitRecord(RecordOf(o));
}

void AI_FACTSetValue(OBJ_tdst_GameObject* o, int32_t offset, int32_t value)
{
    // The offset is passed on as given; its preconditions belong to the record access.
    AI_FactorySetValue(RecordOf(o), offset, value);
}

int32_t AI_FACTGetValue(OBJ_tdst_GameObject* o, int32_t offset)
{
    return AI_FactoryGetValue(RecordOf(o), offset);
}

void AI_FACTSetFloatValue(OBJ_tdst_GameObject* o, int32_t offset, float value)
{
    AI_FactorySetFloatValue(RecordOf(o), offset, value);
}

float AI_FACTGetFloatValue(OBJ_tdst_GameObject* o, int32_t offset)
{
    return AI_FactoryGetFloatValue(RecordOf(o), offset);
}

// A row whose argument or result kinds do not match its function stops the build, so change a
// signature and its row together.
AI_FUNCTIONS_FACT(AI_DEFINE_EVALUATOR, AI_NO_ROW)
