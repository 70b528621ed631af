// The hero's sword in the Training world: his variables name the sword
// object and the hand bones that hold it once drawn, and the level lets
// him draw it.
#include "TrainingScripts.h"

#include "TrainingSword.h"

void SetTrainingSwordVars(fix::VarsFile& hero)
{
    for (fix::VarFile& v : hero.Vars)
    {
        if (v.Name == "mi_SwordEnabled")
            v.Words = {1};
        if (v.Name == "mo_SwordObject")
            v.Words = {fix::kTrainingSword};
        if (v.Name == "mo_HandObjects")
            v.Words = {fix::TrainingHeroBoneKey(fix::kTrainingSwordHandBones[0]),
                       fix::TrainingHeroBoneKey(fix::kTrainingSwordHandBones[1])};
    }
}
