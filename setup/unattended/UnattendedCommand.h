// The installer's unattended command line, for batch files and mod-pack
// installers: the first word /SILENT, /VERYSILENT, /REMOVE or /LIST makes the whole
// line a list of switches in the usual Windows form.
//
//   /SILENT             only the progress page is shown
//   /VERYSILENT         no window at all
//   /DIR="folder"       the game folder (required)
//   /LOG="file"         a log, one UTF-8 line for each step, added at its end
//   /REMOVE="name"      take back the add-on of that name from /DIR instead of
//   /REMOVE=*           installing; or take back every add-on recorded there
//   /WAIT=seconds       how long to wait while another run holds the game
//                       folder (0 to LongestWait; DefaultWait when not given)
//   /WHATIF             write what the installation or take-back would change
//                       to the log, and change nothing
//   /LIST               write which add-on owns which file of /DIR to the log
//                       (without /LOG, to the console), and change nothing
//   /ALLOWOLDER         install the package even where /DIR holds a newer
//                       version of it (without it, that run ends with
//                       ExitOlderVersion, changing nothing); only an
//                       installation reads it
//
// Switch names are read in any letter case; a value is quoted or not, and
// follows the "=" in the same argument. /REMOVE without /SILENT or /VERYSILENT
// runs as /SILENT. A switch given twice with the same value (letter case aside
// for /DIR and /LOG) counts once. The line is refused, naming the word, for a
// word it does not know, a switch given twice with different values (among
// them /SILENT with /VERYSILENT, and two /REMOVE of different add-ons: two
// actions at once, as /LIST with /REMOVE or /WHATIF is), a value missing or
// given where none is taken, a /WAIT that is not a number of seconds in its
// range, and a line without /DIR.
#pragma once

#include <optional>
#include <string>

struct UnattendedCommand {
    enum Display { Silent, VerySilent } display = Silent;
    enum Action { Install, TakeBackOne, TakeBackAll, List } action = Install;
    bool whatIf = false;       // /WHATIF: the plan only
    bool allowOlder = false;   // /ALLOWOLDER: an older version over a newer one
    std::wstring folder;       // /DIR, as given
    std::wstring log;          // /LOG, as given; empty: no log
    std::wstring packageName;  // /REMOVE="name"
    // /WAIT: the seconds the run waits, at the most, for another installation or
    // take-back that holds the game folder; then it ends (ExitFolderBusy). Ten
    // minutes by default: longer than a large package takes to copy, short
    // enough that a script stuck behind a run that hangs ends.
    static constexpr int DefaultWait = 600;
    static constexpr int LongestWait = 86400;  // a day
    int waitSeconds = DefaultWait;
    // Why the line is refused, naming the word ("Unknown switch '/FAST'"); empty
    // for a line that is good. A refused line still carries the /LOG it named, so
    // that the refusal can be logged.
    std::wstring refusal;
};

// The unattended command of a command line (the text after the program's
// name), or nothing when its first word is none of /SILENT, /VERYSILENT,
// /REMOVE (with or without a value) or /LIST: that line is the switch dispatch's.
std::optional<UnattendedCommand> ReadUnattendedCommand(const std::wstring& commandLine);
