// The player's icon resource is a BMP file the program's own reader takes.

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/resources.h"
#include "player/data/bmp_file.h"
#include "player/resources/player_resources.h"

TEST(PlayerResources, IconIsA32By32BmpOfRingsOfColour) {
    register_player_resources();
    const ResourceEntry* icon = find_resource("ICON", 101);
    ASSERT_NE(icon, nullptr);
    std::unique_ptr<Picture> picture;
    ASSERT_TRUE(decode_bmp(icon->data, int32_t(icon->size), picture));
    ASSERT_EQ(picture->width, 32);
    ASSERT_EQ(picture->height, 32);
    EXPECT_EQ(picture->pixel(15, 15), 0xE04020u);  // the centre ring
    EXPECT_EQ(picture->pixel(0, 0), 0xE04020u);    // (31² + 31²) / 96 = 20: colour 20 % 4 = 0
    EXPECT_EQ(picture->pixel(15, 0), 0x40C040u);   // (1² + 31²) / 96 = 10: colour 10 % 4 = 2
    EXPECT_EQ(picture->pixel(15, 7), 0x202040u);   // (1² + 17²) / 96 = 3: colour 3
}
