/*
 * Writes a three-entry text list and makes it the world's own.
 */
#include "TrainingTexts.h"

#include "TextWriter.h"

namespace fix
{
void AddTrainingTexts(BigFileWriter& writer, WowFile& world)
{
    // Order matters: kTrainingHintText (1) and kTrainingSaveHintText (2) are places in this list,
    // counted from 0.
    AddLocalisedTexts(writer, {kTrainingTexts, {"Training", "Hints show in their zones", "Save points keep your way"}});
    world.TextKey = kTrainingTexts;
}
} // namespace fix
