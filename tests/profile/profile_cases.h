// The cases of the private-profile comparison: one fixed list of reads, number
// reads and write sequences, run against whichever private-profile functions the
// including program is linked with (the host build's, or Windows' own under
// Wine): once through the 8-bit functions (the A family), once through the wide
// ones (the W family) in a folder named outside the ANSI code page, and then the
// cases of wide names and values and of files in UTF-16 or UTF-8. Every case
// prints one line, and each write sequence the bytes of the file it leaves, so
// two runs agree exactly when the two sets of functions behave alike. The
// section cases read a section once (profile::Section, which reads the file by
// its own rules on both builds) and look each key up in it beside what
// GetPrivateProfileStringW gives for that key; a line that says "DIFFERS" is a
// key the two read differently.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "platform/text.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace profilecases {

// 8-bit text in the ANSI code page as wide text, as Windows' conversions give it.
inline std::wstring widen(const std::string& ansi) {
#ifdef _WIN32
    std::wstring out(ansi.size(), L'\0');
    int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), out.data(),
                                static_cast<int>(out.size()));
    out.resize(static_cast<std::size_t>(n > 0 ? n : 0));
    return out;
#else
    return text::fromAnsi(ansi);
#endif
}

// Where the cases keep their files: `win` is the folder as the profile functions
// see it (a Windows path), `raw` the same folder as the runner's own file calls
// see it, with `rawSeparator` between folder and name.
struct Folder {
    std::wstring win;
    std::wstring raw;
    wchar_t rawSeparator;
};

// A text argument that may be a null pointer: 8-bit text in the ANSI code page,
// given to the W family as the wide text it stands for.
struct Arg {
    bool null = false;
    std::string text;

    Arg(const char* s) : null(s == nullptr), text(s ? s : "") {}
    Arg(std::string s) : text(std::move(s)) {}
    const char* get() const { return null ? nullptr : text.c_str(); }
};
inline const Arg kNull{nullptr};

// A wide text argument that may be a null pointer.
using WArg = std::optional<std::wstring>;

// Bytes as one printable line: controls, 8-bit bytes and the backslash escaped.
inline std::string show(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

// Wide text as one printable line: everything but printable ASCII escaped.
inline std::string show(const std::wstring& wide) {
    std::string out;
    for (wchar_t c : wide) {
        if (c >= 0x20 && c < 0x7f && c != L'\\') {
            out += static_cast<char>(c);
        } else {
            char hex[12];
            std::snprintf(hex, sizeof hex, "\\u%04x", static_cast<unsigned>(c));
            out += hex;
        }
    }
    return out;
}

inline std::string showArg(const Arg& a) {
    return a.null ? "(null)" : "\"" + show(a.text) + "\"";
}

inline std::string showArg(const WArg& a) {
    return a ? "\"" + show(*a) + "\"" : "(null)";
}

inline std::wstring ascii(const std::string& s) {
    return std::wstring(s.begin(), s.end());
}

// A value of `n` characters that shows where it was cut.
inline std::string pattern(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('0' + (i + 1) % 10);
    return s;
}

class Runner {
public:
    Runner(Folder folder, std::FILE* out) : folder_(std::move(folder)), out_(out) {}

    // From here on the cases run through the W family, in the subfolder
    // `subfolder` (made here) of the folder.
    void useWide(const std::wstring& subfolder) {
        wide_ = true;
        sub_ = subfolder + L"\\";
#ifdef _WIN32
        CreateDirectoryW((folder_.raw + L"\\" + subfolder).c_str(), nullptr);
#else
        mkdir(text::toUtf8(folder_.raw + folder_.rawSeparator + subfolder).c_str(), 0777);
#endif
    }

    void putFile(const std::string& name, const std::string& bytes) const {
        std::FILE* f = open(ascii(name), L"wb");
        if (!f) return;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    // The file's bytes, one output line per line of the file.
    void printFile(const std::string& name) {
        std::FILE* f = open(ascii(name), L"rb");
        if (!f) {
            line("  file: (none)");
            return;
        }
        std::string bytes;
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
        std::fclose(f);
        std::size_t start = 0;
        while (start < bytes.size()) {
            std::size_t end = bytes.find('\n', start);
            end = end == std::string::npos ? bytes.size() : end + 1;
            line("  | " + show(bytes.substr(start, end - start)));
            start = end;
        }
        line("  file: " + std::to_string(bytes.size()) + " bytes");
    }

    // The buffer is filled with '#' first, so the line shows every unit written:
    // the result and the buffer up to two units past it.
    void read(const std::string& file, const Arg& app, const Arg& key, const Arg& def,
              unsigned size) {
        if (wide_) {
            readWide(file, wide(app), wide(key), wide(def), size);
            return;
        }
        std::vector<char> buf(size + 4, '#');
        DWORD n = GetPrivateProfileStringA(app.get(), key.get(), def.get(), buf.data(), size,
                                           ansiFile(file).c_str());
        std::size_t shown = std::min<std::size_t>(size, static_cast<std::size_t>(n) + 2);
        line("str " + file + " " + showArg(app) + " " + showArg(key) + " def=" + showArg(def) +
             " size=" + std::to_string(size) + " => " + std::to_string(n) + " [" +
             show(std::string(buf.data(), shown)) + "]");
    }

    void readWide(const std::string& file, const WArg& app, const WArg& key, const WArg& def,
                  unsigned size) {
        std::vector<wchar_t> buf(size + 4, L'#');
        DWORD n = GetPrivateProfileStringW(get(app), get(key), get(def), buf.data(), size,
                                           wideFile(file).c_str());
        std::size_t shown = std::min<std::size_t>(size, static_cast<std::size_t>(n) + 2);
        line("wstr " + file + " " + showArg(app) + " " + showArg(key) + " def=" + showArg(def) +
             " size=" + std::to_string(size) + " => " + std::to_string(n) + " [" +
             show(std::wstring(buf.data(), shown)) + "]");
    }

    // The section read once, then each key looked up in it, beside
    // GetPrivateProfileStringW of the same key in a buffer of `size`.
    void lookUp(const std::string& file, const std::wstring& app,
                const std::vector<std::wstring>& keys, const std::wstring& def, unsigned size) {
        const std::wstring path = wideFile(file);
        const profile::Section section(path, app);
        for (const std::wstring& key : keys) {
            const std::wstring once = section.get(key, def, size);
            std::vector<wchar_t> buf(size + 1, L'#');
            DWORD n = GetPrivateProfileStringW(app.c_str(), key.c_str(), def.c_str(), buf.data(),
                                               size, path.c_str());
            const std::wstring read(buf.data(), std::min<std::size_t>(n, size));
            line("sect " + file + " " + showArg(WArg(app)) + " " + showArg(WArg(key)) + " def=" +
                 showArg(WArg(def)) + " size=" + std::to_string(size) + " => [" + show(once) + "]" +
                 (once == read ? "" : " DIFFERS from the key read [" + show(read) + "]"));
        }
    }

    void readInt(const std::string& file, const Arg& app, const Arg& key, int def) {
        UINT n = wide_ ? GetPrivateProfileIntW(get(wide(app)), get(wide(key)), def,
                                               wideFile(file).c_str())
                       : GetPrivateProfileIntA(app.get(), key.get(), def, ansiFile(file).c_str());
        line(std::string(wide_ ? "wint " : "int ") + file + " " + showArg(app) + " " +
             showArg(key) + " def=" + std::to_string(def) + " => " +
             std::to_string(static_cast<long long>(static_cast<INT>(n))));
    }

    void write(const std::string& file, const Arg& app, const Arg& key, const Arg& value) {
        if (wide_) {
            writeWide(file, wide(app), wide(key), wide(value));
            return;
        }
        BOOL ok =
            WritePrivateProfileStringA(app.get(), key.get(), value.get(), ansiFile(file).c_str());
        line("put " + file + " " + showArg(app) + " " + showArg(key) + " " + showArg(value) +
             " => " + (ok ? "ok" : "failed"));
    }

    void writeWide(const std::string& file, const WArg& app, const WArg& key, const WArg& value) {
        BOOL ok =
            WritePrivateProfileStringW(get(app), get(key), get(value), wideFile(file).c_str());
        line("wput " + file + " " + showArg(app) + " " + showArg(key) + " " + showArg(value) +
             " => " + (ok ? "ok" : "failed"));
    }

    void line(const std::string& s) {
        std::fprintf(out_, "%04d %s\n", ++count_, s.c_str());
    }

private:
    static WArg wide(const Arg& a) {
        return a.null ? WArg() : WArg(widen(a.text));
    }
    static const wchar_t* get(const WArg& a) {
        return a ? a->c_str() : nullptr;
    }

    std::wstring wideFile(const std::string& name) const {
        return folder_.win + L"\\" + sub_ + ascii(name);
    }
    // The 8-bit functions run only in the folder itself, whose name is ASCII.
    std::string ansiFile(const std::string& name) const {
        std::wstring path = wideFile(name);
        return std::string(path.begin(), path.end());
    }

    std::FILE* open(const std::wstring& name, const wchar_t* mode) const {
        std::wstring path = folder_.raw + folder_.rawSeparator + sub_ + name;
#ifdef _WIN32
        return _wfopen(path.c_str(), mode);
#else
        for (wchar_t& c : path) {
            if (c == L'\\') c = folder_.rawSeparator;
        }
        return std::fopen(text::toUtf8(path).c_str(), text::toUtf8(mode).c_str());
#endif
    }

    Folder folder_;
    std::FILE* out_;
    int count_ = 0;
    bool wide_ = false;
    std::wstring sub_;
};

// The lines of the reading file; joined with each of the line ends below.
inline std::vector<std::string> readingLines() {
    return {"orphan=before any section",
            "; leading comment",
            "[General]",
            "Name=Quillet Demo",
            "  Spaced  =  padded value  ",
            "Quoted=\"in quotes\"",
            "QuotedPad=  \" padded in quotes \"  ",
            "Single='single'",
            "Mixed=\"open'",
            "OnlyOpen=\"abc",
            "OnlyClose=abc\"",
            "InnerQ=a \"b\" c",
            "TwoPairs=\"a\" \"b\"",
            "JustQuotes=\"\"",
            "OneQuote=\"",
            "Empty=",
            "Blank=   ",
            "Eq=a=b=c",
            "Long=" + pattern(300),
            "L253=" + pattern(253),
            "L254=" + pattern(254),
            "L255=" + pattern(255),
            "QLong=\"" + pattern(260) + "\"",
            "; comment=1",
            "#hash=2",
            "NoEquals",
            "Tab\t=\tvalue\t",
            "Dup=first",
            "Dup=second",
            "High=caf\xe9",
            "\xc9t\xe9=accent",
            "=emptykey",
            "Semi=value ; not a comment",
            "[  Spaced Section  ]",
            "k=v",
            "[Files]",
            "TotalFiles=3",
            "File1=a.ar",
            "",
            "[general]",
            "Extra=x",
            "Name=second general",
            "[Unclosed",
            "u=1",
            "[Trail] ; comment",
            "t=2",
            "[Last]",
            "end=last line"};
}

inline void readingCases(Runner& r) {
    struct Ending {
        const char* name;
        const char* eol;
        bool finalEol;
    };
    const Ending endings[] = {{"crlf.ini", "\r\n", true},
                              {"lf.ini", "\n", true},
                              {"cr.ini", "\r", true},
                              {"noeol.ini", "\r\n", false}};
    const char* keys[] = {
        "Name",       "name",       "NAME",      " Name ",    "Spaced",    "  Spaced  ", "Quoted",
        "QuotedPad",  "Single",     "Mixed",     "OnlyOpen",  "OnlyClose", "InnerQ",     "TwoPairs",
        "JustQuotes", "OneQuote",   "Empty",     "Blank",     "Eq",        "Long",       "L253",
        "L254",       "L255",       "QLong",     "; comment", "#hash",     "NoEquals",   "Tab",
        "Dup",        "High",       "\xc9t\xe9", "\xe9t\xe9", "",          "Semi",       "Missing",
        "Extra",      "TotalFiles", "orphan",    "end"};
    for (const Ending& e : endings) {
        std::string bytes;
        std::vector<std::string> lines = readingLines();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            bytes += lines[i];
            if (e.finalEol || i + 1 < lines.size()) bytes += e.eol;
        }
        r.putFile(e.name, bytes);

        for (const char* key : keys) r.read(e.name, "General", key, "dflt", 255);
        const char* sections[] = {"general",  "GENERAL",          " General ",
                                  "General ", "Spaced Section",   "  Spaced Section  ",
                                  "Files",    "Unclosed",         "[Unclosed",
                                  "Trail",    "Trail] ; comment", "Last",
                                  "",         "Nowhere"};
        const char* probes[] = {"k", "u", "t", "TotalFiles", "File1", "orphan", "end", "Name"};
        for (const char* section : sections) {
            for (const char* key : probes) r.read(e.name, section, key, "dflt", 255);
        }
    }

    // Buffer sizes around each value's length: too small, exact, larger.
    struct Sized {
        const char* key;
        unsigned length;
    };
    const Sized sized[] = {{"Name", 12},  {"Quoted", 9},  {"Long", 300},
                           {"L254", 254}, {"QLong", 260}, {"Empty", 0}};
    for (const Sized& s : sized) {
        for (int delta : {-2, -1, 0, 1, 2}) {
            long size = static_cast<long>(s.length) + delta;
            if (size >= 0) r.read("crlf.ini", "General", s.key, "dflt", size);
        }
        for (unsigned size : {0u, 1u, 2u, 3u, 255u, 256u}) {
            r.read("crlf.ini", "General", s.key, "dflt", size);
        }
    }

    // The default, when the key, section or file is missing.
    const Arg defaults[] = {"",           "plain",    "  padded  ", "trailing   ",  "   leading",
                            "\"quoted\"", "'single'", "\"open",     " \" both \" ", "tab\t",
                            pattern(300), kNull};
    for (const Arg& def : defaults) {
        for (unsigned size : {255u, 4u, 1u}) {
            r.read("crlf.ini", "General", "Missing", def, size);
        }
        r.read("crlf.ini", "Nowhere", "Name", def, 255);
        r.read("absent.ini", "General", "Name", def, 255);
    }
    r.read("absent.ini", "General", "Name", "dflt", 0);
    r.read("absent.ini", "General", "Name", "dflt", 3);
    r.read("missing\\absent.ini", "General", "Name", "dflt", 255);
}

// Null section: the names of all sections; null key: the names of the keys of
// one section. Both lists are zero-separated and end in a second zero.
inline void listCases(Runner& r) {
    r.putFile("list.ini",
              "[One]\r\na=1\r\n b =2\r\n; c=3\r\nnoeq\r\n\r\n[ Two ]\r\nx=9\r\n[one]\r\nd=4\r\n");
    for (unsigned size : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 8u, 12u, 13u, 14u, 15u, 16u, 255u}) {
        r.read("list.ini", kNull, "a", "dflt", size);
        r.read("list.ini", "One", kNull, "dflt", size);
    }
    r.read("list.ini", "ONE", kNull, "dflt", 255);
    r.read("list.ini", "Two", kNull, "dflt", 255);
    r.read("list.ini", "Nowhere", kNull, "dflt", 255);
    r.read("list.ini", kNull, kNull, "dflt", 255);
    r.read("crlf.ini", kNull, "a", "dflt", 1000);
    r.read("crlf.ini", "General", kNull, "dflt", 1000);
    r.read("crlf.ini", "", kNull, "dflt", 1000);
    r.read("crlf.ini", "Unclosed", kNull, "dflt", 1000);
    r.read("crlf.ini", "Trail", kNull, "dflt", 1000);
    r.putFile("list2.ini", "[Empty]\r\n[Comments]\r\n; only=1\r\nnoeq\r\n[]\r\nk=v\r\n");
    r.read("list2.ini", kNull, "a", "dflt", 255);
    for (const char* section : {"Empty", "Comments", ""}) {
        r.read("list2.ini", section, kNull, "dflt", 255);
        r.read("list2.ini", section, "k", "dflt", 255);
    }
    // Which characters count as blanks, and where a section name ends.
    r.putFile("blanks.ini",
              "[B]\r\nnbsp=\xa0x\xa0\r\nvt=\vx\v\r\nff=\fx\f\r\n\xa0lead=1\r\n"
              "[x]y]\r\nxy=1\r\n[ [z] ]\r\nz=1\r\n");
    for (const char* key : {"nbsp", "vt", "ff", "lead", "\xa0lead"}) {
        r.read("blanks.ini", "B", key, "dflt", 255);
    }
    r.read("blanks.ini", kNull, "a", "dflt", 255);
    r.read("blanks.ini", "x]y", "xy", "dflt", 255);
    r.read("blanks.ini", "x", "xy", "dflt", 255);
    r.read("blanks.ini", "[z", "z", "dflt", 255);
    r.read("absent.ini", kNull, "a", "dflt", 255);
    r.read("absent.ini", "One", kNull, "dflt", 255);
    r.read("absent.ini", "One", kNull, kNull, 255);
    for (unsigned size : {1u, 2u, 3u}) r.read("absent.ini", "One", kNull, kNull, size);
    for (const char* section : {"Empty", "Comments", "Nowhere"}) {
        r.read("list2.ini", section, kNull, kNull, 255);
    }
    r.read("list.ini", "One", kNull, kNull, 3);
    r.read("list.ini", "Two", kNull, kNull, 255);
}

inline void numberCases(Runner& r) {
    const char* values[] = {"12",
                            "12abc",
                            "abc",
                            "",
                            "  42",
                            "42  ",
                            "\t9",
                            "-7",
                            "+7",
                            "- 7",
                            "--7",
                            "+-7",
                            "0x1F",
                            "0X1f",
                            "0x",
                            "0xZ",
                            "0x7fffffff",
                            "0xffffffff",
                            "0x100000000",
                            "0777",
                            "007",
                            "2147483647",
                            "2147483648",
                            "4294967295",
                            "4294967296",
                            "99999999999",
                            "-2147483648",
                            "-2147483649",
                            "-4294967295",
                            "\"12\"",
                            "'5'",
                            "\" 8 \"",
                            "1 2",
                            "3.9",
                            "1e3",
                            "32767",
                            "32768",
                            "-32769",
                            "65536",
                            "\"-3\"",
                            " \"4\" ",
                            "0",
                            "-0",
                            "+",
                            "-0x10",
                            "0x-1",
                            "\" \t5\"",
                            "\"\"",
                            "0x1g",
                            "x1",
                            "00000000000000000000000000005",
                            "000000000000000000000000000005",
                            "0000000000000000000000000000005",
                            "0000000000000000000000000000000000000000000000000000000000000000005"};
    std::string bytes = "[Numbers]\r\n";
    for (std::size_t i = 0; i < std::size(values); ++i) {
        bytes += "v" + std::to_string(i) + "=" + values[i] + "\r\n";
    }
    r.putFile("numbers.ini", bytes);
    for (std::size_t i = 0; i < std::size(values); ++i) {
        std::string key = "v" + std::to_string(i);
        r.line("value " + key + " = \"" + show(values[i]) + "\"");
        r.readInt("numbers.ini", "Numbers", key.c_str(), 0);
        r.readInt("numbers.ini", "numbers", key.c_str(), -1);
    }
    r.readInt("crlf.ini", "General", "NoEquals", 41);
    r.readInt("crlf.ini", "General", "Blank", 42);
    r.readInt("numbers.ini", "Numbers", "Missing", 77);
    r.readInt("numbers.ini", "Numbers", "Missing", -5);
    r.readInt("numbers.ini", "Nowhere", "v0", 3);
    r.readInt("absent.ini", "Numbers", "v0", 0);
    r.readInt("absent.ini", "Numbers", "v0", -32768);
    r.readInt("numbers.ini", kNull, "v0", 6);
    r.readInt("numbers.ini", "Numbers", kNull, 6);
}

// One write sequence: a starting file (or none), writes and reads, and then the
// file as they leave it.
struct Step {
    bool isWrite;
    Arg app, key, value;
    unsigned size;
};
inline Step put(Arg app, Arg key, Arg value) {
    return {true, app, key, value, 0};
}
inline Step get(Arg app, Arg key, unsigned size = 255) {
    return {false, app, key, "dflt", size};
}

struct Sequence {
    const char* start;  // null: no file
    std::vector<Step> steps;
};

inline void writeCases(Runner& r) {
    const char* small = "[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\nz=3\r\n";
    const std::vector<Sequence> sequences = {
        // Creating a file, then a key, then a section.
        {nullptr,
         {put("S", "k", "v"), get("S", "k"), put("S", "k2", "v2"), put("T", "a", "b"),
          get("s", "K2")}},
        // Replacing values: longer, shorter, same, through another case of the names.
        {small, {put("A", "x", "100"), get("A", "x")}},
        {small, {put("A", "y", ""), get("A", "y")}},
        {small, {put("a", "X", "11"), get("A", "x")}},
        {small, {put("A", "x", "1")}},
        {small, {put("B", "z", "3"), put("B", "z", "4")}},
        // Appending keys and sections.
        {small, {put("A", "w", "new"), get("A", "w")}},
        {small, {put("B", "w", "new")}},
        {small, {put("C", "c", "sect"), get("C", "c")}},
        {small, {put(" A ", " v ", " spaced "), get("A", "v")}},
        {small, {put("A", "q", "\"quoted\""), get("A", "q")}},
        {small, {put("A", "e", ""), get("A", "e")}},
        {small, {put("A", "h", "caf\xe9"), get("A", "h")}},
        {small, {put("A", "crlf", "one\r\ntwo"), get("A", "crlf")}},
        {small, {put("A", "long", pattern(300)), get("A", "long"), get("A", "long", 300)}},
        // Deleting keys and sections, present and missing.
        {small, {put("A", "x", kNull), get("A", "x"), get("A", "y")}},
        {small, {put("A", "nokey", kNull)}},
        {small, {put("A", kNull, kNull), get("A", "y"), get("B", "z")}},
        {small, {put("b", kNull, "ignored"), get("B", "z")}},
        {small, {put("Nowhere", kNull, kNull)}},
        {small, {put("Nowhere", "k", kNull)}},
        {small, {put(kNull, kNull, kNull)}},
        {small, {put(kNull, "k", "v")}},
        {small, {put("", "k", "v"), get("", "k")}},
        {small, {put("A", "", "v"), get("A", "")}},
        {nullptr, {put("A", "x", kNull)}},
        {nullptr, {put("A", kNull, kNull)}},
        // Line ends other than CR LF, and a last line without one.
        {"[A]\nx=1\n[B]\nz=3\n", {put("A", "x", "5"), put("A", "n", "6"), get("B", "z")}},
        {"[A]\nx=1\n", {put("A", "x", "1")}},
        {"[A]\r\nx=1", {put("A", "y", "2")}},
        {"[A]\r\nx=1", {put("B", "y", "2")}},
        // Comments, blank lines and untidy lines kept or rewritten.
        {"; top\r\n[A]\r\n; inside\r\nx=1\r\n\r\n; between\r\n[B]\r\n",
         {put("A", "x", "2"), put("A", "n", "3"), put("B", "m", "4")}},
        {"  [ A ]  \r\n  x  =  1  \r\nnoeq\r\n  \r\n", {put("A", "y", "2"), get("A", "x")}},
        {"  [ A ]  \r\n  x  =  1  \r\n", {put("A", "x", "9")}},
        {"top=1\r\n[A]\r\nx=1\r\n", {put("A", "x", "2"), put("", "top", "3")}},
        // Duplicates: which one a write changes.
        {"[A]\r\nd=1\r\nd=2\r\n", {put("A", "d", "3"), get("A", "d")}},
        {"[A]\r\nx=1\r\n[B]\r\n[a]\r\ny=2\r\n", {put("A", "y", "3"), put("a", "n", "4")}},
        // Several writes and reads in turn.
        {nullptr,
         {put("Files", "TotalFiles", "2"), put("Files", "File1", "a.ar"),
          put("Files", "File2", "b.ar"), put("Files", "TotalFiles", "3"),
          put("Files", "File3", "c.ar"), get("Files", "File2"), put("Files", "File2", kNull),
          get("Files", "File2"), put("Other", "k", "v"), put("Files", "File4", "d.ar")}},
        {small, {put("A", " x ", "5"), put("A", "y ", "6"), put(" C ", " c ", " 7 ")}},
        {small, {put("A", "x", " 1")}},
        {small, {put("A", "x", "1 ")}},
        {"[A]\r\nx=abc\r\n\r\n", {put("A", "x", "ABC")}},
        {small, {put("A", "x", "   "), get("A", "x")}},
        {small, {put("A", "a=b", "v"), get("A", "a")}},
        {"[A]\r\nnoeq\r\n; c\r\n", {put("A", "noeq", "1"), put("A", "; c", "2")}},
        {"[A]\r\nx=1\r\n", {put("A", "x", "\"1\""), get("A", "x")}},
        {small, {put(" C ", "k", "v"), get("C", "k"), put("C", "k2", "v2"), get(" C", "k2")}},
        {"[A]\r\nx=1\r\n[a]\r\ny=2\r\n[B]\r\n", {put("A", kNull, kNull), get("a", "y")}},
        {"[A]\r\nx=1\r\nx=2\r\n", {put("A", "x", kNull), get("A", "x")}},
        {"", {put("A", "x", "1")}},
        {"\r\n\r\n", {put("A", "x", "1")}},
        {"[A]\r\n", {put("A", "x", "1")}},
        {"[A]\r\n\r\n\r\n[B]\r\n\r\n", {put("A", "x", "1"), put("B", "y", "2")}},
    };
    int index = 0;
    for (const Sequence& s : sequences) {
        std::string name = "w" + std::to_string(++index) + ".ini";
        r.line("sequence " + name + (s.start ? " from \"" + show(s.start) + "\"" : " (no file)"));
        if (s.start) r.putFile(name, s.start);
        for (const Step& step : s.steps) {
            if (step.isWrite) {
                r.write(name, step.app, step.key, step.value);
            } else {
                r.read(name, step.app, step.key, "dflt", step.size);
            }
        }
        r.printFile(name);
    }
    {
        std::string bytes;
        for (const std::string& l : readingLines()) bytes += l + "\r\n";
        r.line("sequence big.ini from the reading file");
        r.putFile("big.ini", bytes);
        r.write("big.ini", "Files", "File2", "b.ar");
        r.read("big.ini", "General", kNull, "dflt", 1000);
        r.printFile("big.ini");
    }
    r.write("missing\\w.ini", "A", "x", "1");
    r.write("", "A", "x", "1");
}

// Names and values outside the ANSI code page, and files that are not 8-bit
// text: which form a file is read and written in, and what each family sees.
inline void wideCases(Runner& r) {
    const std::wstring cyr = L"\u0422\u0430\u043a\u0441\u0456";  // five Cyrillic letters
    const std::wstring wideLatin = L"\uff50\uff4b\uff47";        // full-width letters
    const std::wstring latin = L"caf\u00e9 \u20ac";              // held by the code page

    // A new file is 8-bit text: held characters as their bytes, others as "?".
    r.line("sequence wide1.ini (no file)");
    r.writeWide("wide1.ini", L"install.ini", L"Name", latin);
    r.writeWide("wide1.ini", L"install.ini", L"Readme", cyr + L".rtf");
    r.writeWide("wide1.ini", cyr, cyr, L"v");
    r.readWide("wide1.ini", L"install.ini", L"Name", L"dflt", 255);
    r.readWide("wide1.ini", L"install.ini", L"Readme", L"dflt", 255);
    r.readWide("wide1.ini", cyr, cyr, L"dflt", 255);
    r.readWide("wide1.ini", L"?????", L"?????", L"dflt", 255);
    r.readWide("wide1.ini", L"install.ini", L"Missing", cyr, 255);
    r.read("wide1.ini", "install.ini", "Name", "dflt", 255);
    r.printFile("wide1.ini");

    // A file in UTF-16 (little or big endian, with its mark) stays UTF-16 and
    // holds every character; names match without regard to ASCII case only.
    const std::string le = std::string("\xff\xfe", 2) +
                           std::string("[\0S\0]\0\r\0\n\0k\0=\0\x22\x04\x30\x04\r\0\n\0", 22);
    const std::string be = std::string("\xfe\xff", 2) +
                           std::string("\0[\0S\0]\0\r\0\n\0k\0=\x04\x22\x04\x30\0\r\0\n", 22);
    for (const auto& [name, bytes] : {std::pair{"utf16le.ini", le}, std::pair{"utf16be.ini", be}}) {
        r.line(std::string("sequence ") + name + " from \"" + show(bytes) + "\"");
        r.putFile(name, bytes);
        r.readWide(name, L"s", L"K", L"dflt", 255);
        r.read(name, "S", "k", "dflt", 255);
        r.writeWide(name, L"S", L"k", cyr);
        r.writeWide(name, cyr, L"K\u00e9", wideLatin);
        r.readWide(name, cyr, L"k\u00e9", L"dflt", 255);
        r.readWide(name, cyr, L"K\u00c9", L"dflt", 255);
        r.write(name, "S", "a", "caf\xe9");
        r.readWide(name, L"S", L"a", L"dflt", 255);
        r.printFile(name);
    }

    // A file that holds only the UTF-16 mark (how a program makes a new file
    // UTF-16) takes its first section and keys in UTF-16, and stays so.
    const std::string mark("\xff\xfe", 2);
    const std::wstring pakPath = L"C:\\\u041f\u0430\u043a\u0435\u0442\\" + cyr + L".ar";
    r.line("sequence mark.ini from \"" + show(mark) + "\"");
    r.putFile("mark.ini", mark);
    r.readWide("mark.ini", L"Files", L"File1", L"dflt", 255);
    r.writeWide("mark.ini", L"Files", L"File1", pakPath);
    r.writeWide("mark.ini", L"install.ini", L"Readme", cyr + L".rtf");
    r.writeWide("mark.ini", L"Files", L"File2", L"C:\\Source\\" + wideLatin + L".ar");
    r.writeWide("mark.ini", L"Files", L"File2", L"C:\\Source\\" + cyr + L"\\cabs.ar");
    r.write("mark.ini", "Files", "File3", "caf\xe9");
    r.readWide("mark.ini", L"files", L"FILE1", L"dflt", 255);
    r.readWide("mark.ini", L"Files", L"File2", L"dflt", 255);
    r.readWide("mark.ini", L"Files", L"File3", L"dflt", 255);
    r.readWide("mark.ini", L"install.ini", L"Readme", L"dflt", 255);
    r.read("mark.ini", "Files", "File2", "dflt", 255);
    r.writeWide("mark.ini", L"Files", L"File3", WArg());
    r.printFile("mark.ini");
    r.lookUp("mark.ini", L"Files", {L"File1", L"File2", L"File3"}, L"dflt", 255);

    // A file that starts with the UTF-8 mark.
    const std::string utf8 = "\xef\xbb\xbf[S]\r\nk=\xd0\xa2\xd0\xb0\r\n";
    r.line("sequence utf8.ini from \"" + show(utf8) + "\"");
    r.putFile("utf8.ini", utf8);
    r.readWide("utf8.ini", L"S", L"k", L"dflt", 255);
    r.read("utf8.ini", "S", "k", "dflt", 255);
    r.writeWide("utf8.ini", L"S", L"n", cyr);
    r.readWide("utf8.ini", L"S", L"n", L"dflt", 255);
    r.printFile("utf8.ini");

    // The code page's own 8-bit characters, and its five unassigned bytes.
    r.line("sequence high.ini (no file)");
    r.write("high.ini", "A", "h", "\x80\x81\x8d\x8f\x90\x9d\x9f\xe9\xff");
    r.read("high.ini", "A", "h", "dflt", 255);
    r.readWide("high.ini", L"A", L"h", L"dflt", 255);
    r.writeWide("high.ini", L"A", L"w", L"\x81\x9d\x80\xa0");
    r.read("high.ini", "A", "w", "dflt", 255);
    r.printFile("high.ini");

    // Buffer sizes count characters.
    r.putFile("sized.ini", "[A]\r\nq=\"quoted\"\r\n");
    for (unsigned size : {0u, 1u, 2u, 6u, 7u, 8u, 255u}) {
        r.readWide("sized.ini", L"A", L"q", L"dflt", size);
        r.readWide("sized.ini", WArg(), L"q", L"dflt", size);
    }
}

// Text as UTF-16 bytes, little or big endian, with its byte-order mark.
inline std::string utf16(const std::wstring& text, bool bigEndian) {
    std::string out = bigEndian ? "\xfe\xff" : "\xff\xfe";
    for (wchar_t c : text) {
        char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>((c >> 8) & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

// A section read once and its keys looked up, against the key reads: hostile
// sections of the kind a package's Files may be.
inline void sectionCases(Runner& r) {
    struct Case {
        const char* file;
        std::string bytes;
        std::vector<std::string> keys;
        const char* section = "Files";
    };
    const std::string p300 = pattern(300);
    const std::vector<std::string> numbered = {"File1", "File2",  "File3",  "File4",
                                               "File5", "File6",  "File7",  "File8",
                                               "File9", "File10", "Missing"};
    const std::vector<Case> cases = {
        {"s_dup.ini",
         "[Files]\r\nFile1=first.ar\r\nFile1=second.ar\r\nfile2=small.ar\r\nFILE2=caps.ar\r\n"
         "File3=\r\nFile3=after empty.ar\r\n",
         numbered},
        {"s_quotes.ini",
         "[Files]\r\nFile1=\"quoted.ar\"\r\nFile2='single.ar'\r\nFile3=\"mixed.ar'\r\n"
         "File4=\"open.ar\r\nFile5=close.ar\"\r\nFile6=  \"  padded  \"  \r\nFile7=\"\"\r\n"
         "File8=\"\r\nFile9=a \"b\" c\r\nFile10=\"a\" \"b\"\r\n",
         numbered},
        {"s_case.ini",
         "[Files]\r\nFile1=one.ar\r\nfILE2=two.ar\r\n\xc9t\xe9=accent.ar\r\n"
         "\xe9t\xe9=small accent.ar\r\n",
         {"File1", "file1", "FILE1", "fIlE1", "File2", "FILE2", "\xc9t\xe9", "\xe9t\xe9",
          "\xc9T\xc9", "\xe9T\xe9"}},
        {"s_blanks.ini",
         "[Files]\r\n  File1  =  spaced.ar  \r\n\tFile2\t=\ttab.ar\t\r\n"
         "File3=\xa0nbsp.ar\xa0\r\n\vFile4\f=\fvt.ar\v\r\nFile5 = a  b \r\n"
         "File6=   \r\nFile 7=inner blank.ar\r\n",
         {"File1", " File1 ", "\tFile1\t", "File2", "File3", "File4", "File5", "File6", "File 7",
          "File7", "File  7"}},
        {"s_long.ini",
         "[Files]\r\nFile1=" + p300 + "\r\nFile2=" + pattern(253) + "\r\nFile3=" + pattern(254) +
             "\r\nFile4=" + pattern(255) + "\r\nFile5=\"" + pattern(252) + "\"\r\nFile6=\"" +
             pattern(253) + "\"\r\nFile7=\"" + pattern(254) + "\"\r\nFile8=\"" + pattern(255) +
             "\"\r\nFile9='" + p300 + "'\r\n",
         numbered},
        {"s_numbers.ini",
         "[Files]\r\nFile010=zero ten.ar\r\nFile10=ten.ar\r\nFile01=zero one.ar\r\n"
         "File+1=plus.ar\r\nFile1=one.ar\r\n",
         {"File10", "File010", "File1", "File01", "File001", "File+1", "File 10", "File100",
          "File0", "File"}},
        {"s_twice.ini",
         "[Files]\r\nFile1=first section.ar\r\n[Other]\r\nFile2=other.ar\r\n[files]\r\n"
         "File1=second section.ar\r\nFile2=second.ar\r\n[ Files ]\r\nFile3=third.ar\r\n",
         {"File1", "File2", "File3"}},
        {"s_noeq.ini",
         "[Files]\r\nFile1\r\nFile1=after a bare name.ar\r\nFile2=before a bare name.ar\r\n"
         "File2\r\nFile3 \r\n=no name.ar\r\nFile4==two equals.ar\r\nFile5=a=b\r\n",
         {"File1", "File2", "File3", "", " ", "File4", "File5"}},
        {"s_comments.ini",
         "; File1=top comment.ar\r\n[Files]\r\n; File1=commented.ar\r\nFile1=real.ar\r\n"
         ";File2=c.ar\r\n#File3=hash.ar\r\nFile4=value ; not a comment\r\n; File5\r\n"
         "File5=five.ar\r\n",
         {"File1", "; File1", ";File2", "File2", "#File3", "File3", "File4", "; File5", "File5"}},
        {"s_lines.ini",
         "\r\n\r\n[Files]\r\n\r\nFile1=a.ar\r\n   \r\n\nFile2=b.ar\rFile3=c.ar\n"
         "File4=d\r.ar\r\n\t\r\nFile5=e.ar",
         {"File1", "File2", "File3", "File4", ".ar", "File5"}},
        {"s_sections.ini",
         "before=1\r\n[ Files ] ; trail\r\nFile1=spaced section.ar\r\n[Files\r\nFile2=x\r\n"
         "[Last]\r\nFile1=last.ar\r\n",
         {"File1", "File2", "[Files", "before"}},
    };
    for (const Case& c : cases) r.putFile(c.file, c.bytes);
    for (const Case& c : cases) {
        std::vector<std::wstring> keys;
        for (const std::string& k : c.keys) keys.push_back(widen(k));
        r.lookUp(c.file, widen(c.section), keys, L"", 255);
    }
    // Other section names, defaults and buffer sizes.
    const std::vector<std::wstring> some = {L"File1", L"File2", L"File3", L"Missing"};
    for (const wchar_t* section : {L"files", L"FILES", L" Files ", L"Files ", L"Nowhere", L""}) {
        r.lookUp("s_twice.ini", section, some, L"dflt", 255);
    }
    r.lookUp("s_sections.ini", L"", {L"before", L"File1"}, L"", 255);
    r.lookUp("s_sections.ini", L"Files", {L"File1", L"File2"}, L"", 255);
    for (const std::wstring& def :
         {std::wstring(L"plain"), std::wstring(L"trailing   "), std::wstring(L"  leading"),
          std::wstring(L"\"quoted\""), std::wstring(L"'single'"), std::wstring(L"tab\t"),
          widen(p300)}) {
        r.lookUp("s_dup.ini", L"Files", {L"Missing", L"File1"}, def, 255);
        r.lookUp("s_dup.ini", L"Nowhere", {L"File1"}, def, 255);
        r.lookUp("s_absent.ini", L"Files", {L"File1"}, def, 255);
    }
    std::vector<std::wstring> longKeys;
    for (const std::string& k : numbered) longKeys.push_back(widen(k));
    for (unsigned size : {0u, 1u, 2u, 3u, 10u, 252u, 253u, 254u, 255u, 256u, 257u, 302u}) {
        r.lookUp("s_long.ini", L"Files", longKeys, L"dflt", size);
        r.lookUp("s_quotes.ini", L"Files", longKeys, L"dflt", size);
    }

    // Files in UTF-16 (both byte orders) and UTF-8, with names and values outside
    // the ANSI code page.
    const std::wstring cyr = L"\u0422\u0430\u043a\u0441\u0456";
    const std::wstring content = L"[Files]\r\nFile1=" + cyr +
                                 L".ar\r\nfile1=second.ar\r\nFile2=\"" + cyr + L"\"\r\n" + cyr +
                                 L"=key.ar\r\nK\u00e9=\u00e9.ar\r\n";
    r.putFile("s_utf16le.ini", utf16(content, false));
    r.putFile("s_utf16be.ini", utf16(content, true));
    r.putFile("s_utf8.ini", "\xef\xbb\xbf" + text::toUtf8(content));
    for (const char* file : {"s_utf16le.ini", "s_utf16be.ini", "s_utf8.ini"}) {
        r.lookUp(file, L"files", {L"File1", L"File2", cyr, L"K\u00e9", L"K\u00c9", L"k\u00e9"}, L"",
                 255);
    }

    // A long section, its keys out of order and with gaps.
    std::string many = "[Files]\r\n";
    std::vector<std::wstring> manyKeys;
    for (int i = 150; i >= 1; --i) {
        if (i % 7 != 0) many += "File" + std::to_string(i) + "=f" + std::to_string(i) + ".ar\r\n";
        if (i % 5 == 0) many += "file" + std::to_string(i) + "=again.ar\r\n";
    }
    for (int i = 1; i <= 151; ++i) manyKeys.push_back(L"File" + std::to_wstring(i));
    r.putFile("s_many.ini", many);
    r.lookUp("s_many.ini", L"Files", manyKeys, L"", 255);
}

inline void runAll(Runner& r) {
    readingCases(r);
    listCases(r);
    numberCases(r);
    writeCases(r);
    wideCases(r);
    sectionCases(r);
    // Everything again through the wide functions, in a folder whose name the
    // ANSI code page cannot hold.
    r.useWide(L"\u041f\u0430\u043a\u0435\u0442");
    readingCases(r);
    listCases(r);
    numberCases(r);
    writeCases(r);
    sectionCases(r);
}

}  // namespace profilecases
