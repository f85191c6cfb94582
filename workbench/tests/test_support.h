#pragma once

#include "forms/placement.h"
#include "widgets/progress_bar.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QScreen>
#include <QSettings>
#include <QStyledItemDelegate>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace kestrava::testing {

// Settings go to a temporary folder for the life of the test program, never
// to the user's own store.
inline QString UseTemporarySettings()
{
    static QTemporaryDir folder;
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
    return folder.path();
}

// The program's own settings store, as the program opens it.
inline std::unique_ptr<QSettings> ProgramSettings()
{
    return std::unique_ptr<QSettings>(OpenSettings());
}

inline void ClearSettings()
{
    const auto settings = ProgramSettings();
    settings->clear();
    settings->sync();
}

inline QString StoredValue(const char* key)
{
    return ProgramSettings()->value(QStringLiteral("Settings/") + QLatin1String(key)).toString();
}

inline void StoreValue(const char* key, const QString& value)
{
    const auto settings = ProgramSettings();
    settings->setValue(QStringLiteral("Settings/") + QLatin1String(key), value);
    settings->sync();
}

// Whether the screen has the 96 dots per inch (15 twips a pixel) at which the
// tests give a design's places as pixels, as the offscreen platform has it.
inline bool AtDesignDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen && screen->logicalDotsPerInchX() == 96.0 && screen->logicalDotsPerInchY() == 96.0;
}

// Answers the next modal window from a timer, as a user would: `answer` gets
// the window once it is up. Returns a flag that tells whether it was answered.
inline std::shared_ptr<bool> WhenModal(std::function<void(QWidget*)> answer)
{
    auto answered = std::make_shared<bool>(false);
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, answer, answered] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        *answered = true;
        answer(modal);
    });
    poll->start();
    // Never let a test hang on a window nobody answers.
    QTimer::singleShot(10000, poll, [poll] {
        poll->stop();
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    return answered;
}

// Whether the screen shows `bar` as it stands: its pixels in the window on the
// screen (what was drawn and put there, not drawn anew for the question) are
// those of a bar of the same size, range and position drawn now.
inline bool ShownAsItStands(const ProgressBar& bar)
{
    if (!bar.isVisible())
        return false;
    const QPoint at = bar.mapTo(bar.window(), QPoint(0, 0));
    const QImage shown = bar.screen()
                             ->grabWindow(bar.window()->winId(), at.x(), at.y(), bar.width(), bar.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    ProgressBar latest;
    latest.setPalette(bar.palette());
    latest.resize(bar.size());
    latest.SetMin(bar.Min());
    latest.SetMax(bar.Max());
    latest.SetValue(bar.Value());
    return shown == latest.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The controls of `form` that Tab reaches, in keyboard order from `first`
// round to `first`.
inline QStringList TabOrder(QWidget* form, QWidget* first)
{
    QStringList order;
    QWidget* at = first;
    do {
        order.append(at->objectName());
        do
            at = at->nextInFocusChain();
        while (at != first && (!form->isAncestorOf(at) || (at->focusPolicy() & Qt::TabFocus) != Qt::TabFocus ||
                               !at->isEnabled()));
    } while (at != first && order.size() < 50);
    return order;
}

// What a row of a list shows on the screen: its delegate's text of the row.
inline QString Shown(const QListWidget& list, int row)
{
    const auto* delegate = qobject_cast<const QStyledItemDelegate*>(list.itemDelegate());
    return delegate ? delegate->displayText(list.item(row)->data(Qt::DisplayRole), QLocale()) : QString();
}

inline QStringList ShownRows(const QListWidget& list)
{
    QStringList rows;
    for (int row = 0; row < list.count(); ++row)
        rows.append(Shown(list, row));
    return rows;
}

// A double-click on a row as a window system delivers it: press, release,
// press, double-click, release.
inline void DoubleClickRow(QListWidget& list, int row)
{
    const QPoint at = list.visualItemRect(list.item(row)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, at);
}

} // namespace kestrava::testing
