// The file installation engine: copies every file that install.ini lists from
// the package folder into the destination folder, on its own progress page, and
// then opens the finish page.
#pragma once

// Runs the whole installation within the review page's Install click. Every
// entry is checked before anything is copied; an entry that would leave the
// package or the destination folder stops the installation untouched. A failed
// length query or copy stops it too, and puts the game folder back as it was.
// Both end in the error report.
void InstallFiles();
