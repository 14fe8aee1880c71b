// A shipped picture read ahead on a worker thread.
#include "uikit/PictureReadAhead.h"
#include "uikit/ProgramResource.h"

#include <gtest/gtest.h>

namespace {

TEST(PictureReadAheadTest, GivesThePictureReadOnTheSpotAndNothingForAMissingOne)
{
    const QImage expected = uikit::LoadResourceImage(460);
    ASSERT_FALSE(expected.isNull());
    uikit::PictureReadAhead background(460);
    EXPECT_EQ(background.picture(), expected);
    EXPECT_EQ(background.picture(), expected) << "a second look after the worker was joined";

    uikit::PictureReadAhead missing(99999);
    EXPECT_TRUE(missing.picture().isNull());

    // Never looked at: the worker is joined before the picture it writes goes.
    { uikit::PictureReadAhead unused(460); }
}

}  // namespace
