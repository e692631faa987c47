// What a full disk or a crash leaves in the package folder: every file the
// builder copies there (the readme, the .ar files, setup.exe) arrives whole or
// not at all, a file of that name keeps what it had, and install.ini never
// counts a file that is not there.
#include <algorithm>
#include <tuple>

#include "builder_fixture.h"
#include "packsmith/IDK.h"
#include "packsmith/frmARAddARFiles.h"
#include "packsmith/frmARNew1.h"
#include "packsmith/frmARNew3.h"
#include "packsmith/frmARReadmeLocation.h"
#include "platform/text.h"

namespace {

using ui::BoxAnswer;

const std::wstring Pkg = L"C:\\Kit\\Cabs";
const std::string Old = "what the package held before";

// One copy into the package: the steps up to it, the click that makes it, and
// what the builder then shows and keeps.
struct CopyCase {
    const char* name;
    const wchar_t* file;  // the file's name in the package folder
    void (*before)();     // takes the wizard to the click
    void (*copy)();       // the click that copies
    const wchar_t* says;  // what the message says
    void (*after)();      // checks the wizard afterwards
    const char* page;     // the page the click is on
    size_t copies;        // the files the click writes
};

void PrintTo(const CopyCase& c, std::ostream* os) {
    *os << c.name;
}

// A copy is two changes, its halves; the move onto the file's name is the third.
struct FailCase {
    const char* name;
    long change;
};

const CopyCase copyCases[] = {
    {"readme", L"readme.rtf",
     [] {
         passFolderPage(L"Cabs");
         ASSERT_TRUE(frmARNew1->cmdBrowse.click());
         openFolder(frmARReadmeLocation->Dir1, L"C:\\Source");
         selectFile(frmARReadmeLocation->File1, L"readme.rtf");
     },
     [] { frmARReadmeLocation->cmdNext.click(); },
     L"The readme file 'C:\\Source\\readme.rtf' could not be copied into the package folder.",
     [] {
         EXPECT_NE(readmeWindow(), nullptr);  // the author may pick again
         EXPECT_EQ(frmARNew1->txtReadme.text(), L"");
     },
     "frmARReadmeLocation", 1},
    {"ar_file", L"cabs.ar",
     [] {
         toFilesPage();
         pickFiles({L"cabs.ar", L"taxi.ar"});
     },
     [] { frmARAddARFiles->cmdNext.click(); },
     L"File 1 of the package, 'C:\\Source\\cabs.ar', could not be copied into the package folder",
     [] {
         EXPECT_EQ(collectionWindow(), nullptr);
         EXPECT_EQ(FrmARAddARFiles::PackageFileCount, 1);
     },
     "frmARAddARFiles", 2},
    {"installer", L"setup.exe", [] { toFilesPage(); }, [] { frmARNew3->cmdNext.click(); },
     L"The installer program 'C:\\Kit\\Redist\\setup.exe' could not be copied into the package "
     L"folder.",
     [] {
         EXPECT_NE(page3(), nullptr);  // Create Setup stays until it has worked
         EXPECT_EQ(donePage(), nullptr);
     },
     "frmARNew3", 2},  // setup.exe, then the one-file package
};

const FailCase failCases[] = {{"disk_full_half_way", 2}, {"move_refused", 3}};

class FailedCopy : public BuilderTest,
                   public ::testing::WithParamInterface<std::tuple<CopyCase, FailCase>> {};

TEST_P(FailedCopy, LeavesTheFileOfThatNameAsItWasAndNothingCutShort) {
    const CopyCase& c = std::get<0>(GetParam());
    writeFile(Pkg + L"\\" + c.file, Old);
    std::vector<std::string> before;
    s->onForm(page0, [&](ui::Form&) {
        c.before();
        before = namesIn(Pkg);
        failChange(std::get<1>(GetParam()).change);
        c.copy();
        c.after();
    });
    s->answer(BoxAnswer::OK, c.says);
    thenQuit();
    runBuilder();
    // The message names the file in the package, not the copy's own name.
    std::string told = s->transcriptText();
    EXPECT_NE(told.find(text::toUtf8(L"'" + Pkg + L"\\" + c.file + L"'")), std::string::npos)
        << told;
    EXPECT_EQ(told.find(".partial"), std::string::npos) << told;
    EXPECT_EQ(readFile(Pkg + L"\\" + c.file), Old);
    std::vector<std::string> after = namesIn(Pkg);
    if (std::string(c.name) == "ar_file") {
        // The other file is copied, and it alone is listed.
        before.push_back("taxi.ar");
        std::sort(before.begin(), before.end());
        EXPECT_EQ(ini(Pkg + L"\\install.ini", L"install.ini", L"TotalFiles"), L"1");
        EXPECT_EQ(ini(Pkg + L"\\install.ini", L"Files", L"File1"), L"taxi.ar");
        EXPECT_EQ(ini(Pkg + L"\\install.ini", L"Files", L"File2"), L"<none>");
    }
    EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(Copies, FailedCopy,
                         ::testing::Combine(::testing::ValuesIn(copyCases),
                                            ::testing::ValuesIn(failCases)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

// The window thread paints nothing while it copies, and an .ar file runs to many
// megabytes: before each copy the builder has the page it was started from
// shown, so that the page does not stand half-painted meanwhile.
class EachCopy : public BuilderTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(EachCopy, ShowsItsPageFirst) {
    const CopyCase& c = GetParam();
    size_t before = 0;  // the copies of the steps up to the click
    s->onForm(page0, [&](ui::Form&) {
        c.before();
        before = s->shownBeforeLongWork().size();
        c.copy();
    });
    thenQuit();
    runBuilder();
    EXPECT_TRUE(fileExists(Pkg + L"\\" + c.file));
    const std::vector<std::string>& shown = s->shownBeforeLongWork();
    ASSERT_EQ(shown.size(), before + c.copies);
    for (size_t i = before; i < shown.size(); ++i) {
        EXPECT_NE((" " + shown[i] + " ").find(std::string(" ") + c.page + " "), std::string::npos)
            << shown[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Copies, EachCopy, ::testing::ValuesIn(copyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The builder is killed half-way through the second of three copies: the first
// file is whole, the second is not there under its name, and install.ini counts
// no file yet, so the installer looks for none that is missing.
TEST_F(BuilderTest, AKillDuringAddLeavesNoFileCutShortAndNoCountOfMissingFiles) {
    writeFile(Pkg + L"\\cabs_sound.ar", Old);
    s->onForm(page0, [&](ui::Form&) {
        toFilesPage();
        pickFiles({L"cabs.ar", L"cabs_sound.ar", L"taxi.ar"});
        killAfterChange(4);  // the first half of the second copy
        frmARAddARFiles->cmdNext.click();
    });
    s->run(Main);
    EXPECT_TRUE(s->killed()) << s->transcriptText();
    EXPECT_EQ(readFile(Pkg + L"\\cabs.ar"), std::string(10, 'a'));
    EXPECT_EQ(readFile(Pkg + L"\\cabs_sound.ar"), Old);
    EXPECT_FALSE(fileExists(Pkg + L"\\taxi.ar"));
    EXPECT_EQ(ini(Pkg + L"\\install.ini", L"install.ini", L"TotalFiles"), L"<none>");
}

// What a builder killed in a copy left in the package folder goes with the next
// copy into that folder: a whole build afterwards leaves no work file there.
TEST_F(BuilderTest, WhatAKilledCopyLeftGoesWithTheNextCopyIntoThePackage) {
    s->onForm(page0, [&](ui::Form&) {
        toFilesPage();
        pickFiles({L"cabs.ar"});
        killAfterChange(1);  // the first half of the copy
        frmARAddARFiles->cmdNext.click();
    });
    s->run(Main);
    ASSERT_TRUE(s->killed()) << s->transcriptText();
    auto workFiles = [this] {
        std::vector<std::string> found;
        for (const std::string& name : namesIn(Pkg)) {
            if (name.starts_with("~")) found.push_back(name);
        }
        return found;
    };
    ASSERT_EQ(workFiles().size(), 1u);  // half a copy, under a name of its own

    newProcess();
    s->onForm(page0, [&](ui::Form&) {
        toFilesPage();
        frmARNew3->cmdNext.click();  // Create Setup
        EXPECT_NE(donePage(), nullptr);
    });
    thenQuit();
    runBuilder();
    EXPECT_EQ(workFiles(), std::vector<std::string>{});
    EXPECT_TRUE(fileExists(Pkg + L"\\setup.exe"));
}

}  // namespace
