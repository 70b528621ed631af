// The Training world's writer: objects that share a model must run its
// routines, since the model is written once.
#include "BigFileWriter.h"
#include "SampleTraining.h"
#include "UniverseWriter.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(SampleTraining, ObjectsSharingAModelKeyMustRunTheSameRoutines)
{
    fix::TrainingScript a;
    a.ObjectKey = 0x0E00A0E0;
    a.ModelKey = 0x0E00A0E8;
    a.FunctionKeys = {0x11000001};
    fix::TrainingScript b = a;
    b.ObjectKey = 0x0E00A0E1;
    {
        fix::BigFileWriter writer;
        fix::UniverseFiles universe;
        EXPECT_NO_THROW(fix::AddTraining(writer, universe, {a, b}));
        EXPECT_TRUE(writer.DuplicateKeys().empty());
    }
    b.FunctionKeys = {0x22000001};
    fix::BigFileWriter writer;
    fix::UniverseFiles universe;
    EXPECT_THROW(fix::AddTraining(writer, universe, {a, b}), std::runtime_error);
}
