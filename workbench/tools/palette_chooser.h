#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;

namespace kestrava {

// "Select Pal": the world-palette chooser. It lives only while
// ChooseWorldPalette runs, so every showing starts from its design.
class Dialog : public QDialog {
    Q_OBJECT
public:
    Dialog();

    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QComboBox* Combo1 = nullptr;

    // The text of Combo1 as the design gives it.
    static QString DesignText();
    // True once the close box has closed (unloaded) the window.
    bool Unloaded() const { return unloaded_; }

public slots:
    void OKButton_Click();
    void CancelButton_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool unloaded_ = false;
};

// Shows the chooser modally and returns the chosen palette's base name exactly
// as it stood: a picked or typed name after OK, "Grey" after Cancel or the
// close box.
QString ChooseWorldPalette();

} // namespace kestrava
