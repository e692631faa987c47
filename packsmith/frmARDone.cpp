#include "packsmith/frmARDone.h"

#include "common/Descriptor.h"
#include "packsmith/IDK.h"
#include "packsmith/OneFile.h"
#include "platform/program.h"
#include "platform/system.h"
#include "platform/text.h"

ui::FormSlot<FrmARDone> frmARDone;

FrmARDone::FrmARDone() : WizardPage("frmARDone") {
    lblPackage.wordWrap = false;
    onLoad = ui::handler<&FrmARDone::Form_Load>(this);
    cmdTest.onClick = ui::handler<&FrmARDone::cmdTest_Click>(this);
    cmdNext.onClick = ui::handler<&FrmARDone::cmdNext_Click>(this);
}

// The page opens once the one-file package is written.
void FrmARDone::Form_Load() {
    std::wstring package = OneFilePath(Builder.PackageFolder);
    lblPackage.setCaption(text::join({"The package in one file, beside its folder: ",
                                      package.substr(package.rfind(L'\\') + 1)}));
    lblMakeAgain.setCaption(text::join(
        {"It holds the folder as it is now: after any change in the folder, make it again "
         "(Create Setup, or packsmith.exe pack). Its full path:",
         text::CRLF, package}));
}

// The installer runs as a separate program, as an end user would start it.
void FrmARDone::cmdTest_Click() {
    std::wstring installer = text::join({Builder.PackageFolder, "\\setup.exe"});
    sys::Status started = sys::startProgram(installer);
    if (!started.ok()) {
        IdkMessage(
            text::join({"The IDK could not start the package's installer '", installer, "': ",
                        Sentence(started.cause().empty() ? started.description() : started.cause()),
                        text::CRLF, "The package is made: you can start its setup.exe yourself."}),
            ui::BoxIcon::Warning);
    }
}

// The scratch file is gone only when nothing was ever recorded in it, which is
// no reason to keep the author here.
void FrmARDone::cmdNext_Click() {
    sys::deleteFile(TempIniPath());
    ui::endProgram(ExitFinished);
}
