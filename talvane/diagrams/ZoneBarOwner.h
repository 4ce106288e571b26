// What the floating zone bars ask of the diagram view that owns them. The
// bars hold this interface, not the view, so they never reach up into it.
#pragma once

namespace talvane::diagrams {

class ZoneBarOwner
{
public:
    virtual ~ZoneBarOwner() = default;
    // The air system whose diagram is shown (its zones are the ticked ones).
    virtual int ShownSystem() const = 0;
};

} // namespace talvane::diagrams
