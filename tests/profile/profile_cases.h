// The cases of the private-profile comparison: one fixed list of reads, number
// reads and write sequences, run against whichever GetPrivateProfileStringA,
// GetPrivateProfileIntA and WritePrivateProfileStringA the including program is
// linked with (the host build's, or Windows' own under Wine). Every case prints
// one line, and each write sequence the bytes of the file it leaves, so two runs
// agree exactly when the two sets of functions behave alike.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/profile.h"

namespace profilecases {

// Where the cases keep their files: `win` is the folder as the profile functions
// see it (a Windows path), `raw` the same folder as fopen sees it.
struct Folder {
    std::string win;
    std::string raw;
    char rawSeparator;

    std::string winFile(const std::string& name) const { return win + "\\" + name; }
    std::string rawFile(const std::string& name) const { return raw + rawSeparator + name; }
};

// A text argument that may be a null pointer.
struct Arg {
    bool null = false;
    std::string text;

    Arg(const char* s) : null(s == nullptr), text(s ? s : "") {}
    Arg(std::string s) : text(std::move(s)) {}
    const char* get() const { return null ? nullptr : text.c_str(); }
};
inline const Arg kNull{nullptr};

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

inline std::string showArg(const Arg& a) {
    return a.null ? "(null)" : "\"" + show(a.text) + "\"";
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

    void putFile(const std::string& name, const std::string& bytes) const {
        std::FILE* f = std::fopen(folder_.rawFile(name).c_str(), "wb");
        if (!f) return;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    // The file's bytes, one output line per line of the file.
    void printFile(const std::string& name) {
        std::FILE* f = std::fopen(folder_.rawFile(name).c_str(), "rb");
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

    // The buffer is filled with '#' first, so the line shows every byte written:
    // the result and the buffer up to two bytes past it.
    void read(const std::string& file, const Arg& app, const Arg& key, const Arg& def,
              unsigned size) {
        std::vector<char> buf(size + 4, '#');
        DWORD n = GetPrivateProfileStringA(app.get(), key.get(), def.get(), buf.data(), size,
                                           folder_.winFile(file).c_str());
        std::size_t shown = std::min<std::size_t>(size, static_cast<std::size_t>(n) + 2);
        line("str " + file + " " + showArg(app) + " " + showArg(key) + " def=" + showArg(def) +
             " size=" + std::to_string(size) + " => " + std::to_string(n) + " [" +
             show(std::string(buf.data(), shown)) + "]");
    }

    void readInt(const std::string& file, const Arg& app, const Arg& key, int def) {
        UINT n = GetPrivateProfileIntA(app.get(), key.get(), def, folder_.winFile(file).c_str());
        line("int " + file + " " + showArg(app) + " " + showArg(key) +
             " def=" + std::to_string(def) + " => " +
             std::to_string(static_cast<long long>(static_cast<INT>(n))));
    }

    void write(const std::string& file, const Arg& app, const Arg& key, const Arg& value) {
        BOOL ok = WritePrivateProfileStringA(app.get(), key.get(), value.get(),
                                             folder_.winFile(file).c_str());
        line("put " + file + " " + showArg(app) + " " + showArg(key) + " " + showArg(value) +
             " => " + (ok ? "ok" : "failed"));
    }

    void line(const std::string& s) { std::fprintf(out_, "%04d %s\n", ++count_, s.c_str()); }

private:
    Folder folder_;
    std::FILE* out_;
    int count_ = 0;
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

inline void runAll(Runner& r) {
    readingCases(r);
    listCases(r);
    numberCases(r);
    writeCases(r);
}

}  // namespace profilecases
