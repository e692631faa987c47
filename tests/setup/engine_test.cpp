// The file installation engine and its transaction: what arrives in the game
// folder, what the progress page shows, and that an installation that stops
// leaves the game folder exactly as it found it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "setup/InstallFiles.h"
#include "setup/InstallTransaction.h"
#include "wizard_fixture.h"

namespace {

using ui::BoxAnswer;

// The engine on its own: the review page is up with the settings the start-up
// and the destination page would have left, and the user presses Install.
class Engine : public WizardRun {
protected:
    void SetUp() override {
        WizardRun::SetUp();
        makeFolder(Dest);
    }
    void settle(const Package& p) {
        writePackage(p);
        State.PackageName = text::fromUtf8(p.name);
        State.Author = L"J. Doe";
        State.GameType = 2;
        State.GameName = L"Midtown Madness 2";
        State.TotalFiles = static_cast<int16_t>(std::stoi(p.totalFiles));
        State.DestinationFolder = Dest;
    }
    // Install, then records the progress page's status and details whenever they
    // change, until the finish page is up; then Finish. With `report`, the
    // installation is expected to end in a box that contains it instead.
    void install(const std::wstring& report = L"") {
        s->click(reviewPage, "cmdNext");
        if (!report.empty()) {
            s->answer(BoxAnswer::OK, report);
            s->run([] { frmAR4->show(); });
            return;
        }
        s->when(
            "finish page",
            [this] {
                if (FrmAR5a* p = frmAR5a.ifLoaded()) {
                    if (details.empty() || details.back() != p->lblDetails.caption()) {
                        details.push_back(p->lblDetails.caption());
                    }
                    if (status.empty() || status.back() != p->lblStatus.caption()) {
                        status.push_back(p->lblStatus.caption());
                    }
                    barMax = p->pgbStatus.max();
                    barValue = p->pgbStatus.value();
                }
                return frmAR6.ifLoaded() && frmAR6->visible();
            },
            [] { frmAR6->cmdNext.click(); });
        s->run([] { frmAR4->show(); });
    }
    std::string package(const std::wstring& name) {
        return readHostFile(host(L"C:\\Package\\" + name));
    }

    const std::wstring Dest = L"C:\\Games\\MM2";
    std::vector<std::wstring> status, details;
    int barMax = -1, barValue = -1;
};

TEST_F(Engine, CopiesEveryEntryByteForByteAndShowsEachFile) {
    settle({.totalFiles = "3",
            .files = "File1=cabs.ar\r\nFile2=sub\\big.ar\r\nFile3=cabs_sound.ar\r\n"});
    writeFile(L"C:\\Package\\sub\\big.ar", arFile("big", 1'234'567));
    makeFolder(Dest + L"\\sub");
    writeFile(Dest + L"\\cabs_sound.ar", "old");
    install();

    EXPECT_EQ(s->failure(), "");
    EXPECT_TRUE(s->ended());
    EXPECT_EQ(s->exitCode(), ExitFinished);
    EXPECT_TRUE(s->boxes().empty());
    EXPECT_EQ(snapshot(host(Dest)), (Snapshot{{"cabs.ar", package(L"cabs.ar")},
                                              {"sub", "<folder>"},
                                              {"sub/big.ar", package(L"sub\\big.ar")},
                                              {"cabs_sound.ar", package(L"cabs_sound.ar")}}));
    EXPECT_EQ(status, (std::vector<std::wstring>{L"", L"Preparing to install...",
                                                 L"Status: Installing 'Downtown Cabs'"}));
    EXPECT_EQ(details, (std::vector<std::wstring>{
                           L"", L"Details:\r\nFile: C:\\Package\\cabs.ar\r\nSize (bytes): 3000",
                           L"Details:\r\nFile: C:\\Package\\sub\\big.ar\r\nSize (bytes): 1234567",
                           L"Details:\r\nFile: C:\\Package\\cabs_sound.ar\r\nSize (bytes): 5000"}));
    EXPECT_EQ(barMax, 3);
    EXPECT_EQ(barValue, 3);
    EXPECT_EQ(State.CurrentFileIndex, 4);
    EXPECT_EQ(State.CurrentSource, L"C:\\Package\\cabs_sound.ar");
    // The review page goes before the first file, the progress page after the finish page shows.
    std::string t = s->transcriptText();
    EXPECT_LT(t.find("show frmAR5a"), t.find("unload frmAR4"));
    EXPECT_LT(t.find("unload frmAR4"), t.find("show frmAR6"));
    EXPECT_LT(t.find("show frmAR6"), t.find("unload frmAR5a"));
}

// The number of passes is the one loaded at start-up; the bar's maximum is read
// from the file again, and the bar is full at the end either way.
TEST_F(Engine, PassesFollowTheStartUpCountAndTheBarFollowsTheFile) {
    settle({.totalFiles = "5", .files = "File1=cabs.ar\r\nFile2=cabs_sound.ar\r\n"});
    State.TotalFiles = 1;
    install();
    EXPECT_EQ(s->failure(), "");
    EXPECT_EQ(snapshot(host(Dest)), (Snapshot{{"cabs.ar", package(L"cabs.ar")}}));
    EXPECT_EQ(barMax, 5);
    EXPECT_EQ(barValue, 5);
}

TEST_F(Engine, NoEntriesGoesStraightToTheFinishPage) {
    settle({.totalFiles = "0", .files = ""});
    install();
    EXPECT_EQ(s->failure(), "");
    EXPECT_EQ(status, (std::vector<std::wstring>{L"", L"Preparing to install..."}));
    EXPECT_EQ(barMax, 0);
    EXPECT_EQ(State.CurrentFileIndex, 1);
    EXPECT_TRUE(snapshot(host(Dest)).empty());
}

// An entry that would read from outside the package or write outside the game
// folder stops the installation before anything is copied.
TEST_F(Engine, AnEntryThatLeavesItsFolderIsRefusedBeforeAnythingIsCopied) {
    const char* bad[] = {"..\\cabs.ar",
                         "C:\\Windows\\win.ini",
                         "\\\\server\\share\\x.ar",
                         "sub\\..\\..\\x.ar",
                         "CON",
                         "nul.ar",
                         "COM1.txt",
                         "cabs.ar.",
                         "",
                         "c:cabs.ar"};
    for (const char* entry : bad) {
        SCOPED_TRACE(entry);
        freshMachine();
        makeFolder(Dest);
        writeFile(Dest + L"\\cabs.ar", "the player's own file");
        settle({.totalFiles = "3",
                .files = std::string("File1=cabs.ar\r\nFile2=cabs_sound.ar\r\n"
                                     "File3=") +
                         entry + "\r\n"});
        Snapshot before = snapshot(host(Dest));
        install(L"The package entry File3 ('" + text::fromUtf8(entry) + L"') was refused: ");

        EXPECT_EQ(s->failure(), "");
        EXPECT_TRUE(s->ended());
        EXPECT_EQ(s->exitCode(), ExitErrorReport);
        ASSERT_EQ(s->boxes().size(), 1u);
        EXPECT_EQ(s->boxes()[0].box.title, L"Quillet Error 31001");
        EXPECT_NE(s->boxes()[0].box.text.find(L"Nothing has been installed"), std::wstring::npos);
        EXPECT_EQ(snapshot(host(Dest)), before);
        EXPECT_EQ(count("show frmAR6"), 0);
    }
}

// A failure half-way puts back what was replaced and removes what was added, and
// the report names the file and the reason.
TEST_F(Engine, AFailureHalfWayLeavesTheGameFolderAsItWas) {
    struct Case {
        const char* why;
        std::string third;  // the third entry
        std::function<void()> arrange;
        const wchar_t* reported;
    } cases[] = {
        {"source missing", "missing.ar", [] {}, L"C:\\Package\\missing.ar"},
        {"target is a folder", "cabs_sound.ar", [this] { makeFolder(Dest + L"\\cabs_sound.ar"); },
         L"C:\\Package\\cabs_sound.ar"},
        {"destination subfolder missing", "sub\\x.ar",
         [this] { writeFile(L"C:\\Package\\sub\\x.ar", "x"); }, L"C:\\Package\\sub\\x.ar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        freshMachine();
        makeFolder(Dest);
        writeFile(Dest + L"\\cabs.ar", "the player's own cabs.ar");
        writeFile(Dest + L"\\MIDTOWN2.exe", "game");
        settle({.totalFiles = "3",
                .files = "File1=cabs.ar\r\nFile2=new.ar\r\nFile3=" + c.third + "\r\n"});
        writeFile(L"C:\\Package\\new.ar", arFile("new", 100));
        c.arrange();
        Snapshot before = snapshot(host(Dest));
        install(L"The game folder is as it was before");

        EXPECT_EQ(s->failure(), "");
        EXPECT_TRUE(s->ended());
        EXPECT_EQ(s->exitCode(), ExitErrorReport);
        ASSERT_EQ(s->boxes().size(), 1u);
        const std::wstring& text = s->boxes()[0].box.text;
        EXPECT_NE(text.find(L"Could not install '" + std::wstring(c.reported) + L"': "),
                  std::wstring::npos)
            << text::toUtf8(text);
        EXPECT_EQ(snapshot(host(Dest)), before);
        EXPECT_EQ(count("show frmAR6"), 0);
    }
}

TEST_F(Engine, APackageNamedLikeTheDemoInOtherLetterCaseInstalls) {
    settle({.name = "quillet demo"});
    install();
    EXPECT_EQ(s->failure(), "");
    EXPECT_EQ(snapshot(host(Dest)).size(), 2u);
    EXPECT_TRUE(s->ticksOf("tmrDemo").empty());
}

// The transaction on its own, on a folder of the virtual machine.
class Transaction : public WizardRun {
protected:
    void SetUp() override {
        WizardRun::SetUp();
        writeFile(L"C:\\Src\\a", "new a");
        writeFile(L"C:\\Src\\b", "new b");
        writeFile(L"C:\\Dest\\a", "old a");
        writeFile(L"C:\\Dest\\keep", "kept");
        before = snapshot(host(L"C:\\Dest"));
    }
    Snapshot before;
};

TEST_F(Transaction, CommitKeepsTheNewFilesAndLeavesNoBackupOrTemporaryFile) {
    InstallTransaction t;
    ASSERT_TRUE(t.install(L"C:\\Src\\a", L"C:\\Dest\\a").ok());
    ASSERT_TRUE(t.install(L"C:\\Src\\b", L"C:\\Dest\\b").ok());
    t.commit();
    EXPECT_EQ(snapshot(host(L"C:\\Dest")),
              (Snapshot{{"a", "new a"}, {"b", "new b"}, {"keep", "kept"}}));
}

TEST_F(Transaction, RollBackRestoresReplacedFilesAndRemovesAddedOnes) {
    InstallTransaction t;
    ASSERT_TRUE(t.install(L"C:\\Src\\a", L"C:\\Dest\\a").ok());
    ASSERT_TRUE(t.install(L"C:\\Src\\b", L"C:\\Dest\\b").ok());
    ASSERT_TRUE(t.install(L"C:\\Src\\b", L"C:\\Dest\\a").ok());  // the same target twice
    EXPECT_EQ(readHostFile(host(L"C:\\Dest\\a")), "new b");
    EXPECT_TRUE(t.rollBack().empty());
    EXPECT_EQ(snapshot(host(L"C:\\Dest")), before);
}

TEST_F(Transaction, AFailedCopyLeavesTheTargetAsItWas) {
    InstallTransaction t;
    EXPECT_FALSE(t.install(L"C:\\Src\\missing", L"C:\\Dest\\a").ok());
    makeFolder(L"C:\\Dest\\dir");
    EXPECT_FALSE(t.install(L"C:\\Src\\a", L"C:\\Dest\\dir").ok());
    EXPECT_EQ(snapshot(host(L"C:\\Dest")),
              (Snapshot{{"a", "old a"}, {"dir", "<folder>"}, {"keep", "kept"}}));
    EXPECT_TRUE(t.rollBack().empty());
}

TEST_F(Transaction, TemporaryNamesAvoidFilesThatExist) {
    writeFile(L"C:\\Dest\\~qi1.tmp", "someone's");
    EXPECT_EQ(FreeNameBeside(L"C:\\Dest\\a", L".tmp"), L"C:\\Dest\\~qi2.tmp");
    EXPECT_EQ(FreeNameBeside(L"C:\\Dest\\sub\\a", L".bak"), L"C:\\Dest\\sub\\~qi1.bak");
}

}  // namespace
