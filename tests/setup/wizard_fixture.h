// One run of the installer's wizard per test, on a fresh machine (SetupMachine).
// Helpers script the user along the road of an installation and take snapshots
// of folders, so a test can say "the game folder is exactly as it was".
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "platform/text.h"
#include "setup/Utility.h"
#include "setup/frmAR1.h"
#include "setup/frmAR2.h"
#include "setup/frmAR3.h"
#include "setup/frmAR4.h"
#include "setup/frmAR5a.h"
#include "setup/frmAR6.h"
#include "setup/frmARDetails.h"
#include "setup/frmReadme.h"
#include "setup_fixture.h"

inline ui::Form* welcomePage() {
    return frmAR1.ifLoaded();
}
inline ui::Form* detailsPage() {
    return frmARDetails.ifLoaded();
}
inline ui::Form* webSitePage() {
    return frmAR2.ifLoaded();
}
inline ui::Form* destinationPage() {
    return frmAR3.ifLoaded();
}
inline ui::Form* reviewPage() {
    return frmAR4.ifLoaded();
}
inline ui::Form* progressPage() {
    return frmAR5a.ifLoaded();
}
inline ui::Form* finishPage() {
    return frmAR6.ifLoaded();
}

// Every file and folder below a host folder, with each file's bytes.
using Snapshot = std::map<std::string, std::string>;

inline std::string readHostFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline Snapshot snapshot(const std::filesystem::path& folder) {
    Snapshot out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
        std::string rel = std::filesystem::relative(e.path(), folder).generic_string();
        out[rel] = e.is_directory() ? std::string("<folder>") : readHostFile(e.path());
    }
    return out;
}

// A package's settings; the defaults make the Downtown Cabs package for
// Midtown Madness 2 with two files and a short readme delay. A key whose value
// is std::nullopt is left out of install.ini.
struct Package {
    std::string name = "Downtown Cabs";
    std::optional<std::string> www = "www.example.org";
    std::optional<std::string> readme = "readme.txt";
    std::optional<std::string> timer = "2";
    std::string mmType = "2";
    std::string totalFiles = " 2";
    std::string files = "File1=cabs.ar\r\nFile2=cabs_sound.ar\r\n";
};

class WizardRun : public SetupMachine {
protected:
    void writePackage(const Package& p = {}) {
        auto key = [](const char* k, const std::optional<std::string>& v) {
            return v ? std::string(k) + "=" + *v + "\r\n" : std::string();
        };
        writeFile(L"C:\\Package\\install.ini",
                  "[install.ini]\r\nName=" + p.name +
                      "\r\nCopyright=Free for personal use\r\nAuthor=J. Doe\r\n" +
                      key("WWW", p.www) + "AuthEmail=j.doe@example.org\r\n" +
                      key("Readme", p.readme) + "mmType=" + p.mmType + "\r\n" +
                      key("Timer", p.timer) + "TotalFiles=" + p.totalFiles +
                      "\r\n[ProgressBar]\r\nSmooth=True\r\n[Files]\r\n" + p.files);
        writeFile(L"C:\\Package\\readme.txt", "Drive safely.\r\n");
        writeFile(L"C:\\Package\\cabs.ar", arFile("cabs", 3000));
        writeFile(L"C:\\Package\\cabs_sound.ar", arFile("cabs_sound", 5000));
    }

    // Recognisable bytes of a given length.
    static std::string arFile(const std::string& tag, size_t length) {
        std::string bytes = "QUILLET-TEST-AR " + tag + "\n";
        for (size_t i = 0; bytes.size() < length; ++i)
            bytes += static_cast<char>((i * 7 + 3) % 251);
        bytes.resize(length);
        return bytes;
    }

    // --- the scripted user along the road ------------------------------------
    // Next on the readme gate as soon as the countdown is over.
    void nextAfterCountdown() {
        s->when(
            "readme Next",
            [] {
                FrmReadme* r = frmReadme.ifLoaded();
                return r && r->visible() && r->cmdNext.caption() == L"&Next -->";
            },
            [] { frmReadme->cmdNext.click(); });
    }
    // Opens `folder` in the destination page's folder list, one level at a time,
    // as a user double-clicks down the tree.
    static void openFolder(FrmAR3& page, const std::wstring& folder) {
        size_t pos = 3;
        while (true) {
            size_t next = folder.find(L'\\', pos);
            std::wstring step = folder.substr(0, next);
            ASSERT_EQ(page.Dir1.userOpen(page.Dir1.indexOfPath(step)).ok(), true)
                << "cannot open " << text::toUtf8(step);
            if (next == std::wstring::npos) break;
            pos = next + 1;
        }
    }
    // Next from the readme gate to the review page, opening `destination` on the
    // destination page.
    void roadToReview(const std::wstring& destination) {
        nextAfterCountdown();
        s->click(welcomePage, "cmdNext");
        s->click(webSitePage, "cmdNext");
        s->onForm(destinationPage,
                  [destination](ui::Form& f) { openFolder(static_cast<FrmAR3&>(f), destination); });
        s->click(destinationPage, "cmdNext");
    }
    // The whole installation into `destination`, ending at the finish page.
    void roadToFinish(const std::wstring& destination) {
        roadToReview(destination);
        s->click(reviewPage, "cmdNext");
    }

    void runInstaller() { s->run(Main); }
};
