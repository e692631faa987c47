// Versions: their order, and an installation of an older version of a package
// over the newer one that the game folder's record holds, said before anything
// changes: the review page asks, an unattended run needs /ALLOWOLDER and ends
// with its own exit code otherwise, /WHATIF's plan says so. An update's log
// line names both versions.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/headless/machine.h"
#include "platform/text.h"
#include "setup/engine/InstallRecord.h"
#include "setup/engine/Versions.h"
#include "setup/pages/OlderVersion.h"
#include "setup/unattended/UnattendedCommand.h"
#include "wizard_fixture.h"

namespace {

using ui::BoxAnswer;

const std::wstring Game = L"C:\\Games\\MM2";

// Each pair is checked both ways round: b against a is the opposite of a
// against b.
TEST(VersionOrder, NumbersByValueTextsByCapitalsAndMissingPartsAsZero) {
    const struct {
        const wchar_t* a;
        const wchar_t* b;
        std::optional<int> order;  // of a against b
    } cases[] = {
        {L"1.0", L"1.0", 0},
        {L"1.0", L"1.0.0", 0},
        {L"1", L"1.0.0.0", 0},
        {L"1.", L"1", 0},
        {L"01.2", L"1.02", 0},
        {L"1.10", L"1.9", 1},
        {L"2.0", L"1.0", 1},
        {L"1.0.1", L"1.0", 1},
        {L"1.0", L"1.0.0.1", -1},
        {L"12345678901234567890", L"12345678901234567891", -1},
        {L"1.0 Beta", L"1.0 BETA", 0},
        {L"1.0 \u00ff", L"1.0 \u0178", 0},  // capitals as Windows makes them
        {L"1.0 alpha", L"1.0 beta", -1},
        {L"2.0b", L"1.0", 1},  // decided before the letter
        {L"2.0b1", L"2.0b2", -1},
        // Cannot be put in order.
        {L"2.0b", L"2.0", std::nullopt},  // a beta before it, or a fix after it
        {L"2.0.0 final", L"2.0", std::nullopt},
        {L"v1.0", L"1.0", std::nullopt},  // a text against a number
        {L"1.x", L"1.2", std::nullopt},
        {L"1.0-rc1", L"1.0-1", std::nullopt},
        {L"", L"1.0", std::nullopt},
        {L"", L"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(text::toUtf8(std::wstring(c.a) + L" / " + c.b));
        EXPECT_EQ(CompareVersions(c.a, c.b), c.order);
        EXPECT_EQ(CompareVersions(c.b, c.a),
                  c.order ? std::optional<int>(-*c.order) : std::nullopt);
        EXPECT_EQ(OlderVersion(c.a, c.b), c.order && *c.order < 0);
    }
    EXPECT_EQ(VersionStep(L"1.0", L"2.0"), L"1.0 -> 2.0");
    EXPECT_EQ(VersionStep(L"", L"2.0"), L"no version -> 2.0");
    EXPECT_EQ(VersionStep(L"1.0", L""), L"1.0 -> no version");
}

// Downtown Cabs `installed` in the game folder (installed unattended), and
// Downtown Cabs `version`, whose cabs.ar differs, in the package folder.
class OlderOverNewer : public WizardRun {
protected:
    void furnishMachine() override {
        WizardRun::furnishMachine();
        writeFile(Game + L"\\MIDTOWN2.exe", "game");
        makeFolder(L"C:\\Logs");
    }
    static std::string versionKey(const std::string& version) {
        return version.empty() ? "" : "Version=" + version + "\r\n";
    }
    void installThenOffer(const std::string& installed, const std::string& version) {
        writePackage(Package{.extra = versionKey(installed)});
        writeFile(L"C:\\Package\\cabs.ar", arFile("cabs " + installed, 3100));
        quiet(L"/VERYSILENT /DIR=C:\\Games\\MM2");
        ASSERT_EQ(s->exitCode(), 0);
        writePackage(Package{.extra = versionKey(version)});
        newProcess();
    }
    void quiet(const std::wstring& commandLine) {
        newProcess();
        s->setCommandLine(commandLine);
        s->run(Main);
        EXPECT_EQ(s->failure(), "");
        EXPECT_TRUE(s->boxes().empty());
    }
    std::wstring recordedVersion() {
        InstallRecord record;
        std::wstring why;
        EXPECT_EQ(ReadRecord(Game, record, why), RecordState::Read) << text::toUtf8(why);
        return record.packages.empty() ? L"-" : record.packages.back().version;
    }
    // The log's lines without their time.
    std::vector<std::wstring> logged() const {
        std::vector<std::wstring> out;
        for (const std::string& line : lines(L"C:\\Logs\\setup.log")) {
            out.push_back(text::fromUtf8(line.substr(17)));
        }
        return out;
    }
};

const std::wstring Question =
    L"The game folder 'C:\\Games\\MM2' holds 'Downtown Cabs' 2.0; this package is 'Downtown "
    L"Cabs' 1.0, an older version.\r\n\r\nInstalling it replaces the newer version with the "
    L"older one.\r\n\r\nAre you sure you want to install the older version?";

// No, preset: nothing is changed and the review page stays, its Install
// asking again.
TEST_F(OlderOverNewer, TheReviewPageAsksAndNoKeepsThePageAndTheFolder) {
    installThenOffer("2.0", "1.0");
    const Snapshot before = StateOf(host(Game));
    roadToReview(Game);
    s->click(reviewPage, "cmdNext");
    s->answer(BoxAnswer::No, Question);
    s->onForm(reviewPage, [&](ui::Form& f) {
        EXPECT_EQ(StateOf(host(Game)), before);
        static_cast<FrmAR4&>(f).cmdNext.click();
    });
    s->answer(BoxAnswer::No, Question);
    s->onForm(reviewPage, [](ui::Form&) { ui::endProgram(); });
    runInstaller();
    EXPECT_EQ(s->failure(), "");
    EXPECT_TRUE(s->scriptDone()) << s->pendingStep();
    ASSERT_EQ(s->boxes().size(), 2u);
    const ui::MessageBox& box = s->boxes()[0].box;
    EXPECT_EQ(box.title, L"Quillet 2.0");
    EXPECT_EQ(box.icon, ui::BoxIcon::Question);
    EXPECT_EQ(box.buttons, ui::BoxButtons::YesNo);
    EXPECT_EQ(box.defaultButton, 2) << "No is preset";
    EXPECT_EQ(box.text, Question);
    EXPECT_EQ(StateOf(host(Game)), before);
    EXPECT_EQ(recordedVersion(), L"2.0");
}

TEST_F(OlderOverNewer, YesInstallsTheOlderVersion) {
    installThenOffer("2.0", "1.0");
    roadToReview(Game);
    s->click(reviewPage, "cmdNext");
    s->answer(BoxAnswer::Yes, Question);
    s->onForm(finishPage, [](ui::Form&) { ui::endProgram(); });
    runInstaller();
    EXPECT_EQ(s->failure(), "");
    EXPECT_TRUE(s->scriptDone()) << s->pendingStep();
    EXPECT_EQ(s->boxes().size(), 1u);
    EXPECT_EQ(readFile(Game + L"\\cabs.ar"), arFile("cabs", 3000));
    EXPECT_EQ(recordedVersion(), L"1.0");
}

// No question where the package is not older: the same or a newer version,
// versions that cannot be put in order, none; and where the record cannot be
// read (the installation reports that itself, as before).
TEST_F(OlderOverNewer, NoQuestionUnlessThePackageIsKnownToBeOlder) {
    const struct {
        const char* installed;
        const char* version;
    } cases[] = {{"2.0", "2.0"}, {"1.0", "2.0"}, {"2.0", "2.0b"}, {"", "1.0"}, {"2.0", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.installed) + " then " + c.version);
        installThenOffer(c.installed, c.version);
        roadToReview(Game);
        s->click(reviewPage, "cmdNext");
        s->onForm(finishPage, [](ui::Form&) { ui::endProgram(); });
        runInstaller();
        EXPECT_EQ(s->failure(), "");
        EXPECT_TRUE(s->scriptDone()) << s->pendingStep();
        EXPECT_TRUE(s->boxes().empty());
        EXPECT_EQ(readFile(Game + L"\\cabs.ar"), arFile("cabs", 3000));
        TearDown();
        SetUp();
    }
    installThenOffer("2.0", "1.0");
    writeFile(RecordPathOf(Game), "not a record");
    State.PackageName = L"Downtown Cabs";
    EXPECT_EQ(RecordedVersionOf(Game), std::nullopt);
}

// Unattended, without /ALLOWOLDER: exit code 10 before anything is changed (no
// lock, work folder or record change, the installed-programs entry as it was),
// and the log names both versions.
TEST_F(OlderOverNewer, UnattendedEndsWithItsOwnCodeAndChangesNothing) {
    installThenOffer("2.0", "1.0");
    const Snapshot before = StateOf(host(Game));
    const auto programs = headless::machine().programs;
    quiet(L"/VERYSILENT /DIR=C:\\Games\\MM2 /LOG=C:\\Logs\\setup.log");
    EXPECT_EQ(s->exitCode(), 10);
    EXPECT_EQ(StateOf(host(Game)), before);
    EXPECT_EQ(headless::machine().programs, programs);
    const std::vector<std::wstring> log = logged();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1],
              L"The game folder 'C:\\Games\\MM2' holds 'Downtown Cabs' 2.0; this package is "
              L"'Downtown Cabs' 1.0, an older version. /ALLOWOLDER installs it over the newer "
              L"one. Nothing was changed.");
    EXPECT_EQ(log[2], L"Ended with exit code 10");
}

TEST(AllowOlderSwitch, IsReadInAnyCaseAndTakesNoValue) {
    EXPECT_FALSE(ReadUnattendedCommand(L"/VERYSILENT /DIR=C:\\G")->allowOlder);
    EXPECT_TRUE(ReadUnattendedCommand(L"/VERYSILENT /AllowOlder /DIR=C:\\G")->allowOlder);
    EXPECT_EQ(ReadUnattendedCommand(L"/SILENT /ALLOWOLDER=yes /DIR=C:\\G")->refusal,
              L"The switch '/ALLOWOLDER=yes' takes no value");
}

TEST_F(OlderOverNewer, AllowOlderInstallsItAndTheLogNamesBothVersions) {
    installThenOffer("2.0", "1.0");
    quiet(L"/VERYSILENT /allowolder /DIR=C:\\Games\\MM2 /LOG=C:\\Logs\\setup.log");
    EXPECT_EQ(s->exitCode(), 0);
    EXPECT_EQ(readFile(Game + L"\\cabs.ar"), arFile("cabs", 3000));
    EXPECT_EQ(recordedVersion(), L"1.0");
    EXPECT_EQ(logged().at(1),
              L"Updating 'Downtown Cabs' 2.0 -> 1.0 (2 files) into 'C:\\Games\\MM2'");
}

// Any update names both versions, a missing one as "no version"; a first
// installation names none.
TEST_F(OlderOverNewer, AnUpdatesLogLineNamesBothVersions) {
    const struct {
        const char* installed;
        const char* version;
        const wchar_t* line;
    } cases[] = {
        {"1.0", "2.0", L"Updating 'Downtown Cabs' 1.0 -> 2.0 (2 files) into 'C:\\Games\\MM2'"},
        {"", "2.0", L"Updating 'Downtown Cabs' no version -> 2.0 (2 files) into 'C:\\Games\\MM2'"},
        {"1.0", "", L"Updating 'Downtown Cabs' 1.0 -> no version (2 files) into 'C:\\Games\\MM2'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.installed) + " then " + c.version);
        installThenOffer(c.installed, c.version);
        quiet(L"/VERYSILENT /DIR=C:\\Games\\MM2 /LOG=C:\\Logs\\setup.log");
        EXPECT_EQ(s->exitCode(), 0);
        EXPECT_EQ(logged().at(1), c.line);
        TearDown();
        SetUp();
    }
}

// /WHATIF over an older version: the plan's first line says so; it ends with
// 0 and changes nothing, as /WHATIF does.
TEST_F(OlderOverNewer, WhatIfSaysSoInThePlansFirstLine) {
    installThenOffer("2.0", "1.0");
    const Snapshot before = StateOf(host(Game));
    quiet(L"/VERYSILENT /WHATIF /DIR=C:\\Games\\MM2 /LOG=C:\\Logs\\setup.log");
    EXPECT_EQ(s->exitCode(), 0);
    EXPECT_EQ(StateOf(host(Game)), before);
    EXPECT_EQ(logged().at(2),
              L"Update of 'Downtown Cabs' (2.0 -> 1.0: an older version over a "
              L"newer one) in 'C:\\Games\\MM2'");
}

}  // namespace
