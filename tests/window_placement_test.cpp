// Where the main window goes: its outer frame centred on the screen.
#include "ui/main_window.h"

#include <gtest/gtest.h>

namespace {

using namespace tarnel::ui;

TEST(CentredOrigin, HalvesTruncateTowardZero)
{
    struct Case {
        QSize screen, outer;
        QPoint origin;
    };
    const Case cases[]{
        {{1024, 768}, {442, 373}, {291, 197}},
        {{1023, 767}, {442, 373}, {290, 197}},
        {{800, 600}, {442, 373}, {179, 113}},
        {{442, 373}, {442, 373}, {0, 0}},
        // Larger than the screen: the title bar stays on it.
        {{400, 300}, {442, 373}, {0, 0}},
        {{400, 600}, {442, 373}, {0, 113}},
        {{441, 372}, {442, 373}, {0, 0}},
    };
    for (const auto &c : cases) {
        const auto origin = centredOrigin(c.screen, c.outer);
        EXPECT_EQ(origin.x(), c.origin.x()) << c.screen.width() << 'x' << c.screen.height();
        EXPECT_EQ(origin.y(), c.origin.y()) << c.screen.width() << 'x' << c.screen.height();
    }
}

} // namespace
