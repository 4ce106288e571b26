#pragma once
// The bitmap names of the air-system diagram's equipment icons and the
// resource numbers of their pictures: one table, in the order the numbers
// follow (2423 upwards, 2498 left out). A name ending in M is the mask of the
// icon before it; U<height><width>D and U<height><width>L are the frames of
// uninstalled equipment of that size on a dark and on a light background.

#include <span>
#include <string_view>

namespace talvane {

struct IconResource
{
    std::string_view name;
    int id;
};

inline constexpr int kFirstIconResourceID = 2423;
inline constexpr int kLastIconResourceID = 2719;

// Every name with its number, in table order.
std::span<const IconResource> IconResourceTable();

// The number of the first name equal to name without regard to case, or -1.
int GetIconResourceID(std::string_view name);

}
