// The equipment icons: every name of the table finds its number without
// regard to case, and every number has a readable picture among the
// program's bitmap resources.
#include "talvane/uikit/IconResources.h"
#include "talvane/uikit/BitmapResources.h"
#include "talvane/uikit/IconBitmaps.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

namespace {

using namespace talvane;

std::string Cased(std::string_view name, int (*change)(int))
{
    std::string text(name);
    std::ranges::transform(text, text.begin(), [change](unsigned char c) { return static_cast<char>(change(c)); });
    return text;
}

TEST(IconResources, EveryNameFindsItsOwnNumberInAnyCase)
{
    const auto table = IconResourceTable();
    ASSERT_EQ(table.size(), 296u);
    std::set<int> ids;
    for (const IconResource& icon : table) {
        SCOPED_TRACE(std::string(icon.name));
        EXPECT_EQ(GetIconResourceID(icon.name), icon.id);
        EXPECT_EQ(GetIconResourceID(Cased(icon.name, ::tolower)), icon.id);
        EXPECT_EQ(GetIconResourceID(Cased(icon.name, ::toupper)), icon.id);
        ids.insert(icon.id);
    }
    // 2423 to 2719 without 2498, each number once.
    EXPECT_EQ(ids.size(), 296u);
    EXPECT_EQ(*ids.begin(), 2423);
    EXPECT_EQ(*ids.rbegin(), 2719);
    EXPECT_FALSE(ids.contains(2498));
    EXPECT_EQ(GetIconResourceID("BS_DXHBG"), 2497);
    EXPECT_EQ(GetIconResourceID("bs_dxhbm"), 2499);
    EXPECT_EQ(GetIconResourceID("BS_CNC3M"), GetIconResourceID("BS_cnc3m"));
}

TEST(IconResources, UnknownNamesGiveMinusOne)
{
    for (const char* name : {"", "BS_2FA", "BS_2FANX", "U7054", "BS_2FAN ", " BS_2FAN", "2423"})
        EXPECT_EQ(GetIconResourceID(name), -1) << '"' << name << '"';
}

TEST(IconResources, EveryNumberHasAPictureOfItsSize)
{
    ASSERT_EQ(RegisterIconBitmaps(), 296);
    struct Size
    {
        const char* name;
        int width;
        int height;
    };
    // The frames carry their height and width in the name; icons are square.
    for (const Size& expected : {Size{"BS_2FAN", 54, 54}, Size{"bz_pplm", 54, 54}, Size{"U7054D", 54, 70},
             Size{"U11054L", 54, 110}, Size{"U32144D", 144, 32}, Size{"U40100L", 100, 40}, Size{"U7030D", 30, 70}}) {
        const QImage image = LoadBitmapResource(GetIconResourceID(expected.name));
        EXPECT_EQ(image.width(), expected.width) << expected.name;
        EXPECT_EQ(image.height(), expected.height) << expected.name;
    }
    for (const IconResource& icon : IconResourceTable()) {
        const QImage image = LoadBitmapResource(icon.id).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(image.isNull()) << icon.name;
        // Readable: text and frame stand out from the background.
        std::set<QRgb> colours;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                colours.insert(image.pixel(x, y));
        EXPECT_GE(colours.size(), 2u) << icon.name;
    }
    EXPECT_TRUE(LoadBitmapResource(2498).isNull());
}

}
