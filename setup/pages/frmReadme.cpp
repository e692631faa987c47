#include "setup/pages/frmReadme.h"

#include "common/Descriptor.h"
#include "common/ErrorReport.h"
#include "common/INIFuncs.h"
#include "common/MessageBoxes.h"
#include "common/ProgressStyle.h"
#include "common/SafePath.h"
#include "platform/program.h"
#include "platform/system.h"
#include "platform/text.h"
#include "setup/package/Integrity.h"
#include "setup/pages/Utility.h"
#include "setup/pages/frmAR1.h"

ui::FormSlot<FrmReadme> frmReadme;

namespace {

const std::wstring Cancel = L"&Cancel";
const std::wstring Next = L"&Next -->";
const std::wstring DoneLine =
    L"After you've read the author's readme, you may click Next to continue.";

// The countdown line for n seconds still to wait: a leading zero below 10, and
// the singular for the last second.
std::wstring CountdownLine(int n, bool atLoad) {
    std::wstring number = text::dec(n);
    std::wstring unit = L" seconds.";
    if (!atLoad && n < 10) {
        number = text::join({"0", number});
        if (n == 1) unit = L" second.";
    }
    return text::join({"You may continue in ", number, unit, "  Please read the author's readme!"});
}

}  // namespace

FrmReadme::FrmReadme() : ui::Form("frmReadme", L"Author's Readme - Quillet 2.0", 9555, 6585) {
    closeBox = true;
    programIcon = true;
    lblReadme.autoSize = true;
    cmdNext.setVisible(false);
    defaultButton = &cmdNext;  // no cancel button: Esc does nothing here
    onLoad = ui::handler<&FrmReadme::Form_Load>(this);
    // No other window is open while the gate is shown, so its close box ends the
    // installer before anything is installed, as a confirmed Cancel does.
    onQueryUnload = [](bool&, ui::UnloadMode mode) {
        if (mode == ui::UnloadMode::CloseBox) ui::setExitCode(ExitCancelled);
    };
    tmrLegal.onTick = ui::handler<&FrmReadme::tmrLegal_Timer>(this);
    cmdNext.onClick = ui::handler<&FrmReadme::cmdNext_Click>(this);
}

void FrmReadme::Form_Load() {
    State.SmoothSetting =
        ReadIniString(IniPath(), desc::ProgressBarSection, desc::Smooth, L"False");
    ApplyProgressStyle(pgbStatus, State.SmoothSetting);

    if (ReadIniString(IniPath(), desc::Main, desc::Timer, L"").empty()) {
        SecondsLeft = 30;
    } else {
        int16_t delay = ReadSmallNumber(desc::Timer);
        // A delay of 0 or less would never count down to 0: there is nothing to wait for.
        SecondsLeft = delay > 0 ? delay : int16_t{0};
    }

    pgbStatus.setMax(SecondsLeft);
    pgbStatus.setValue(SecondsLeft);
    pgbStatus.setMin(0);
    lblLegal.setCaption(CountdownLine(SecondsLeft, true));
    setCaption(ProductTitle);
    cmdNext.setVisible(true);

    LoadReadme();

    if (SecondsLeft == 0) CountdownDone();
}

namespace {

// What the gate refuses before it reads the readme: a package folder without
// install.ini (there is no package to install), a Readme key that is empty, and
// a Readme that names anything but a file below the package folder.
void RefuseUnnamedReadme() {
    if (State.Packed.empty() && !sys::fileExists(IniPath())) {
        ReportError(
            sys::errFileNotFound,
            text::join({"There is no install.ini in the folder '", sys::exeFolder(),
                        "', so there is no package to install: the installer installs the "
                        "package of the folder it lies in. Start the setup.exe that came with "
                        "the package, in its own folder."}));
    }
    if (State.Readme.empty()) {
        ReportError(
            sys::errFileNotFound,
            text::join(
                {"The key Readme of install.ini is empty or missing, so the package names no "
                 "readme to show.",
                 text::CRLF, "Nothing has been installed. ", PackageAtFault}));
    }
    std::wstring why = RefusalOf(State.Readme);
    if (!why.empty()) {
        ReportError(sys::errRefusedPath,
                    text::join({"The package readme ('", State.Readme, "') was refused: ", why, ".",
                                text::CRLF, "Nothing has been installed. ", PackageAtFault}));
    }
}

std::wstring ReadmePath() {
    return text::join({PackageFolder(), "\\", State.Readme});
}

// Ends in the error report unless the readme was read: a missing one, one that
// cannot be read, or one that is not what the package records (errDamaged).
void ReportUnread(const sys::Status& loaded) {
    if (loaded.number() == sys::errFileNotFound) {
        ReportError(loaded.number(),
                    text::join({"The package readme '", ReadmePath(),
                                "' is missing: the package is not complete.", text::CRLF,
                                "Nothing has been installed. Get the whole package again, "
                                "from where you downloaded it."}));
    }
    if (!loaded.ok() && loaded.number() != sys::errDamaged) {
        ReportError(loaded.number(),
                    text::join({"The installer could not read the package readme: ",
                                Sentence(loaded.description()), text::CRLF,
                                "Nothing has been installed. Make sure that the "
                                "package's files can be read (close the programs that "
                                "use them, or copy the whole package to a folder on this "
                                "computer's own disk), and start the installer again."}));
    }
    if (!loaded.ok()) ReportError(loaded);
}

// The readme's bytes, as `whole`, against what the package records of them.
sys::Status VerifyReadme(const std::string& whole, const IntegrityRecord& record) {
    const sha256::Digest digest = sha256::of(whole);
    return Verify(L"readme", State.Readme, static_cast<int64_t>(whole.size()), &digest,
                  record.readme);
}

}  // namespace

// A readme that cannot be shown ends the installer; the report says what is
// missing: the package's install.ini, its Readme key, or the file it names. The
// readme lies in the package folder, perhaps in a subfolder of it, or is packed
// into the exe with the package; a Readme that names anything else is refused as
// an entry of section Files is, before anything is read. A package that records
// its files (section Integrity) is refused here when the record cannot be read,
// and its readme is shown only when its bytes are those recorded.
void FrmReadme::LoadReadme() {
    RefuseUnnamedReadme();
    IntegrityRecord record;
    ui::RichTextBox::Check check;
    if (ReadIntegrity(IniPath(), !State.Readme.empty(), State.TotalFiles, record)) {
        check = [&record](const std::string& whole) { return VerifyReadme(whole, record); };
    }
    // The note after what is shown of a longer readme says where to read the rest:
    // a packed readme is no file of its own, but ZIP programs open the package.
    const std::wstring path = ReadmePath();
    const PackedFile* packed = PackedFileOf(State.Readme);
    const std::wstring cutNote = text::join(
        {"[This is only the first part of the readme: it is too long to be shown here in "
         "full. To read all of it, open ",
         (packed ? text::join({"the package '", sys::exePath(),
                               "' with a ZIP program, and the file '", State.Readme, "' in it.]"})
                 : text::join({"the file '", path, "'.]"}))});
    sys::Status loaded;
    if (packed) {
        // Read whole where it is checked, so that what is shown is what was checked.
        std::string start;
        loaded = ReadPackedStart(
            *packed, check ? static_cast<size_t>(packed->length) : ui::RichTextBox::MaxBytes,
            start);
        if (loaded.ok() && check) loaded = check(start);
        if (loaded.ok()) {
            if (start.size() > ui::RichTextBox::MaxBytes) start.resize(ui::RichTextBox::MaxBytes);
            txtReadMe.showStart(std::move(start), packed->length, cutNote);
        }
    } else {
        loaded = txtReadMe.loadFile(path, cutNote, check);
    }
    ReportUnread(loaded);
}

void CheckReadme() {
    RefuseUnnamedReadme();
    IntegrityRecord record;
    const bool recorded = ReadIntegrity(IniPath(), !State.Readme.empty(), State.TotalFiles, record);
    const PackedFile* packed = PackedFileOf(State.Readme);
    std::string whole;
    sys::Status read;
    if (packed) {
        if (recorded) read = ReadPackedStart(*packed, static_cast<size_t>(packed->length), whole);
    } else if (recorded) {
        read = sys::readFile(ReadmePath(), whole);
    } else {
        int64_t length = 0;
        read = sys::readFileStart(ReadmePath(), 0, whole, length);
    }
    if (read.ok() && recorded) read = VerifyReadme(whole, record);
    ReportUnread(read);
}

void FrmReadme::tmrLegal_Timer() {
    ReportPackageDamage();  // found by the check that runs meanwhile
    SecondsLeft = static_cast<int16_t>(SecondsLeft - 1);
    if (SecondsLeft == 0) {
        tmrLegal.setEnabled(false);
        pgbStatus.setValue(0);
        WaitForPackageCheck();
        if (loaded()) CountdownDone();
    } else {
        lblLegal.setCaption(CountdownLine(SecondsLeft, false));
        pgbStatus.setValue(SecondsLeft);
    }
    ui::doEvents();
}

void FrmReadme::CountdownDone() {
    pgbStatus.setValue(0);
    cmdNext.setCaption(Next);
    lblLegal.setCaption(DoneLine);
    tmrLegal.setEnabled(false);
}

void FrmReadme::cmdNext_Click() {
    if (cmdNext.caption() == Cancel) {
        tmrLegal.setEnabled(false);
        ConfirmCancel(L"Readme");  // on No it switches the countdown on again
    } else if (cmdNext.caption() == Next) {
        WaitForPackageCheck();
        if (!loaded()) return;  // closed while it waited
        frmAR1->show();
        hide();
    }
}

// The wizard opens only on a package whose files are checked. Where the check
// still reads when the countdown is over (or, with no countdown, when Next is
// pressed), the gate says so and waits for it, its close box still working; its
// button cannot be pressed meanwhile, and turns into Next once the check is over.
void FrmReadme::WaitForPackageCheck() {
    if (PackageCheckRunning()) {
        lblLegal.setCaption(text::wide("Checking the package's files, please stand by..."));
        cmdNext.setEnabled(false);
        setMousePointer(ui::MouseShape::ArrowHourglass);
        ui::waitForWork([this] { return loaded() && PackageCheckRunning(); });
        if (!loaded()) return;  // closed meanwhile: the installer ends as cancelled
        setMousePointer(ui::MouseShape::Default);
        cmdNext.setEnabled(true);
        lblLegal.setCaption(DoneLine);
    }
    ReportPackageDamage();
}
