/*
 * Shows a modal chooser whose widgets are built from a table of twips rectangles, with a combo box
 * filled from a fixed list of palette names. OK only hides the window. Cancel first puts the combo
 * text back to the design text and then hides the window. The close box instead marks the window
 * as unloaded. ChooseWorldPalette builds a fresh dialog on each call and runs it with exec(). It
 * returns the combo's text, or the design text if the window was unloaded.
 */
#include "tools/palette_chooser.h"

#include "forms/twips.h"
#include "widgets/form_table.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>

namespace kestrava {
namespace {

// These are the client area's position and size in twips, turned into pixels once in the
// constructor.
constexpr double ClientLeft = 2760;
constexpr double ClientTop = 3750;
constexpr double ClientWidth = 6030;
constexpr double ClientHeight = 1110;

// The names here are the keys the constructor passes to controls.get, so renaming an entry means
// renaming the lookup too.
const Control Design[] = {
    {"OKButton", Kind::Button, {4680, 120, 1215, 375}, "OK"},
    {"CancelButton", Kind::Button, {4680, 600, 1215, 375}, "Cancel"},
    {"Frame1", Kind::Frame, {120, 120, 4455, 855}, "Palette File Selection"},
    {"Combo1", Kind::ComboBox, {120, 360, 4215, 315}, "Grey", "Frame1"},
};

// Items are added in this order. "Grey" comes last and matches DesignText, so the design text is
// also a listed name.
const char* const PaletteNames[] = {"AlienWorld", "DesertWorld", "IceWorld", "LushWorld",
                                    "MarsWorld",  "mudWorld",    "Grey"};

} // namespace

QString Dialog::DesignText()
{
    // This has to stay the same as the text given to Combo1 in Design, because Cancel and the
    // close box both fall back to it.
    return QStringLiteral("Grey");
}

Dialog::Dialog()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Dialog"));
    setWindowTitle(QStringLiteral("Select Pal"));
    setModal(true);
    // Closing this window does not count toward quitting the application when it is the last one
    // shown.
    setAttribute(Qt::WA_QuitOnClose, false);
    setGeometry(TwipsToPixels(ClientLeft, ClientTop, ClientWidth, ClientHeight));
    // The size is frozen at the twips-derived geometry, so the user cannot resize the window.
    setFixedSize(size());

    const Controls controls = BuildControls(this, Design);
    OKButton = controls.get<QPushButton>("OKButton");
    CancelButton = controls.get<QPushButton>("CancelButton");
    Combo1 = controls.get<QComboBox>("Combo1");
    // Neither button is the window's Enter or Esc button.
    OKButton->setAutoDefault(false);
    CancelButton->setAutoDefault(false);
    for (const char* name : PaletteNames)
        Combo1->addItem(QString::fromUtf8(name));
    Combo1->setEditText(DesignText());
    // With focus on OK, an Enter pressed straight after opening clicks OK through keyPressEvent.
    OKButton->setFocus();

    connect(OKButton, &QPushButton::clicked, this, &Dialog::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &Dialog::CancelButton_Click);
}

void Dialog::OKButton_Click()
{
    // Hiding the window is what makes exec() return in ChooseWorldPalette, and the combo's text is
    // left as the user set it.
    hide();
}

void Dialog::CancelButton_Click()
{
    // The text is reset before hiding, so after Cancel ChooseWorldPalette reads "Grey" whatever
    // was picked or typed.
    Combo1->setEditText(DesignText());
    hide();
}

void Dialog::keyPressEvent(QKeyEvent* event)
{
    // Return and Escape are handled here instead of in QDialog. Otherwise QDialog would press a
    // default button on Return and reject the dialog on Escape.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter presses the button that has the focus, and nothing else.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
            button->click();
        // If the focus is on the combo box, Enter does nothing, because only a focused push button
        // is clicked.
        return;
    case Qt::Key_Escape:
        // Escape is swallowed, so the window stays open and the combo keeps its text.
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void Dialog::closeEvent(QCloseEvent* event)
{
    // The flag is set before the base handler runs, so it is already true when exec() returns.
    unloaded_ = true;
    QDialog::closeEvent(event);
}

QString ChooseWorldPalette()
{
    Dialog dialog;
    // The exec() result code is ignored. The value returned depends only on the unloaded flag and
    // the combo text.
    dialog.exec();
    // After the close box the window is gone; reading it again loads it from its design.
    return dialog.Unloaded() ? Dialog::DesignText() : dialog.Combo1->currentText();
}

} // namespace kestrava
