/*
 * Loads the picture for every cell of the image tables and names each one that comes back as a
 * null image.
 */
#include "foundation/types.h"
#include "platform/resources.h"

#include <gtest/gtest.h>

namespace {

TEST(PictureNames, EveryTableNameHasAPicture)
{
    for (const TImageTable *t : AllImageTables)
        for (int r = 0; r < t->Rows; ++r)
            for (int c = 0; c < t->Cols; ++c) {
                const char *name = t->At(r, c);
                EXPECT_FALSE(scrivo::res::LoadPng(name).isNull()) << name;
            }
}

}  // namespace
