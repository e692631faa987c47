#include "packsmith/IDK.h"

#include <cwchar>
#include <iterator>

#include "common/Descriptor.h"
#include "common/ErrorReport.h"
#include "common/FollowDrive.h"
#include "common/INIFuncs.h"
#include "common/MessageBoxes.h"
#include "packsmith/OneFile.h"
#include "packsmith/PackCommand.h"
#include "packsmith/frmARDone.h"
#include "packsmith/frmARNew0.h"
#include "packsmith/frmARNew3.h"
#include "platform/names.h"
#include "platform/program.h"
#include "platform/system.h"
#include "platform/text.h"

BuilderState Builder;

void Main() {
    std::vector<std::wstring> arguments = SplitArguments(sys::commandLineArgs());
    if (IsPackCommand(arguments)) PackCommand(arguments);
    OpenWindow(*frmARNew0);
}

std::wstring BuilderFolder() {
    return sys::exeFolder();
}

std::wstring InstallIniPath() {
    return text::join({Builder.PackageFolder, "\\", desc::InstallIni});
}

std::wstring TempIniPath() {
    return text::join({Builder.PackageFolder, "\\", desc::TempIni});
}

void WriteTempIni(const std::wstring& section, const std::wstring& key, const std::wstring& value) {
    MakeIniUnicode(TempIniPath());
    WriteIniString(TempIniPath(), section, key, value);
}

void IdkMessage(const std::wstring& text, ui::BoxIcon icon) {
    Tell(text, IdkTitle, icon);
}

bool FitsDescriptor(const std::wstring& what, const std::wstring& value, bool picked) {
    std::wstring c = text::firstNotInAnsi(value);
    if (c.empty()) return true;
    // Its number too, for a character that does not show.
    unsigned number = c.size() == 2 ? 0x10000u + ((c[0] - 0xD800u) << 10) + (c[1] - 0xDC00u)
                                    : static_cast<unsigned>(c[0]);
    std::wstring code = text::join({"U+", text::hex(number, 4)});
    IdkMessage(
        text::join(
            {what, " '", value, "' contains the character '", c, "' (", code,
             "), which the package's settings cannot hold: install.ini is written in the "
             "code page of this computer, and it has no such character.",
             text::CRLF,
             (picked ? text::Part("Rename the file or folder whose name holds it, using only "
                                  "characters of this computer's code page (or move the file into "
                                  "another folder), and pick the file again.")
                     : text::Part("Please use other characters."))}),
        ui::BoxIcon::Warning);
    return false;
}

void OpenWindow(ui::Form& window) {
    try {
        window.show();
    } catch (const ui::WindowError& e) {
        ReportError(e.status());
    }
}

// The copy is made under a name of its own beside the target, sent to the disk,
// and takes the target's name only once it is complete, so that a full disk, a
// failing source or a crash leaves no truncated file in the package under the
// target's name: the target keeps what it had. A failed copy removes what it
// wrote of its own name; a failed move leaves it to be removed here. Every copy
// uses the same name, so that what a builder killed in a copy left under it goes
// with the next copy into that folder (Create Setup makes one at the end). The
// page is shown first: an .ar file runs to many megabytes, and the window thread
// repaints nothing while it copies.
sys::Status CopyIntoPackage(const std::wstring& source, const std::wstring& name) {
    std::wstring target = text::join({Builder.PackageFolder, "\\", name});
    if (names::same(source, target) && sys::fileExists(target)) {
        return sys::Status::success();
    }
    ui::showBeforeLongWork();
    std::wstring partial = text::join({Builder.PackageFolder, "\\~quillet.partial"});
    // What a builder killed in a copy left there goes first: a hidden file is not
    // written over.
    sys::Status done = sys::fileExists(partial) ? sys::deleteFile(partial) : sys::Status::success();
    if (done.ok()) done = sys::copyDurably(source, partial);
    if (done.ok()) {
        done = sys::replaceFile(partial, target);
        if (!done.ok()) sys::deleteFile(partial);
    }
    // The author is told of the file in the package, never of the copy's own name.
    if (!done.ok() && done.description().find(partial) != std::wstring::npos) {
        done = sys::Status::failure(
            done.number(),
            text::join({"'", target,
                        "': ", (done.cause().empty() ? L"it could not be written" : done.cause())}),
            done.cause());
    }
    return done;
}

void DeploySetup() {
    std::wstring installer = text::join({BuilderFolder(), "\\Redist\\setup.exe"});
    if (!sys::fileExists(installer)) {
        IdkMessage(
            text::join({"The installer program '", installer,
                        "' is missing, so the setup cannot be created.", text::CRLF,
                        "Put setup.exe into the Redist folder beside the IDK and try again."}),
            ui::BoxIcon::Warning);
        return;
    }
    sys::Status copied = CopyIntoPackage(installer, L"setup.exe");
    if (!copied.ok()) {
        IdkMessage(text::join({"The installer program '", installer,
                               "' could not be copied into the package folder.", text::CRLF,
                               Sentence(copied.description()), text::CRLF,
                               "Make sure that the package folder can be written and has room, and "
                               "click Create Setup again."}),
                   ui::BoxIcon::Warning);
        return;
    }
    // The whole package in one file beside the folder, from the folder as it now is.
    std::wstring package = OneFilePath(Builder.PackageFolder);
    ui::showBeforeLongWork();
    sys::Status packed = WriteOneFilePackage(Builder.PackageFolder, installer, package);
    if (!packed.ok()) {
        IdkMessage(
            text::join({"The one-file package '", package, "' could not be made.", text::CRLF,
                        Sentence(packed.description()), text::CRLF,
                        "The package folder is complete. Mend the cause and click Create Setup "
                        "again, or hand out the folder as it is."}),
            ui::BoxIcon::Warning);
        return;
    }
    OpenWindow(*frmARDone);
    frmARNew3->unload();
}

void ConfirmCancel() {
    ConfirmCancelOf(
        L"creation",
        [] { return Subject(ReadIniString(InstallIniPath(), desc::Main, desc::Name, L"")); },
        L"the IDK");
}

void FollowDrive(ui::DriveList& drive, ui::DirList& dir, ui::FileList& file) {
    bool opened = OpenPickedDrive(drive, dir, [&drive](const sys::Status& why) {
        IdkMessage(text::join({"The drive ", text::upper(drive.drive()), " cannot be read.",
                               text::CRLF, Sentence(why.description()), text::CRLF,
                               "Insert a disk into the drive, or choose another drive."}),
                   ui::BoxIcon::Warning);
    });
    if (opened) file.setPath(dir.path());
}

void FollowFolder(ui::DirList& dir, ui::FileList& file) {
    sys::Status listed = file.setPath(dir.path());
    if (!listed.ok()) ReportFolder(dir.path(), listed);
}

void ReportFolder(const std::wstring& folder, const sys::Status& why) {
    IdkMessage(text::join({"The folder '", folder, "' cannot be opened.", text::CRLF,
                           Sentence(why.description()), text::CRLF, "Choose another folder."}),
               ui::BoxIcon::Warning);
}
