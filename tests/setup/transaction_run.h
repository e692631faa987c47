// An installation run through the engine's calls as the installer makes them,
// for the tests that drive the transaction without the wizard.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/engine/InstallTransaction.h"

// Prepares, copies, commits and cleans up; a failure is rolled back (and the
// test fails if anything could not be put back), and is what it returns.
inline sys::Status RunInstallation(InstallTransaction& t,
                                   const std::vector<InstallTransaction::Entry>& entries) {
    sys::Status st = t.prepare(entries);
    if (st.ok()) st = t.start();
    if (st.ok()) {
        std::vector<InstallTransaction::News> news;
        while (t.next(news)) {
        }
        st = t.finish();
        if (st.ok()) st = t.commit();
        if (st.ok()) return t.cleanUp();
    }
    if (t.phase() == InstallTransaction::Phase::Failed) {
        EXPECT_TRUE(t.rollBack().empty());
    }
    return st;
}

// The suites of the take-back run with its work on one worker and on four: the
// parameter's name in the test's name.
inline std::string WorkersName(const testing::TestParamInfo<int>& info) {
    return info.param == 1 ? "OneWorker" : std::to_string(info.param) + "Workers";
}
inline const int TakeBackWorkers[] = {1, 4};
