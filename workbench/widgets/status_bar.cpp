/*
 * Builds the status bar from three sunken plain-text labels. The first stretches over the free
 * width and the other two sit permanently at the right. A one-second timer calls ShowClock to
 * refresh the date and time labels, and one direct call at construction fills them before the
 * first tick.
 */
#include "widgets/status_bar.h"

#include "forms/twips.h"

#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QTimer>

namespace kestrava {
namespace {

QLabel* Panel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromUtf8(name));
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Sunken);
    // Plain text keeps any status text from being read as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("sbStatusBar"));
    setSizeGripEnabled(false);
    // The height is a fixed 270 twips, converted to pixels for the vertical axis.
    setFixedHeight(TwipsToPixelsY(270));
    Panel1 = Panel(this, "Panel1", QStringLiteral("Status"));
    Panel2 = Panel(this, "Panel2", QString());
    Panel3 = Panel(this, "Panel3", QString());
    addWidget(Panel1, 1);
    addPermanentWidget(Panel2);
    addPermanentWidget(Panel3);

    clock_ = new QTimer(this);
    clock_->setInterval(1000);
    connect(clock_, &QTimer::timeout, this, &StatusBar::ShowClock);
    clock_->start();
    ShowClock();
}

void StatusBar::ShowClock()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    const QString date = locale.toString(now.date(), QLocale::ShortFormat);
    const QString time = locale.toString(now.time(), QLocale::ShortFormat);
    // A label is set only when its text differs, so a tick that changes neither the date nor the
    // shown time does not touch either label.
    if (Panel2->text() != date)
        Panel2->setText(date);
    if (Panel3->text() != time)
        Panel3->setText(time);
}

} // namespace kestrava
