#include "packsmith/frmARReadmeLocation.h"

#include "common/Descriptor.h"
#include "common/SafePath.h"
#include "packsmith/IDK.h"
#include "packsmith/frmARNew1.h"
#include "platform/text.h"

ui::FormSlot<FrmARReadmeLocation> frmARReadmeLocation;

FrmARReadmeLocation::FrmARReadmeLocation() : WizardPage("frmARReadmeLocation") {
    Drive1.onChange = ui::handler<&FrmARReadmeLocation::Drive1_Change>(this);
    Dir1.onChange = ui::handler<&FrmARReadmeLocation::Dir1_Change>(this);
    File1.onClick = ui::handler<&FrmARReadmeLocation::File1_Click>(this);
    cmdNext.onClick = ui::handler<&FrmARReadmeLocation::cmdNext_Click>(this);
    cmdCancel.onClick = ui::handler<&FrmARReadmeLocation::cmdCancel_Click>(this);
    Dir1.onOpenFailed = ReportFolder;
}

void FrmARReadmeLocation::Drive1_Change() {
    FollowDrive(Drive1, Dir1, File1);
}

void FrmARReadmeLocation::Dir1_Change() {
    FollowFolder(Dir1, File1);
}

void FrmARReadmeLocation::File1_Click() {
    lblPath.setCaption(text::join({"Absolute Path: ", File1.path(), "\\", File1.fileName(),
                                   text::CRLF, "File Name: ", File1.fileName()}));
}

// The window closes only once the readme lies in the package folder under the
// name the details page will record, and only with a name the installer takes
// as its readme: a folder can list a file whose name Windows opens as a device
// ("nul.txt", made on another system or through a "\\?\" path), and a copy to
// that name would go into the device.
void FrmARReadmeLocation::cmdNext_Click() {
    std::wstring name = File1.fileName();
    if (name.empty()) {
        IdkMessage(text::wide("Please select the readme file in the file list first."),
                   ui::BoxIcon::Information);
        return;
    }
    std::wstring why = RefusalOf(name);
    if (!why.empty()) {
        IdkMessage(text::join({"The file '", name, "' cannot be the package's readme: ", why, ".",
                               text::CRLF, "Please rename the file or choose another one."}),
                   ui::BoxIcon::Warning);
        return;
    }
    if (!FitsDescriptor(L"The readme file name", name, true)) return;
    std::wstring source = text::join({File1.path(), "\\", name});
    sys::Status copied = CopyIntoPackage(source, name);
    if (!copied.ok()) {
        IdkMessage(text::join({"The readme file '", source,
                               "' could not be copied into the package folder.", text::CRLF,
                               Sentence(copied.description()), text::CRLF,
                               "Make sure that the package folder can be written and has room, or "
                               "choose another readme."}),
                   ui::BoxIcon::Warning);
        return;
    }
    WriteTempIni(desc::Main, desc::Readme, name);
    frmARNew1->txtReadme.setText(name);
    unload();
}

void FrmARReadmeLocation::cmdCancel_Click() {
    unload();
}
