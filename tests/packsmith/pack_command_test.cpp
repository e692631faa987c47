// packsmith.exe pack "<package folder>" ["<out.exe>"]: no window, exit code 0 with
// a line naming the package written, or 2 with one line naming the problem;
// the command line split and the paths made full as Windows does.
#include "archive_reader.h"
#include "builder_fixture.h"
#include "common/FullPath.h"
#include "packsmith/IDK.h"
#include "packsmith/PackCommand.h"
#include "platform/text.h"

namespace {

// Runs the builder's entry point with a pack command line on a simulated machine and checks the
// exit code, the single console line and the archive written. The machine holds a small package in
// C:\Kit\Cabs, and C:\Kit is the current folder, so relative paths in the cases start there. The
// first two tests go through runWith, which also checks that no window was loaded, and each of
// their cases begins on a fresh machine. The last two tests call the splitter and the path routine
// directly, so that a wrong result there shows apart from the packing.
class PackCommandTest : public BuilderTest {
protected:
    void startProcess() override {
        BuilderTest::startProcess();
        s->setCurrentFolder(L"C:\\Kit");
    }
    void furnishMachine() override {
        BuilderTest::furnishMachine();
        // The three files must agree with one another: install.ini names the readme and counts the
        // one .ar file that the next two writes put beside it. The archive check expects just
        // these three names.
        writeFile(L"C:\\Kit\\Cabs\\install.ini",
                  "[install.ini]\r\nName=Cabs\r\nReadme=readme.txt\r\nTotalFiles=1\r\n[Files]\r\n"
                  "File1=cabs.ar\r\n");
        writeFile(L"C:\\Kit\\Cabs\\readme.txt", "Read me");
        writeFile(L"C:\\Kit\\Cabs\\cabs.ar", "cabs");
    }
    // Runs the builder with this command line; no window may open.
    void runWith(const std::wstring& commandLine) {
        s->setCommandLine(commandLine);
        s->run(Main);
        EXPECT_EQ(s->failure(), "") << s->transcriptText();
        EXPECT_TRUE(s->ended());
        for (const std::string& l : s->transcript()) {
            // Searching backwards from position 0 can match only at the start of the line, so this
            // tests for the prefix "load " and ignores the word further on.
            EXPECT_NE(l.rfind("load ", 0), 0u) << "a window opened: " << l;
        }
    }
    // The names keep the order in which readZip returns the entries, so comparing the result with
    // a list checks the order too: install.ini first, then the readme, then the .ar file.
    std::vector<std::string> archiveNames(const std::wstring& exe) {
        std::vector<std::string> names;
        for (const ZipFile& f : readZip(readFile(exe))) names.push_back(f.name);
        return names;
    }
};

TEST_F(PackCommandTest, PacksTheFolderBesideItselfOrWhereTheCommandSays) {
    struct Case {
        const char* what;
        std::wstring commandLine, written;
    } cases[] = {
        {"a full path", L"pack \"C:\\Kit\\Cabs\"", L"C:\\Kit\\Cabs.exe"},
        {"from the current folder, any case", L"PACK Cabs", L"C:\\Kit\\Cabs.exe"},
        {"a closing backslash and steps", L"pack .\\Redist\\..\\Cabs\\", L"C:\\Kit\\Cabs.exe"},
        {"the root of the current drive", L"pack \\Kit\\Cabs", L"C:\\Kit\\Cabs.exe"},
        {"an output of its own", L"pack Cabs \"..\\Downtown Cabs.exe\"", L"C:\\Downtown Cabs.exe"},
        {"slashes", L"pack C:/Kit/Cabs C:/Kit/out.exe", L"C:\\Kit\\out.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Four of the cases write the same C:\Kit\Cabs.exe; on a machine kept between cases, a
        // package left by one could make the next pass.
        freshMachine();
        runWith(c.commandLine);
        EXPECT_EQ(s->exitCode(), 0);
        // A fatal check, because the lines after it index the first console line.
        ASSERT_EQ(s->console().size(), 1u);
        EXPECT_FALSE(s->console()[0].error);
        EXPECT_EQ(s->console()[0].text, L"The one-file package '" + c.written + L"' is complete.");
        EXPECT_EQ(archiveNames(c.written),
                  (std::vector<std::string>{"install.ini", "readme.txt", "cabs.ar"}));
        EXPECT_TRUE(s->boxes().empty());
    }
}

TEST_F(PackCommandTest, AProblemEndsWithCode2AndOneLineOnStandardError) {
    struct Case {
        const char* what;
        std::wstring commandLine, says;
    } cases[] = {
        {"no folder", L"pack",
         L"Name the package folder to pack: packsmith.exe pack \"<package folder>\" "
         L"[\"<out.exe>\"]"},
        {"an empty folder name", L"pack \"\"",
         L"Name the package folder to pack: packsmith.exe pack \"<package folder>\" "
         L"[\"<out.exe>\"]"},
        {"too many words", L"pack Cabs a.exe b.exe",
         L"Name the package folder to pack: packsmith.exe pack \"<package folder>\" "
         L"[\"<out.exe>\"]"},
        {"a folder that does not exist", L"pack \"C:\\No Such Folder\"",
         L"The package folder 'C:\\No Such Folder' does not exist. The one-file package has "
         L"not been made: mend what this names and pack again."},
        {"a drive's root", L"pack C:\\",
         L"The package folder 'C:\\' is a drive's root; a package lies in a folder of its own."},
        {"a package the installer would refuse", L"pack Redist",
         L"There is no install.ini in the package folder 'C:\\Kit\\Redist', so there is no "
         L"package to pack. The one-file package has not been made: mend what this names and "
         L"pack again."},
        {"an output that cannot be written", L"pack Cabs C:\\Gone\\x.exe", L"'C:\\Gone\\x.exe': "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshMachine();
        runWith(c.commandLine);
        EXPECT_EQ(s->exitCode(), ExitErrorReport);
        ASSERT_EQ(s->console().size(), 1u);
        EXPECT_TRUE(s->console()[0].error);
        const std::wstring& said = s->console()[0].text;
        EXPECT_EQ(said.rfind(c.says, 0), 0u) << text::toUtf8(said);
        EXPECT_EQ(said.find_first_of(L"\r\n"), std::wstring::npos) << "one line";
        EXPECT_TRUE(s->boxes().empty());
        EXPECT_FALSE(fileExists(L"C:\\Kit\\Cabs.exe"));
    }
}

// Without the command the builder opens its first page, whatever else the
// command line holds.
TEST_F(PackCommandTest, AnyOtherCommandLineOpensTheBuilder) {
    // The word begins with "pack" but is longer, so a mere prefix comparison would wrongly take it
    // for the command.
    s->setCommandLine(L"packing Cabs");
    thenQuit();
    s->run(Main);
    EXPECT_EQ(s->transcript().at(0), "load frmARNew0");
    EXPECT_TRUE(s->console().empty());
}

TEST(PackCommandLine, IsSplitAsWindowsProgramsSplitIt) {
    // In the line marked as the classic slip, the single backslash before the quote makes that
    // quote a literal character. The quoted part therefore stays open across the blank, and the
    // result is one argument, C:\x" y. Backslashes not followed by a quote stay as they are, as in
    // the server path.
    struct Case {
        std::wstring line;
        std::vector<std::wstring> arguments;
    } cases[] = {
        {L"", {}},
        {L"  pack \t Cabs  ", {L"pack", L"Cabs"}},
        {L"pack \"C:\\Packages\\Downtown Cabs\" out.exe",
         {L"pack", L"C:\\Packages\\Downtown Cabs", L"out.exe"}},
        {L"pack C:\\a\\b\\", {L"pack", L"C:\\a\\b\\"}},
        {L"pack \"C:\\a b\\\\\"", {L"pack", L"C:\\a b\\"}},      // 2n backslashes: n
        {L"pack \"a\\\"b\"", {L"pack", L"a\"b"}},                // 2n+1: n and a quote
        {L"pack \"C:\\x\\\" y", {L"pack", L"C:\\x\" y"}},        // the classic slip
        {L"pack a\"b c\"d", {L"pack", L"ab cd"}},                // quotes in a word
        {L"pack \"\"", {L"pack", L""}},                          // an empty argument
        {L"pack \"say \"\"hi\"\"\"", {L"pack", L"say \"hi\""}},  // doubled quotes
        {L"pack \\\\server\\share\\Cabs", {L"pack", L"\\\\server\\share\\Cabs"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitArguments(c.line), c.arguments) << text::toUtf8(c.line);
    }
}

TEST_F(PackCommandTest, PathsAreMadeFullAsWindowsMakesThem) {
    s->setCurrentFolder(L"C:\\Kit\\Redist");
    struct Case {
        std::wstring path, full;
    } cases[] = {
        {L"Cabs", L"C:\\Kit\\Redist\\Cabs"},
        {L"..\\Cabs\\", L"C:\\Kit\\Cabs"},
        {L"..\\..\\..\\Cabs", L"C:\\Cabs"},  // never above the root
        {L".", L"C:\\Kit\\Redist"},
        {L"\\Games\\.\\Cabs", L"C:\\Games\\Cabs"},
        {L"C:\\Games\\\\Cabs", L"C:\\Games\\Cabs"},
        {L"c:x", L"C:\\Kit\\Redist\\x"},  // the drive's current folder
        {L"C:\\", L"C:\\"},
        {L"\\\\server\\share\\a\\..\\b", L"\\\\server\\share\\b"},
        {L"\\\\?\\C:\\As It Stands\\..", L"\\\\?\\C:\\As It Stands\\.."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FullPath(c.path), c.full) << text::toUtf8(c.path);
    }
}

}  // namespace
