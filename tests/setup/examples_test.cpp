// The example packages of the source tree install as a user would see them.
#include <gtest/gtest.h>

#include <filesystem>

#include "wizard_fixture.h"

namespace {

class ExamplePackages : public WizardRun {
protected:
    // The contents of the example folder land directly in C:\Package, not in a subfolder named
    // after it. Files already there under the same name are replaced; without overwrite_existing
    // the copy would throw on the first of them.
    void copyExample(const char* name) {
        std::filesystem::copy(std::filesystem::path(QUILLET_SOURCE_DIR) / "examples" / name,
                              host(L"C:\\Package"),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
    }
};

TEST_F(ExamplePackages, DowntownCabsInstallsItsTwoFiles) {
    copyExample("downtown-cabs");
    makeFolder(L"C:\\Games\\MM2");
    // This and the steps below are only queued; runInstaller plays them, so they must be set up
    // before it.
    s->onForm(readmePage,
              [](ui::Form& f) { EXPECT_TRUE(static_cast<FrmReadme&>(f).txtReadMe.isRtf()); });
    roadToFinish(L"C:\\Games\\MM2");
    s->click(finishPage, "cmdNext");
    runInstaller();
    EXPECT_EQ(s->failure(), "");
    EXPECT_TRUE(s->scriptDone()) << s->pendingStep();
    // The whole folder is compared, so a third file would fail the test as surely as a missing
    // one.
    EXPECT_EQ(gameFiles(host(L"C:\\Games\\MM2")),
              (Snapshot{{"cabs.ar", readFile(L"C:\\Package\\cabs.ar")},
                        {"cabs_sound.ar", readFile(L"C:\\Package\\cabs_sound.ar")}}));
}

TEST_F(ExamplePackages, TheDemoRunsToTheEndAndCopiesNothing) {
    copyExample("demo");
    makeFolder(L"C:\\Games\\MM2");
    roadToFinish(L"C:\\Games\\MM2");
    s->click(finishPage, "cmdNext");
    runInstaller();
    EXPECT_EQ(s->failure(), "");
    EXPECT_TRUE(s->scriptDone()) << s->pendingStep();
    EXPECT_EQ(s->ticksOf("tmrDemo").size(), 3u);
    // A run that stopped early would leave the folder empty too, so this means something only
    // together with the checks above.
    EXPECT_TRUE(gameFiles(host(L"C:\\Games\\MM2")).empty());
}

}  // namespace
