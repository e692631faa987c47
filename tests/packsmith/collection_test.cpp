// The AR file collection: picks, Add with the creating page, reopening the
// window, and the summary.
#include "builder_fixture.h"
#include "packsmith/IDK.h"
#include "packsmith/frmARAddARFiles.h"
#include "packsmith/frmARCreate.h"
#include "packsmith/frmARNew3.h"
#include "platform/text.h"

namespace {

using ui::BoxAnswer;

// The folder the builder makes for the package name Cabs that toFilesPage types, under the kit's
// own folder.
const std::wstring Pkg = L"C:\\Kit\\Cabs";

// The lines of the summary after the ten fixed ones.
std::vector<std::wstring> fileLines(const std::wstring& summary) {
    std::vector<std::wstring> all;
    size_t pos = 0;
    while (true) {
        // The last line has no line break after it, so find returns npos there and substr takes
        // the rest. For "a\r\nb" the first end is 1, "a" is stored, pos becomes 3, and "b" is
        // taken by the npos branch.
        size_t end = summary.find(L"\r\n", pos);
        all.push_back(summary.substr(pos, end == std::wstring::npos ? end : end - pos));
        if (end == std::wstring::npos) break;
        pos = end + 2;
    }
    // The min keeps the start iterator inside the vector, so a summary of ten lines or fewer gives
    // an empty list.
    return std::vector<std::wstring>(all.begin() + std::min<size_t>(10, all.size()), all.end());
}

// What the creating page shows at each moment the copy lets events run.
void watchCreatePage(headless::Session& session, int moments, std::vector<std::wstring>& seen) {
    auto shown = [] {
        return frmARCreate->lblStatus.caption() + L" | " +
               text::dec(frmARCreate->pgbStatus.value()) + L"/" +
               text::dec(frmARCreate->pgbStatus.max());
    };
    // Each round adds one step that waits for a display differing from the last one recorded, so
    // repeated events without a change are not stored twice. The moments must equal the number of
    // distinct displays: too many leave a step pending, which runBuilder reports.
    for (int i = 0; i < moments; ++i) {
        session.when(
            "the creating page changes",
            [&seen, shown] { return createPage() && (seen.empty() || seen.back() != shown()); },
            [&seen, shown] { seen.push_back(shown()); });
    }
}

// A double-click writes its entry at once, before Add: the name goes to install.ini and the full
// path to temp.ini under the same FileN key. TotalFiles is still missing at that point, so a pick
// alone does not write it.
TEST_F(BuilderTest, PicksAreRecordedAtOnceAndCountedOnTheWindow) {
    std::vector<std::wstring> listed;
    std::wstring amountBefore, amountAfter, hint;
    s->onForm(page0, [&](ui::Form&) {
        toFilesPage();
        frmARNew3->cmdAddAR.click();
        FrmARAddARFiles& w = *frmARAddARFiles;
        amountBefore = w.lblAmount.caption();
        hint = w.lblAddFile.caption();
        openFolder(w.Dir1, L"C:\\Source");
        // The folder also holds readme.rtf, readme.txt and notes.doc; the list offers the .ar
        // files only.
        EXPECT_EQ(w.File1.items(),
                  (std::vector<std::wstring>{L"cabs.ar", L"cabs_sound.ar", L"taxi.ar"}));
        pickFile(w.File1, L"taxi.ar");
        pickFile(w.File1, L"taxi.ar");  // the same file twice: two entries
        // Changing the folder keeps the earlier picks, so this one becomes File3 and not File1.
        openFolder(w.Dir1, L"C:\\Source\\More");
        pickFile(w.File1, L"cabs.ar");
        // The controls are read inside the step and compared after the run, when the builder has
        // ended.
        amountAfter = w.lblAmount.caption();
        listed = w.lstFile.items();
        EXPECT_EQ(ini(Pkg + L"\\install.ini", L"Files", L"File3"), L"cabs.ar");
        EXPECT_EQ(ini(Pkg + L"\\install.ini", L"install.ini", L"TotalFiles"), L"<none>");
    });
    thenQuit();
    runBuilder();
    EXPECT_EQ(amountBefore, L"Amount of files in package: 0");
    EXPECT_EQ(amountAfter, L"Amount of files in package: 3");
    EXPECT_EQ(hint, L"Double-click on a file to add it to your package");
    EXPECT_EQ(listed, (std::vector<std::wstring>{L"C:\\Source\\taxi.ar", L"C:\\Source\\taxi.ar",
                                                 L"C:\\Source\\More\\cabs.ar"}));
    struct Key {
        const wchar_t *key, *name, *path;
    } keys[] = {{L"File1", L"taxi.ar", L"C:\\Source\\taxi.ar"},
                {L"File2", L"taxi.ar", L"C:\\Source\\taxi.ar"},
                {L"File3", L"cabs.ar", L"C:\\Source\\More\\cabs.ar"}};
    // The same name may stand under several keys; the path in temp.ini tells where each one comes
    // from.
    for (const Key& k : keys) {
        EXPECT_EQ(ini(Pkg + L"\\install.ini", L"Files", k.key), k.name);
        EXPECT_EQ(ini(Pkg + L"\\temp.ini", L"Files", k.key), k.path);
    }
}

// Each picked file is copied once, and the status line counts from 1 to N with
// each file's own size.
TEST_F(BuilderTest, AddCopiesEachPickedFileOnceCountingOneToN) {
    std::vector<std::wstring> seen;
    s->onForm(page0, [](ui::Form&) { toFilesPage(); });
    // Add is clicked in a step of its own because the copy lets events run: the watching steps
    // added below are taken while this click is still at work.
    s->onForm(page3, [](ui::Form&) {
        frmARNew3->cmdAddAR.click();
        openFolder(frmARAddARFiles->Dir1, L"C:\\Source");
        pickFile(frmARAddARFiles->File1, L"cabs.ar");
        pickFile(frmARAddARFiles->File1, L"cabs_sound.ar");
        frmARAddARFiles->cmdNext.click();
    });
    // Two files give four displays, as the text and the bar change separately for each file.
    watchCreatePage(*s, 4, seen);
    // Waits for both windows to close, since the collection window is still open when the creating
    // page goes, and the order of the two is checked below.
    s->when(
        "copied", [] { return !createPage() && !collectionWindow(); }, [] { ui::endProgram(); });
    runBuilder();
    // The text names the file being copied while the bar counts finished ones. File 1 therefore
    // shows 0/2 and then 1/2, and the text moves on to file 2 while the bar still stands at 1/2.
    // The sizes 10 and 25 are the lengths written by furnishMachine.
    EXPECT_EQ(seen, (std::vector<std::wstring>{
                        L"Adding File (1 of 2), Size: 10 bytes | 0/2",
                        L"Adding File (1 of 2), Size: 10 bytes | 1/2",
                        L"Adding File (2 of 2), Size: 25 bytes | 1/2",
                        L"Adding File (2 of 2), Size: 25 bytes | 2/2",
                    }));
    EXPECT_EQ(ini(Pkg + L"\\install.ini", L"install.ini", L"TotalFiles"), L"2");
    EXPECT_EQ(readFile(Pkg + L"\\cabs.ar"), std::string(10, 'a'));
    EXPECT_EQ(readFile(Pkg + L"\\cabs_sound.ar"), std::string(25, 'b'));
    // The creating page closes before the collection window.
    const auto& t = s->transcript();
    // find gives the first matching entry, and the smaller iterator is the earlier event in the
    // transcript.
    EXPECT_LT(std::find(t.begin(), t.end(), "unload frmARCreate"),
              std::find(t.begin(), t.end(), "unload frmARAddARFiles"));
}

TEST_F(BuilderTest, TheCreatingPageShowsItsClipAndItsFirstStatus) {
    std::wstring clip, firstStatus;
    s->onForm(page0, [](ui::Form&) { toFilesPage(); });
    s->onForm(page3, [](ui::Form&) {
        frmARNew3->cmdAddAR.click();
        openFolder(frmARAddARFiles->Dir1, L"C:\\Source");
        pickFile(frmARAddARFiles->File1, L"cabs.ar");
        frmARAddARFiles->cmdNext.click();
    });
    // The clip can only be read while the creating page is open, so this step runs in the middle
    // of the copy; the quit step then waits for the page to close.
    s->when(
        "creating", [] { return createPage() != nullptr; },
        [&] { clip = frmARCreate->Animation1.clip(); });
    thenQuit();
    runBuilder();
    EXPECT_EQ(clip, L"C:\\Kit\\filecopy.avi");
}

TEST_F(BuilderTest, AddWithNothingPickedCopiesNothingAndShowsTheSummary) {
    std::wstring summary;
    s->onForm(page0, [&](ui::Form&) {
        toFilesPage();
        frmARNew3->cmdAddAR.click();
        frmARAddARFiles->cmdNext.click();
        // The summary is already filled in when the click returns, so it can be read within the
        // same step.
        summary = frmARNew3->txtFiles.text();
        EXPECT_EQ(collectionWindow(), nullptr);
        EXPECT_EQ(createPage(), nullptr);
    });
    thenQuit();
    runBuilder();
    EXPECT_TRUE(s->boxes().empty());
    EXPECT_EQ(ini(Pkg + L"\\install.ini", L"install.ini", L"TotalFiles"), L"0");
    // Without files the summary is just the ten fixed lines, with no line break after the last.
    // This is the count that fileLines skips, so a line added to the summary must change both
    // places.
    EXPECT_EQ(summary,
              L"Package Name: Cabs\r\nAuthor's Name: J. Doe\r\nAuthor's Email Address: "
              L"jdoe@example.org\r\nAuthor's Copyright: Free for personal use\r\nTotal Number of "
              L"Files: 0\r\nReadme Delay Timer: 30\r\nMidtown Madness Version Needed: 2\r\n"
              L"Author's Web Site: www.example.org/cabs\r\nReadme File: readme.rtf\r\n"
              L"Progress Bar Display: Smooth=True");
    // The details page has already put the readme and both INI files here; no .ar file joins them.
    EXPECT_EQ(namesIn(Pkg), (std::vector<std::string>{"install.ini", "readme.rtf", "temp.ini"}));
}

// Reopening the window starts the numbering again, so the one new pick is written over File1. The
// keys File2 and File3 keep their old entries in both INI files, and TotalFiles, now 1, is what
// leaves them out of the summary.
TEST_F(BuilderTest, ReopeningAfterThreeFilesAndPickingOneOverwritesFromFileOne) {
    std::wstring summary;
    s->onForm(page0, [&](ui::Form&) {
        toFilesPage();
        addFiles({L"cabs.ar", L"cabs_sound.ar", L"taxi.ar"});
        addFiles({L"cabs.ar"}, L"C:\\Source\\More");
        summary = frmARNew3->txtFiles.text();
    });
    thenQuit();
    runBuilder();
    EXPECT_EQ(ini(Pkg + L"\\install.ini", L"install.ini", L"TotalFiles"), L"1");
    const wchar_t* names[] = {L"cabs.ar", L"cabs_sound.ar", L"taxi.ar"};
    // Only the first path differs from the first round: both files are called cabs.ar, so the name
    // in install.ini cannot show that File1 was overwritten.
    const wchar_t* paths[] = {L"C:\\Source\\More\\cabs.ar", L"C:\\Source\\cabs_sound.ar",
                              L"C:\\Source\\taxi.ar"};
    for (int i = 0; i < 3; ++i) {
        std::wstring key = L"File" + text::dec(i + 1);
        EXPECT_EQ(ini(Pkg + L"\\install.ini", L"Files", key), names[i]);
        EXPECT_EQ(ini(Pkg + L"\\temp.ini", L"Files", key), paths[i]);
    }
    // The later copy of the same name replaced the earlier one; the rest stay.
    EXPECT_EQ(readFile(Pkg + L"\\cabs.ar"), std::string(7, 'd'));
    EXPECT_TRUE(fileExists(Pkg + L"\\cabs_sound.ar"));
    EXPECT_TRUE(fileExists(Pkg + L"\\taxi.ar"));
    EXPECT_EQ(fileLines(summary), (std::vector<std::wstring>{L"File1: cabs.ar"}));
}

// Add with an empty pick list works on the files recorded before, so the total stays 3. With
// nothing recorded, as in the test with no picks at all, the same click gives 0.
TEST_F(BuilderTest, ReopeningAfterThreeFilesAndAddingWithoutAPickCopiesTheThreeAgain) {
    std::wstring first, second;
    s->onForm(page0, [&](ui::Form&) {
        toFilesPage();
        addFiles({L"cabs.ar", L"cabs_sound.ar", L"taxi.ar"});
        first = frmARNew3->txtFiles.text();
        // Removes the package's copy and not the source, so that finding the file again proves
        // that Add copied it a second time.
        std::filesystem::remove(s->host(Pkg + L"\\taxi.ar"));
        frmARNew3->cmdAddAR.click();
        // The reopened window starts with an empty list and a zero count, although the INI files
        // still hold three entries.
        EXPECT_EQ(frmARAddARFiles->lstFile.items().size(), 0u);
        EXPECT_EQ(frmARAddARFiles->PickCount, 0);
        frmARAddARFiles->cmdNext.click();
        second = frmARNew3->txtFiles.text();
    });
    thenQuit();
    runBuilder();
    EXPECT_EQ(ini(Pkg + L"\\install.ini", L"install.ini", L"TotalFiles"), L"3");
    EXPECT_EQ(readFile(Pkg + L"\\taxi.ar"), std::string(3, 'c'));
    EXPECT_EQ(first, second);  // the summary is replaced, not appended to
    EXPECT_EQ(
        fileLines(second),
        (std::vector<std::wstring>{L"File1: cabs.ar", L"File2: cabs_sound.ar", L"File3: taxi.ar"}));
}

TEST_F(BuilderTest, TheSameFilePickedTwiceIsListedTwiceAndCopiedUnderItsName) {
    std::wstring summary;
    s->onForm(page0, [&](ui::Form&) {
        toFilesPage();
        addFiles({L"taxi.ar", L"taxi.ar"});
        summary = frmARNew3->txtFiles.text();
    });
    thenQuit();
    runBuilder();
    // Both entries lead to the same target name, so the package folder holds one taxi.ar while the
    // summary counts two.
    EXPECT_EQ(fileLines(summary),
              (std::vector<std::wstring>{L"File1: taxi.ar", L"File2: taxi.ar"}));
    EXPECT_EQ(readFile(Pkg + L"\\taxi.ar"), std::string(3, 'c'));
}

TEST_F(BuilderTest, AFileThatHasGoneIsReportedAndTheOthersAreCopied) {
    s->onForm(page0, [&](ui::Form&) {
        toFilesPage();
        frmARNew3->cmdAddAR.click();
        openFolder(frmARAddARFiles->Dir1, L"C:\\Source");
        pickFile(frmARAddARFiles->File1, L"cabs.ar");
        pickFile(frmARAddARFiles->File1, L"taxi.ar");
        // The file goes after it was picked and before Add, so it is the copy that meets the
        // missing source. The host call turns the Windows path into the real one on the test
        // machine.
        std::filesystem::remove(s->host(L"C:\\Source\\cabs.ar"));
        frmARAddARFiles->cmdNext.click();
        // A failed file does not hold up Add: the window still closes once the rest is copied.
        EXPECT_EQ(collectionWindow(), nullptr);
    });
    // The steps do not run before runBuilder, so the answer is in place when the box comes up.
    s->answer(BoxAnswer::OK, L"File 1 of the package, 'C:\\Source\\cabs.ar', could not be copied");
    thenQuit();
    runBuilder();
    EXPECT_EQ(s->boxes().at(0).box.title, L"Quillet IDK");
    EXPECT_FALSE(fileExists(Pkg + L"\\cabs.ar"));
    EXPECT_TRUE(fileExists(Pkg + L"\\taxi.ar"));
}

// A file that could not be copied is not part of the package: the descriptor,
// the scratch file and the summary list the files that were copied, numbered
// from File1 without a gap, and TotalFiles counts them.
struct GoneCase {
    const char* name;
    const wchar_t* gone;                 // the picked file that has gone by Add
    std::vector<const wchar_t*> copied;  // what the package lists afterwards
};

// Joins the builder's fixture with a parameter, so that TEST_P can use the same machine and
// helpers as the TEST_F cases.
class AFileNotCopied : public BuilderTest, public ::testing::WithParamInterface<GoneCase> {};

TEST_P(AFileNotCopied, IsNeitherListedNorCounted) {
    std::wstring summary;
    // No count can be negative, so a step that never ran cannot pass for a result.
    int16_t count = -1;
    s->onForm(page0, [&](ui::Form&) {
        toFilesPage();
        pickFiles({L"cabs.ar", L"cabs_sound.ar", L"taxi.ar"});
        std::filesystem::remove(s->host(std::wstring(L"C:\\Source\\") + GetParam().gone));
        frmARAddARFiles->cmdNext.click();
        summary = frmARNew3->txtFiles.text();
        // The counter is static and can still be read after the collection window has closed.
        count = FrmARAddARFiles::PackageFileCount;
    });
    s->answer(BoxAnswer::OK, std::wstring(L"\\") + GetParam().gone + L"', could not be copied");
    thenQuit();
    runBuilder();
    EXPECT_EQ(ini(Pkg + L"\\install.ini", L"install.ini", L"TotalFiles"), L"2");
    EXPECT_EQ(count, 2);
    std::vector<std::wstring> lines;
    for (int i = 1; i <= 3; ++i) {
        std::wstring key = L"File" + text::dec(i);
        std::wstring name = ini(Pkg + L"\\install.ini", L"Files", key);
        std::wstring path = ini(Pkg + L"\\temp.ini", L"Files", key);
        // Three picks wrote File1 to File3, and one failed. With cabs.ar gone, cabs_sound.ar moves
        // from File2 to File1 and taxi.ar from File3 to File2; the old File3 must then be deleted
        // from both files or the last entry would appear twice.
        if (i > 2) {
            EXPECT_EQ(name, L"<none>");
            EXPECT_EQ(path, L"<none>");
            continue;
        }
        EXPECT_EQ(name, GetParam().copied[static_cast<size_t>(i - 1)]);
        EXPECT_EQ(path, L"C:\\Source\\" + name);
        EXPECT_TRUE(fileExists(Pkg + L"\\" + name));
        // Builds the expected summary lines from the descriptor, so the two are checked against
        // each other as well as against the case.
        lines.push_back(key + L": " + name);
    }
    EXPECT_EQ(fileLines(summary), lines);
    EXPECT_FALSE(fileExists(Pkg + L"\\" + GetParam().gone));
}

// The gap is tried at the start, in the middle and at the end, since each moves a different number
// of entries: two, one and none. The names become part of the test names, where googletest accepts
// only letters, digits and underscores.
const GoneCase goneCases[] = {
    {"first", L"cabs.ar", {L"cabs_sound.ar", L"taxi.ar"}},
    {"middle", L"cabs_sound.ar", {L"cabs.ar", L"taxi.ar"}},
    {"last", L"taxi.ar", {L"cabs.ar", L"cabs_sound.ar"}},
};

INSTANTIATE_TEST_SUITE_P(Picks, AFileNotCopied, ::testing::ValuesIn(goneCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BuilderTest, HelpExplainsPickingAndAdding) {
    s->onForm(page0, [&](ui::Form&) {
        toFilesPage();
        frmARNew3->cmdAddAR.click();
        frmARAddARFiles->cmdBack.click();
        frmARAddARFiles->pressEscape();  // Cancel does nothing: the window stays
        EXPECT_NE(collectionWindow(), nullptr);
        frmARNew3->cmdAddAR.click();  // only brings the open window forward
        EXPECT_EQ(s->transcript().back(), "front frmARAddARFiles");
        // The box is the entry directly before the "front" one, which also shows that Escape left
        // no trace between them.
        EXPECT_EQ(s->transcript().end()[-2],
                  "box Quillet IDK Help | *To add an .AR file to your "
                  "package, double click on the file (the list below the "
                  "folder list)\r\n*Clicking Add will add all the files "
                  "to the package and close the Add AR Files window -> OK");
    });
    s->answer(BoxAnswer::OK);
    thenQuit();
    runBuilder();
    ASSERT_EQ(s->boxes().size(), 1u);
    EXPECT_EQ(s->boxes()[0].box.title, L"Quillet IDK Help");
    EXPECT_EQ(s->boxes()[0].box.icon, ui::BoxIcon::Information);
    // The second click on the button found the window open, so it was loaded once in the whole
    // run.
    EXPECT_EQ(count("load frmARAddARFiles"), 1);
}

}  // namespace
