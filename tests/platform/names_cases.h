// One folder's names and what a folder or file list makes of them: Windows' order
// and wildcard matches, as Windows' own FindFirstFile lists them. The host tests
// run the table against the host backend; tests/wine/names_check runs it against
// Windows itself and against the Win32 backend.
#pragma once

#include <string>
#include <vector>

namespace namecases {

// Small and capital letters, signs that fall between them in Windows' order, and
// letters beyond ASCII: some with a capital ("é", "ÿ", Cyrillic), some without
// ("ı" and "µ" stay as they are).
inline const std::vector<std::wstring> files = {
    L"a.ar",
    L"Z.ar",
    L"[b].ar",
    L"_x.ar",
    L"ab.ar",
    L"a.b.ar",
    L"noext",
    L"x.arc",
    L"\u00e9t\u00e9.AR",   // été.AR
    L"\u00c9T\u00c9.txt",  // ÉTÉ.txt
    L"readme.RTF",
    L"\u0131x.ar",                         // ıx.ar
    L"\u00b5.ar",                          // µ.ar
    L"\u00ff.ar",                          // ÿ.ar
    L"\u043f\u043b\u0430\u0442\u0430.ar",  // плата.ar
};

inline const std::vector<std::wstring> folders = {L"Zeta", L"alpha", L"_tools", L"[old]",
                                                  L"\u00e9cole"};
inline const std::vector<std::wstring> foldersListed = {L"alpha", L"Zeta", L"[old]", L"_tools",
                                                        L"\u00e9cole"};

struct Listing {
    std::wstring patterns;
    std::vector<std::wstring> listed;  // in the list's order
};

inline const std::vector<Listing> listings = {
    {L"*",
     {L"a.ar", L"a.b.ar", L"ab.ar", L"noext", L"readme.RTF", L"x.arc", L"Z.ar", L"[b].ar", L"_x.ar",
      L"\u00b5.ar", L"\u00e9t\u00e9.AR", L"\u00c9T\u00c9.txt", L"\u0131x.ar", L"\u00ff.ar",
      L"\u043f\u043b\u0430\u0442\u0430.ar"}},
    {L"*.*",
     {L"a.ar", L"a.b.ar", L"ab.ar", L"noext", L"readme.RTF", L"x.arc", L"Z.ar", L"[b].ar", L"_x.ar",
      L"\u00b5.ar", L"\u00e9t\u00e9.AR", L"\u00c9T\u00c9.txt", L"\u0131x.ar", L"\u00ff.ar",
      L"\u043f\u043b\u0430\u0442\u0430.ar"}},
    {L"*.ar",
     {L"a.ar", L"a.b.ar", L"ab.ar", L"Z.ar", L"[b].ar", L"_x.ar", L"\u00b5.ar", L"\u00e9t\u00e9.AR",
      L"\u0131x.ar", L"\u00ff.ar", L"\u043f\u043b\u0430\u0442\u0430.ar"}},
    {L"*.AR",
     {L"a.ar", L"a.b.ar", L"ab.ar", L"Z.ar", L"[b].ar", L"_x.ar", L"\u00b5.ar", L"\u00e9t\u00e9.AR",
      L"\u0131x.ar", L"\u00ff.ar", L"\u043f\u043b\u0430\u0442\u0430.ar"}},
    {L"*.ar*",
     {L"a.ar", L"a.b.ar", L"ab.ar", L"x.arc", L"Z.ar", L"[b].ar", L"_x.ar", L"\u00b5.ar",
      L"\u00e9t\u00e9.AR", L"\u0131x.ar", L"\u00ff.ar", L"\u043f\u043b\u0430\u0442\u0430.ar"}},
    {L"?.ar", {L"a.ar", L"Z.ar", L"\u00b5.ar", L"\u00ff.ar"}},
    {L"??.ar", {L"ab.ar", L"_x.ar", L"\u0131x.ar"}},
    {L"*b*", {L"a.b.ar", L"ab.ar", L"[b].ar"}},
    {L"\u00c9*", {L"\u00e9t\u00e9.AR", L"\u00c9T\u00c9.txt"}},  // É*
    {L"\u0178.AR", {L"\u00ff.ar"}},                             // Ÿ.AR
    {L"\u041f*", {L"\u043f\u043b\u0430\u0442\u0430.ar"}},       // П*
    {L"IX.AR", {}},
    {L"\u039c.AR", {}},  // Μ.AR: the micro sign has no capital
    {L"*.a", {}},
    {L"A.AR", {L"a.ar"}},
    {L"*.",
     {L"a.ar", L"a.b.ar", L"ab.ar", L"noext", L"readme.RTF", L"x.arc", L"Z.ar", L"[b].ar", L"_x.ar",
      L"\u00b5.ar", L"\u00e9t\u00e9.AR", L"\u00c9T\u00c9.txt", L"\u0131x.ar", L"\u00ff.ar",
      L"\u043f\u043b\u0430\u0442\u0430.ar"}},
    {L" *.rtf ; *.TXT", {L"readme.RTF", L"\u00c9T\u00c9.txt"}},
};

}  // namespace namecases
