/*
 * Checks that ReportProgress sends whole percents only to the listener of the innermost live
 * ProgressScope, sends a repeated percent once, and ignores a zero total or the case where no
 * scope is open.
 */
#include "document/progress.h"

#include <gtest/gtest.h>

#include <vector>

using namespace borderlux;

namespace {

struct Recorder : ProgressListener {
    std::vector<int> seen;
    void Progress(int percent) override { seen.push_back(percent); }
};

} // namespace

TEST(Progress, ReportsRisingPercentsToTheInnermostListener)
{
    ReportProgress(1, 2); // nobody listens: nothing happens
    Recorder outer, inner;
    {
        ProgressScope a(outer);
        // Rows 0 to 384 in steps of 64 give 0, 16, ..., 96 percent (64 of 400 is 16); 448 ends the
        // loop, so 100 comes from the next call.
        for (int row = 0; row <= 400; row += 64)
            ReportProgress(row, 400);
        ReportProgress(400, 400);
        {
            ProgressScope b(inner);
            ReportProgress(1, 3);
            ReportProgress(1, 3); // the same percent once only
            ReportProgress(3, 3);
        }
        ReportProgress(5, 0); // no total: ignored
    }
    ReportProgress(1, 1);
    EXPECT_EQ(outer.seen, (std::vector<int> { 0, 16, 32, 48, 64, 80, 96, 100 }));
    EXPECT_EQ(inner.seen, (std::vector<int> { 33, 100 }));
}
