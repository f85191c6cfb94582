#include "browser/frm_browser.h"

#include "art/browser_icons.h"
#include "browser/web_browser.h"
#include "forms/caption.h"
#include "forms/design_font.h"
#include "forms/twips.h"
#include "widgets/form_table.h"
#include "widgets/tool_bar.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QTimer>

namespace kestrava {
namespace {

constexpr double ClientWidth = 6540;  // twips
constexpr double ClientHeight = 5130; // twips
constexpr double Margin = 50;         // left and right of the address box and the browser
constexpr int BusyTickMs = 5;

const ToolBarButton Buttons[] = {{"Back"}, {"Forward"}, {"Stop"}, {"Refresh"}, {"Home"}, {"Search"}};

const Control Design[] = {
    {"tbToolBar", Kind::ToolBar, {0, 0, ClientWidth, 540}, "", nullptr, {}, {.Buttons = Buttons}},
    {"picAddress", Kind::Panel, {0, 540, ClientWidth, 675}},
    {"lblAddress", Kind::Label, {45, 60, 3075, 255}, "&Address:", "picAddress"},
    {"cboAddress", Kind::ComboBox, {45, 300, 3795, 315}, "", "picAddress"},
    {"brwWebBrowser", Kind::Other, {Margin, 1215, ClientWidth - 2 * Margin, ClientHeight - 1315}},
};

} // namespace

frmBrowser::frmBrowser()
{
    setObjectName(QStringLiteral("frmBrowser"));
    UseDesignFont(*this);

    const Controls controls = BuildControls(this, Design, [](const Control&, QWidget* parent) -> QWidget* {
        return new WebBrowser(parent);
    });
    tbToolBar = controls.get<ToolBar>("tbToolBar");
    picAddress = controls["picAddress"];
    lblAddress = controls.get<QLabel>("lblAddress");
    cboAddress = controls.get<QComboBox>("cboAddress");
    brwWebBrowser = controls.get<WebBrowser>("brwWebBrowser");

    QList<QIcon> imlIcons;
    for (const QImage& image : BrowserButtonImages())
        imlIcons.append(QIcon(QPixmap::fromImage(image)));
    tbToolBar->SetImages(imlIcons);
    picAddress->setFocusPolicy(Qt::NoFocus);
    lblAddress->setBuddy(cboAddress);
    // The address box offers its one entry only from its list: no completion
    // as the user types, and Enter never picks the entry by itself.
    cboAddress->setCompleter(nullptr);
    // The keyboard order of the design, round and round: the browser (made
    // last, so last in the chain), the address box, then the toolbar, whose
    // buttons Tab reaches one by one. Each button in turn goes right after the
    // address box, the last first: Qt 6.4 does not move a widget right after
    // one that it moved just before.
    const QList<QAction*> buttons = tbToolBar->actions();
    for (auto button = buttons.crbegin(); button != buttons.crend(); ++button) {
        QWidget* widget = tbToolBar->widgetForAction(*button);
        widget->setFocusPolicy(Qt::TabFocus);
        QWidget::setTabOrder(cboAddress, widget);
    }

    timTimer = new QTimer(this);
    timTimer->setObjectName(QStringLiteral("timTimer"));
    timTimer->setInterval(BusyTickMs);

    connect(brwWebBrowser, &WebBrowser::DownloadComplete, this, &frmBrowser::brwWebBrowser_DownloadComplete);
    connect(cboAddress, &QComboBox::activated, this, &frmBrowser::cboAddress_Click);
    cboAddress->installEventFilter(this);
    connect(timTimer, &QTimer::timeout, this, &frmBrowser::timTimer_Timer);
    connect(tbToolBar, &ToolBar::ButtonClick, this, &frmBrowser::tbToolBar_ButtonClick);
}

QSize frmBrowser::sizeHint() const
{
    return TwipsToPixels(ClientWidth, ClientHeight);
}

void frmBrowser::Form_Load()
{
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->show();
    show();
    tbToolBar->repaint();
    Form_Resize();
    cboAddress->move(TwipsToPixelsX(Margin),
                     TwipsToPixelsY(PixelsToTwipsY(lblAddress->y() + lblAddress->height()) + 15));
    if (!StartingAddress.isEmpty()) {
        cboAddress->setEditText(StartingAddress);
        cboAddress->addItem(cboAddress->currentText());
        timTimer->start();
        brwWebBrowser->Navigate(StartingAddress);
    }
}

// A size below the margins would be negative and is not applied: that width
// or height keeps its last value until the window grows again.
void frmBrowser::Form_Resize()
{
    const double clientWidth = PixelsToTwipsX(width());
    const double clientHeight = PixelsToTwipsY(height());
    const double barsBottom = PixelsToTwipsY(picAddress->y() + picAddress->height());

    const double boxWidth = clientWidth - 2 * Margin;
    if (boxWidth >= 0)
        cboAddress->resize(TwipsToPixelsX(boxWidth), cboAddress->height());
    const double browserWidth = clientWidth - 2 * Margin;
    if (browserWidth >= 0)
        brwWebBrowser->resize(TwipsToPixelsX(browserWidth), brwWebBrowser->height());
    const double browserHeight = clientHeight - barsBottom - 100;
    if (browserHeight >= 0)
        brwWebBrowser->resize(brwWebBrowser->width(), TwipsToPixelsY(browserHeight));
}

void frmBrowser::brwWebBrowser_DownloadComplete()
{
    SetCaption(this, brwWebBrowser->LocationName());
}

void frmBrowser::cboAddress_Click()
{
    timTimer->start();
    brwWebBrowser->Navigate(cboAddress->currentText());
}

void frmBrowser::cboAddress_KeyPress(int KeyAscii)
{
    if (KeyAscii == 13)
        cboAddress_Click();
}

void frmBrowser::timTimer_Timer()
{
    if (brwWebBrowser->Busy()) {
        setWindowTitle(QStringLiteral("Working..."));
    } else {
        timTimer->stop();
        SetCaption(this, brwWebBrowser->LocationName());
    }
}

void frmBrowser::tbToolBar_ButtonClick(const QString& Button)
{
    timTimer->start();
    if (Button == QLatin1String("Back")) {
        brwWebBrowser->GoBack();
    } else if (Button == QLatin1String("Forward")) {
        brwWebBrowser->GoForward();
    } else if (Button == QLatin1String("Refresh")) {
        brwWebBrowser->Refresh();
    } else if (Button == QLatin1String("Home")) {
        brwWebBrowser->GoHome();
    } else if (Button == QLatin1String("Search")) {
        brwWebBrowser->GoSearch();
    } else if (Button == QLatin1String("Stop")) {
        timTimer->stop();
        brwWebBrowser->Stop();
        SetCaption(this, brwWebBrowser->LocationName());
    }
}

void frmBrowser::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!brwWebBrowser)
        return;
    // The toolbar and the address bar are aligned to the top: they follow the
    // window's width.
    tbToolBar->setGeometry(0, 0, width(), tbToolBar->height());
    picAddress->setGeometry(0, tbToolBar->height(), width(), picAddress->height());
    Form_Resize();
}

// The address box's key presses, before the box handles them; none is consumed.
bool frmBrowser::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cboAddress && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (!text.isEmpty())
            cboAddress_KeyPress(text.at(0).unicode());
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kestrava
