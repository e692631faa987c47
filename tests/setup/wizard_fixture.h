// One run of the installer's wizard per test, on a fresh machine (SetupMachine).
// Helpers script the user along the road of an installation.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "setup/pages/Utility.h"
#include "setup/pages/frmAR1.h"
#include "setup/pages/frmAR2.h"
#include "setup/pages/frmAR3.h"
#include "setup/pages/frmAR4.h"
#include "setup/pages/frmAR5a.h"
#include "setup/pages/frmAR6.h"
#include "setup/pages/frmARDetails.h"
#include "setup/pages/frmReadme.h"
#include "setup_fixture.h"
#include "tests/support/user_steps.h"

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

class WizardRun : public SetupMachine {
protected:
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
    // Next from the readme gate to the review page, opening `destination` on the
    // destination page.
    void roadToReview(const std::wstring& destination) {
        nextAfterCountdown();
        s->click(welcomePage, "cmdNext");
        s->click(webSitePage, "cmdNext");
        s->onForm(destinationPage, [destination](ui::Form& f) {
            openFolder(static_cast<FrmAR3&>(f).Dir1, destination);
        });
        s->click(destinationPage, "cmdNext");
    }
    // The whole installation into `destination`, ending at the finish page.
    void roadToFinish(const std::wstring& destination) {
        roadToReview(destination);
        s->click(reviewPage, "cmdNext");
    }

    void runInstaller() { s->run(Main); }
};
