#pragma once

#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>

#include "forms/placement.h"

#include <optional>

class QMdiArea;
class QMenu;

namespace kestrava {

class StatusBar;

// The multiple-document main window: every tool, browser and preview window
// opens inside it. Its placement is the run's only lasting setting.
class frmMain : public QMainWindow {
    Q_OBJECT
public:
    frmMain();

    // Loads the window (restoring its placement) unless it is already loaded.
    void Load();
    bool Loaded() const { return loaded_; }

    // The workspace that holds the child windows.
    QMdiArea* MdiArea() const { return mdiArea_; }
    StatusBar* sbStatusBar() const { return statusBar_; }

    // Shows `form` modeless inside the main window and activates it, adding it
    // as a child window first when it is not one yet. Closing the child window
    // deletes it together with `form`.
    QMdiSubWindow* ShowChild(QWidget* form);

    // A tool window exists once: created and loaded (Form_Load) on first use,
    // shown again later, and created anew after the user closed it.
    template <class Form>
    Form* ShowToolWindow(QPointer<Form>& instance)
    {
        if (!instance) {
            instance = new Form;
            instance->Form_Load();
        }
        ShowChild(instance);
        return instance;
    }

    // The Window menu's list of open child windows, rebuilt each time the menu opens.
    void UpdateWindowList();

public slots:
    void MDIForm_Load();
    void MDIForm_Unload(int& Cancel);

    void mnuFileExit_Click();
    void mnuToolspbmp2bmp_Click();
    void mnuToolspba2bmp_Click();
    void mnuToolsvolextract_Click();
    void mnupplextract_Click();
    void mnuToolsmakeskin_Click();
    void mnuViewPage1_Click();
    void mnuViewPage2_Click();
    void mnuViewPage3_Click();
    void mnuViewPage4_Click();
    void mnuViewPage5_Click();
    void mnuViewPage6_Click();
    void mnuWindowCascade_Click();
    void mnuWindowTileHorizontal_Click();
    void mnuWindowTileVertical_Click();
    void mnuWindowArrangeIcons_Click();
    void mnuHelpAbout_Click();

signals:
    // The window has closed for good: children closed, placement saved.
    void Unloaded();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void CreateMenus();
    void OpenWebPage(int entry);
    void ApplyOuterBounds(const QRect& outer);

    QMdiArea* mdiArea_ = nullptr;
    StatusBar* statusBar_ = nullptr;
    QMenu* windowMenu_ = nullptr;
    QList<QAction*> windowList_;
    bool loaded_ = false;
    // What the load read and the pixels it gave: a side the window still has
    // is saved as it was read, so a run that moves nothing changes nothing.
    Placement loadedPlacement_;
    QRect loadedOuter_;
    // The outer bounds asked for at load, until the window system tells the
    // frame's size and the client size can be set to match.
    std::optional<QRect> pendingOuter_;
};

} // namespace kestrava
