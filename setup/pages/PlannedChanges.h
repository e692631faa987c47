// What the run in hand will change in its game folder, in the words of the
// Changes window and of /WHATIF's log (ChangePlan.h): the installation that the
// state describes, or the take-back its review page shows. Nothing changes.
#pragma once

#include <string>
#include <vector>

#include "platform/system.h"

// The plan of installing the package into State.DestinationFolder. The
// package's entries are checked as Install checks them (a refused one ends in
// the error report). A failure names why no plan can be given: a run that did
// not finish in the folder (the installation undoes it first), a record that
// cannot be used, a file that cannot be read.
sys::Status InstallationChanges(std::vector<std::wstring>& lines);

// The plans in State.TakeBackPlans, one after the other.
std::vector<std::wstring> TakeBackChangeLines();
