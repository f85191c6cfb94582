#pragma once

#include "frm_splash.h"

#include <QApplication>
#include <QPushButton>

namespace kestrava::testing {

// Presses "Continue" on the splash as the user does, which loads and shows
// the main window: the run's own road to it once Main has returned.
inline void PressContinue()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* splash = qobject_cast<frmSplash*>(top); splash && splash->isVisible())
            splash->Command1->click();
    }
}

} // namespace kestrava::testing
