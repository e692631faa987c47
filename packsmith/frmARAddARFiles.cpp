#include "packsmith/frmARAddARFiles.h"

#include "common/Descriptor.h"
#include "common/INIFuncs.h"
#include "common/MessageBoxes.h"
#include "packsmith/IDK.h"
#include "packsmith/frmARCreate.h"
#include "packsmith/frmARNew3.h"
#include "platform/system.h"
#include "platform/text.h"

ui::FormSlot<FrmARAddARFiles> frmARAddARFiles;
int16_t FrmARAddARFiles::PackageFileCount = 0;

FrmARAddARFiles::FrmARAddARFiles() : WizardPage("frmARAddARFiles") {
    onLoad = ui::handler<&FrmARAddARFiles::Form_Load>(this);
    Drive1.onChange = ui::handler<&FrmARAddARFiles::Drive1_Change>(this);
    Dir1.onChange = ui::handler<&FrmARAddARFiles::Dir1_Change>(this);
    File1.onDblClick = ui::handler<&FrmARAddARFiles::File1_DblClick>(this);
    cmdBack.onClick = ui::handler<&FrmARAddARFiles::cmdBack_Click>(this);
    cmdNext.onClick = ui::handler<&FrmARAddARFiles::cmdNext_Click>(this);
    Dir1.onOpenFailed = ReportFolder;
}

void FrmARAddARFiles::Form_Load() {
    PickCount = 0;
}

void FrmARAddARFiles::Drive1_Change() {
    FollowDrive(Drive1, Dir1, File1);
}

void FrmARAddARFiles::Dir1_Change() {
    FollowFolder(Dir1, File1);
}

// Every pick is recorded at once: the bare name for the installer, the full path
// for Add. Picks are numbered afresh from File1 at each opening of the window.
// A file whose name install.ini cannot hold is not picked; the scratch file
// holds a path in any folder.
void FrmARAddARFiles::File1_DblClick() {
    std::wstring source = text::join({File1.path(), "\\", File1.fileName()});
    if (!FitsDescriptor(text::wide("The name of the .AR file"), File1.fileName(), true)) return;
    PickCount = static_cast<int16_t>(PickCount + 1);
    PackageFileCount = PickCount;
    lblAmount.setCaption(text::join({"Amount of files in package: ", text::dec(PackageFileCount)}));
    lstFile.addItem(source);
    WriteIniString(InstallIniPath(), desc::Files, desc::FileKey(PickCount), File1.fileName());
    WriteTempIni(desc::Files, desc::FileKey(PickCount), source);
}

void FrmARAddARFiles::cmdBack_Click() {
    Tell(
        text::wide(
            "*To add an .AR file to your package, double click on the file (the list below the "
            "folder list)\r\n*Clicking Add will add all the files to the package and close the Add "
            "AR Files window"),
        L"Quillet IDK Help", ui::BoxIcon::Information);
}

// The count is written once the copies are done, and it counts only the files
// that reached the package folder: the installer must never look for a file
// that is not there.
void FrmARAddARFiles::cmdNext_Click() {
    OpenWindow(*frmARCreate);
    int copied = CopyPickedFiles(PackageFileCount);
    PackageFileCount = static_cast<int16_t>(copied);
    WriteIniString(InstallIniPath(), desc::Main, desc::TotalFiles,
                   text::join({" ", text::dec(copied)}));
    ShowSummary(copied);
    frmARCreate->unload();
    unload();
}

// One step per recorded file, File1 up to `total`, each copied once. A file
// that could not be copied is reported and dropped from both lists; the files
// after it move up, so that the entries stay numbered from File1 without a gap.
// Pending events run between the steps so that the page repaints and stays
// responsive. Returns the number of files copied.
int FrmARAddARFiles::CopyPickedFiles(int total) {
    FrmARCreate& create = *frmARCreate;
    create.lblStatus.setCaption(text::wide("Adding Files to Package Folder..."));
    std::wstring ini = InstallIniPath(), temp = TempIniPath();
    create.pgbStatus.setMin(0);
    create.pgbStatus.setMax(total);
    create.pgbStatus.setValue(0);
    int copied = 0;
    for (int step = 1; step <= total; ++step) {
        std::wstring source = ReadIniString(temp, desc::Files, desc::FileKey(step), L"");
        std::wstring name = ReadIniString(ini, desc::Files, desc::FileKey(step), L"");
        int64_t length = 0;
        sys::Status done = sys::fileLength(source, length);
        create.lblStatus.setCaption(
            text::join({"Adding File (", text::dec(step), " of ", text::dec(total),
                        "), Size: ", text::dec(length), " bytes"}));
        ui::doEvents();
        if (done.ok()) done = CopyIntoPackage(source, name);
        if (done.ok()) {
            ++copied;
            if (copied != step) {
                WriteIniString(ini, desc::Files, desc::FileKey(copied), name);
                WriteIniString(temp, desc::Files, desc::FileKey(copied), source);
            }
        } else {
            IdkMessage(text::join({"File ", text::dec(step), " of the package, '", source,
                                   "', could not be copied into the package folder, so it is not "
                                   "part of the package.",
                                   text::CRLF, Sentence(done.description())}),
                       ui::BoxIcon::Warning);
        }
        create.pgbStatus.setValue(step);
        ui::doEvents();
    }
    // What stood in the places the files moved up from, or a file that was not
    // copied, is listed no more.
    for (int gone = copied + 1; gone <= total; ++gone) {
        DeleteIniKey(ini, desc::Files, desc::FileKey(gone));
        DeleteIniKey(temp, desc::Files, desc::FileKey(gone));
    }
    return copied;
}

// The whole descriptor as the installer will read it.
void FrmARAddARFiles::ShowSummary(int total) {
    std::wstring ini = InstallIniPath();
    // The keys of section Main that the summary shows, with their labels.
    static constexpr const wchar_t* Lines[][2] = {
        {L"Package Name: ", desc::Name},
        {L"Author's Name: ", desc::Author},
        {L"Author's Email Address: ", desc::AuthEmail},
        {L"Author's Copyright: ", desc::Copyright},
        {L"Total Number of Files: ", desc::TotalFiles},
        {L"Readme Delay Timer: ", desc::Timer},
        {L"Midtown Madness Version Needed: ", desc::MmType},
        {L"Author's Web Site: ", desc::WWW},
        {L"Readme File: ", desc::Readme},
    };
    std::wstring summary;
    for (const auto& [label, key] : Lines) {
        summary += text::join({label, ReadIniString(ini, desc::Main, key, L""), text::CRLF});
    }
    summary += text::join({"Progress Bar Display: Smooth=",
                           ReadIniString(ini, desc::ProgressBarSection, desc::Smooth, L"")});
    for (int i = 1; i <= total; ++i) {
        summary += text::join({text::CRLF, desc::FileKey(i), ": ",
                               ReadIniString(ini, desc::Files, desc::FileKey(i), L"")});
    }
    frmARNew3->txtFiles.setText(summary);
}
