/*
 * Builds the multiple-document main window and its menus from static tables, and keeps the Window
 * menu's list of open children current. It restores its outer bounds from the saved placement in
 * twips. It fits them onto the present screens and finishes sizing once the window system has
 * framed the window. On close, every child must close first; only then is the placement written
 * back and Unloaded emitted.
 */
#include "frm_main.h"

#include "browser/browser_engine.h"
#include "browser/frm_browser.h"
#include "browser/web_pages.h"
#include "forms/caption.h"
#include "forms/child_windows.h"
#include "forms/placement.h"
#include "forms/twips.h"
#include "forms/window_place.h"
#include "frm_about.h"
#include "tools/frm_bmp2pbmp.h"
#include "tools/frm_pba2bmp.h"
#include "tools/frm_pbmp2bmp.h"
#include "tools/frm_pplextract.h"
#include "tools/frm_volextract.h"
#include "widgets/message_box.h"
#include "widgets/picture_box.h"
#include "widgets/status_bar.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMenuBar>

#include <algorithm>
#include <span>

namespace kestrava {
namespace {

// One menu entry. A null Click leaves the action unconnected, as for "New Window" and the
// separators.
struct MenuItem {
    const char* Name;
    const char* Caption; // "-" for a separator line
    void (frmMain::*Click)();
    int WebPage = 0; // 1 to 6: the caption is that page entry's, from the settings
};

struct Menu {
    const char* Name;
    const char* Caption;
    std::span<const MenuItem> Items;
};

const MenuItem FileItems[] = {
    {"mnuFileExit", "E&xit", &frmMain::mnuFileExit_Click},
};

const MenuItem ToolsItems[] = {
    {"mnuToolspbmp2bmp", "PBMP -> BMP", &frmMain::mnuToolspbmp2bmp_Click},
    {"mnuToolspba2bmp", "PBA -> BMP", &frmMain::mnuToolspba2bmp_Click},
    {"mnuToolsvolextract", "VOL File Extractor", &frmMain::mnuToolsvolextract_Click},
    {"mnupplextract", "PPL Extract", &frmMain::mnupplextract_Click},
    {"mnuToolsmakeskin", "ZozuDivu+", &frmMain::mnuToolsmakeskin_Click},
};

// These captions are read from the settings when the menus are built, so a settings change shows
// only in a new main window.
const MenuItem WebPagesItems[] = {
    {"mnuViewPage1", nullptr, &frmMain::mnuViewPage1_Click, 1},
    {"mnuWindowBar1", "-", nullptr},
    {"mnuViewPage2", nullptr, &frmMain::mnuViewPage2_Click, 2},
    {"mnuViewPage3", nullptr, &frmMain::mnuViewPage3_Click, 3},
    {"mnuViewPage4", nullptr, &frmMain::mnuViewPage4_Click, 4},
    {"mnuViewPage5", nullptr, &frmMain::mnuViewPage5_Click, 5},
    {"mnuViewPage6", nullptr, &frmMain::mnuViewPage6_Click, 6},
};

const MenuItem WindowItems[] = {
    {"mnuWindowNewWindow", "&New Window", nullptr},
    {"mnuWindowBar0", "-", nullptr},
    {"mnuWindowCascade", "&Cascade", &frmMain::mnuWindowCascade_Click},
    {"mnuWindowTileHorizontal", "Tile &Horizontal", &frmMain::mnuWindowTileHorizontal_Click},
    {"mnuWindowTileVertical", "Tile &Vertical", &frmMain::mnuWindowTileVertical_Click},
    {"mnuWindowArrangeIcons", "&Arrange Icons", &frmMain::mnuWindowArrangeIcons_Click},
};

const MenuItem HelpItems[] = {
    {"mnuHelpAbout", "&About ", &frmMain::mnuHelpAbout_Click},
};

const Menu MenuBar[] = {
    {"mnuFile", "&File", FileItems},
    {"mnuTools", "&Tools", ToolsItems},
    {"mnuView", "WebPages", WebPagesItems},
    {"mnuWindow", "&Window", WindowItems},
    {"mnuHelp", "&Help", HelpItems},
};

} // namespace

frmMain::frmMain()
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Project1"));
    setWindowIcon(QIcon(ProgramIcon()));
    setAttribute(Qt::WA_QuitOnClose, false);

    mdiArea_ = new QMdiArea(this);
    mdiArea_->setObjectName(QStringLiteral("MDIClient"));
    // A child larger than the workspace stays reachable, as in any MDI frame.
    mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea_);

    statusBar_ = new StatusBar(this);
    setStatusBar(statusBar_);

    CreateMenus();
}

// Only a fixed item whose caption is "-" becomes a separator. A web-page caption of "-" still
// becomes a clickable entry. The Window menu is picked out by its name, so its aboutToShow hook
// can rebuild the child list.
void frmMain::CreateMenus()
{
    for (const Menu& menu : MenuBar) {
        QMenu* title = menuBar()->addMenu(QString::fromUtf8(menu.Caption));
        title->setObjectName(QString::fromUtf8(menu.Name));
        title->menuAction()->setObjectName(QString::fromUtf8(menu.Name));
        for (const MenuItem& item : menu.Items) {
            const QString caption =
                item.WebPage ? ReadWebPage(item.WebPage).Caption : QString::fromUtf8(item.Caption);
            QAction* action = !item.WebPage && caption == QLatin1String("-") ? title->addSeparator()
                                                                            : title->addAction(caption);
            action->setObjectName(QString::fromUtf8(item.Name));
            if (item.Click)
                connect(action, &QAction::triggered, this, item.Click);
        }
        if (QLatin1String(menu.Name) == QLatin1String("mnuWindow"))
            windowMenu_ = title;
    }
    connect(windowMenu_, &QMenu::aboutToShow, this, &frmMain::UpdateWindowList);
}

// The entries from the last opening are taken out of the menu and deleted first, so they never
// pile up. With no children, not even the separator is added.
void frmMain::UpdateWindowList()
{
    for (QAction* action : std::as_const(windowList_)) {
        windowMenu_->removeAction(action);
        delete action;
    }
    windowList_.clear();

    const QList<QMdiSubWindow*> children = OpenChildren(mdiArea_);
    if (children.isEmpty())
        return;
    windowList_.append(windowMenu_->addSeparator());
    int number = 0;
    for (QMdiSubWindow* child : children) {
        ++number;
        // As the child's frame shows its caption; a "&" in it is no access key.
        const QString title = ShownCaption(child->windowTitle()).replace(QLatin1Char('&'), QLatin1String("&&"));
        // Only the first nine children get a digit access key. The tenth reads "10 title" with
        // none. For example, child 3 titled "A & B" shows "&3 A && B".
        const QString text = number < 10 ? QStringLiteral("&%1 %2").arg(number).arg(title)
                                         : QStringLiteral("%1 %2").arg(number).arg(title);
        QAction* entry = windowMenu_->addAction(text);
        entry->setObjectName(QStringLiteral("WindowList%1").arg(number));
        if (child == mdiArea_->activeSubWindow()) {
            entry->setCheckable(true);
            entry->setChecked(true);
        }
        // The entry outlives its child if the child is closed while the menu is built. Through the
        // QPointer, a click on it then does nothing.
        const QPointer<QMdiSubWindow> target(child);
        connect(entry, &QAction::triggered, this, [this, target] {
            if (!target)
                return;
            // A minimized child is restored, as its own restore button does.
            if (target->isMinimized())
                target->showNormal();
            mdiArea_->setActiveSubWindow(target);
        });
        windowList_.append(entry);
    }
}

// A form already framed by a child window of this workspace is reused. Anything else gets a new
// child window, so a tool shown again is not wrapped twice.
QMdiSubWindow* frmMain::ShowChild(QWidget* form)
{
    auto* child = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    if (!child || child->mdiArea() != mdiArea_)
        child = mdiArea_->addSubWindow(form);
    form->show();
    child->show();
    mdiArea_->setActiveSubWindow(child);
    return child;
}

void frmMain::Load()
{
    if (loaded_)
        return;
    loaded_ = true;
    MDIForm_Load();
}

// The twips are turned into pixels once here, and those pixels are kept. At unload, they tell
// which sides the user left untouched.
void frmMain::MDIForm_Load()
{
    loadedPlacement_ = ReadPlacement();
    loadedOuter_ = QRect(TwipsToPixelsX(loadedPlacement_.Left), TwipsToPixelsY(loadedPlacement_.Top),
                         TwipsToPixelsX(loadedPlacement_.Width), TwipsToPixelsY(loadedPlacement_.Height));
    // Screens or their scaling may have changed since the placement was saved.
    ApplyOuterBounds(FitIntoScreens(loadedOuter_));
}

// frame is the outer size less the client size. Until the window system has framed the window it
// is zero, and the client gets the whole outer size. The bounds then stay pending so that event()
// can redo this. For example, outer 800×600 with a 16×39 frame gives a client of 784×561.
void frmMain::ApplyOuterBounds(const QRect& outer)
{
    const QSize frame = frameGeometry().size() - geometry().size();
    move(outer.topLeft());
    resize(std::max(1, outer.width() - frame.width()), std::max(1, outer.height() - frame.height()));
    if (frame.isNull() || frame == QSize(0, 0))
        pendingOuter_ = outer;
    else
        pendingOuter_.reset();
}

// The base class handles the event first, so the frame geometry read here is already updated. The
// pending bounds are cleared before they are applied again. With a real frame, ApplyOuterBounds
// leaves them cleared, so this runs at most once per load.
bool frmMain::event(QEvent* event)
{
    const bool handled = QMainWindow::event(event);
    if (pendingOuter_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                          event->type() == QEvent::Show)) {
        // The frame's size is known only once the window system has framed
        // the window; the stored bounds are those of the outer frame.
        const QSize frame = frameGeometry().size() - geometry().size();
        if (frame.width() > 0 || frame.height() > 0) {
            const QRect outer = *pendingOuter_;
            pendingOuter_.reset();
            ApplyOuterBounds(outer);
        }
    }
    return handled;
}

// A minimized window saves nothing, so the last normal placement is kept. A side whose pixels
// match those given at load keeps its loaded twips. This stops rounding through pixels from
// drifting the saved value a little on every run. A side that FitIntoScreens moved differs, so its
// new twips are saved.
void frmMain::MDIForm_Unload(int& Cancel)
{
    Q_UNUSED(Cancel);
    if (isMinimized())
        return;
    const QRect outer = frameGeometry();
    auto side = [](int now, int loaded, float loadedTwips, double nowTwips) {
        return now == loaded ? loadedTwips : static_cast<float>(nowTwips);
    };
    Placement placement;
    placement.Left = side(outer.left(), loadedOuter_.left(), loadedPlacement_.Left, LeftTwips(this));
    placement.Top = side(outer.top(), loadedOuter_.top(), loadedPlacement_.Top, TopTwips(this));
    placement.Width = side(outer.width(), loadedOuter_.width(), loadedPlacement_.Width, WidthTwips(this));
    placement.Height = side(outer.height(), loadedOuter_.height(), loadedPlacement_.Height, HeightTwips(this));
    WritePlacement(placement);
}

// A child that refuses to close keeps the whole window open, and nothing is saved then. The
// placement is written only on a close that goes through.
void frmMain::closeEvent(QCloseEvent* event)
{
    mdiArea_->closeAllSubWindows();
    if (!OpenChildren(mdiArea_).isEmpty()) {
        event->ignore();
        return;
    }
    int Cancel = 0;
    MDIForm_Unload(Cancel);
    event->accept();
    emit Unloaded();
}

void frmMain::mnuFileExit_Click()
{
    close();
}

// Each tool window is one instance for the run.
void frmMain::mnuToolspbmp2bmp_Click() { ShowToolWindow(ToolWindowInstance<frmpbmp2bmp>()); }
void frmMain::mnuToolspba2bmp_Click() { ShowToolWindow(ToolWindowInstance<frmpba2bmp>()); }
void frmMain::mnuToolsvolextract_Click() { ShowToolWindow(ToolWindowInstance<frmvolextract>()); }
void frmMain::mnupplextract_Click() { ShowToolWindow(ToolWindowInstance<frmpplextract>()); }
// The "ZozuDivu+" entry opens the BMP to PBMP form.
void frmMain::mnuToolsmakeskin_Click() { ShowToolWindow(ToolWindowInstance<frmbmp2pbmp>()); }

void frmMain::mnuViewPage1_Click() { OpenWebPage(1); }
void frmMain::mnuViewPage2_Click() { OpenWebPage(2); }
void frmMain::mnuViewPage3_Click() { OpenWebPage(3); }
void frmMain::mnuViewPage4_Click() { OpenWebPage(4); }
void frmMain::mnuViewPage5_Click() { OpenWebPage(5); }
void frmMain::mnuViewPage6_Click() { OpenWebPage(6); }

// Each choice opens one more browser window, on the start address of entry
// 1 to 6.
void frmMain::OpenWebPage(int entry)
{
    if (const QString refusal = BrowserEngineRefusal(); !refusal.isEmpty()) {
        ShowMessageBox(this, refusal);
        return;
    }
    auto* form = new frmBrowser;
    form->StartingAddress = ReadWebPage(entry).Address;
    ShowChild(form);
    form->Form_Load();
}

void frmMain::mnuWindowCascade_Click()
{
    CascadeChildren(mdiArea_);
}

void frmMain::mnuWindowTileHorizontal_Click()
{
    TileChildren(mdiArea_, Tiling::Horizontal);
}

void frmMain::mnuWindowTileVertical_Click()
{
    TileChildren(mdiArea_, Tiling::Vertical);
}

void frmMain::mnuWindowArrangeIcons_Click()
{
    ArrangeIcons(mdiArea_);
}

void frmMain::mnuHelpAbout_Click()
{
    // The QPointer goes null if the dialog is deleted while it runs. delete then gets a null
    // pointer, which does nothing.
    const QPointer<frmAbout> about = new frmAbout(this);
    about->exec();
    delete about.data();
}

} // namespace kestrava
