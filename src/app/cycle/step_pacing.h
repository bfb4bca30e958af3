// How long the message loop rests between two acquisition steps: not at all while steps bring
// something new, then 1 ms doubling to 4 ms while they find nothing, so that a waiting program
// polls a few hundred times per second instead of spinning.
#pragma once

namespace k740 {

class StepPacing {
public:
    static constexpr int kFirstRestMs = 1;
    static constexpr int kLongestRestMs = 4;

    // The rest before the next step, after a step that brought something new (fresh) or not.
    int RestAfter(bool fresh);
    // A setting changed: the next step runs at once and the rests start short again.
    void Wake() { restMs_ = 0; }

private:
    int restMs_ = 0;
};

} // namespace k740
