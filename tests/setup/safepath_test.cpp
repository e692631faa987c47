// The rule for entries of section Files: plain relative paths that go only down.
#include <gtest/gtest.h>

#include "common/SafePath.h"
#include "platform/text.h"

namespace {

TEST(SafePath, PlainNamesAndSubfoldersAreAllowed) {
    for (const wchar_t* entry :
         {L"cabs.ar", L"sub\\cabs.ar", L"sub/cabs.ar", L"a\\b\\c.ar", L"console.ar", L"com10.ar",
          L"lpt.ar", L".hidden", L"..cabs.ar", L"cabs..ar", L" leading blank.ar", L"Ärger.ar",
          L"nul1.ar", L"connect\\cabs.ar", L"sub\\~QUILLET.TMP", L"~QUILLET.TMP.ar", L"~QUILLET",
          L"sub\\~QUILLET.LCK", L"~QUILLET.LCK.ar"}) {
        // An empty text stands for no refusal.
        EXPECT_EQ(RefusalOf(entry), L"") << text::toUtf8(entry);
    }
}

// Several entries break more than one rule, and the reason shows which one is reported:
// \\?\C:\cabs.ar counts as absolute despite its question mark. For a device, what follows the
// first dot is ignored and so is a blank before it, so aux.tar.gz and "CON .ar" are both refused.
TEST(SafePath, EntriesThatLeaveTheFolderOrNameADeviceAreRefused) {
    struct Case {
        const wchar_t* entry;
        const wchar_t* reason;  // a part of the reason given
    } cases[] = {
        {L"", L"names no file"},
        {L"\\Windows\\win.ini", L"absolute"},
        {L"/etc/passwd", L"absolute"},
        {L"\\\\server\\share\\cabs.ar", L"absolute"},
        {L"\\\\?\\C:\\cabs.ar", L"absolute"},
        {L"C:\\Windows\\win.ini", L"drive"},
        {L"C:cabs.ar", L"drive"},
        {L"cabs.ar:stream", L"stream"},
        {L"..\\cabs.ar", L"\"..\""},
        {L"../cabs.ar", L"\"..\""},
        {L"sub\\..\\..\\cabs.ar", L"\"..\""},
        {L"sub\\..", L"\"..\""},
        {L".\\cabs.ar", L"\".\""},
        {L"...\\cabs.ar", L"ends in a dot"},
        {L".. \\cabs.ar", L"ends in a dot or a blank"},
        {L"cabs.ar.", L"ends in a dot"},
        {L"cabs.ar ", L"blank"},
        {L"sub\\", L"empty"},
        {L"sub\\\\cabs.ar", L"empty"},
        {L"CON", L"device"},
        {L"con.ar", L"device"},
        {L"Nul", L"device"},
        {L"PRN.txt", L"device"},
        {L"aux.tar.gz", L"device"},
        {L"COM1", L"device"},
        {L"com9.ar", L"device"},
        {L"LPT1", L"device"},
        {L"lpt5.ar", L"device"},
        {L"COM\u00B9", L"device"},
        {L"CONIN$", L"device"},
        {L"CON .ar", L"device"},
        {L"sub\\nul", L"device"},
        {L"cab*.ar", L"character"},
        {L"cab?.ar", L"character"},
        {L"a|b", L"character"},
        {L"a\tb", L"character"},
        {L"~QUILLET.TMP\\JOURNAL", L"work folder"},
        {L"~quillet.tmp/K0/1", L"work folder"},
        {L"~Quillet.Tmp", L"work folder"},
        {L"~QUILLET.LCK", L"lock file"},
        {L"~quillet.lck", L"lock file"},
        {L"~Quillet.Lck/x", L"lock file"},
        {L"~QUILLET.REC\\RECORD", L"record folder"},
        {L"~quillet.rec/K0/1", L"record folder"},
        {L"~Quillet.Rec", L"record folder"},
    };
    for (const Case& c : cases) {
        std::wstring why = RefusalOf(c.entry);
        // An accepted entry fails here as well, since its empty text cannot contain a reason.
        EXPECT_NE(why.find(c.reason), std::wstring::npos)
            << text::toUtf8(c.entry) << " -> " << text::toUtf8(why);
    }
}

}  // namespace
