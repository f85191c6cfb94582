/*
 * Escapes outside text for window titles by doubling each "[*]", and works out what a frame shows
 * for an unmodified window by keeping half of each run of markers.
 */
#include "forms/caption.h"

#include <QWidget>

namespace kestrava {
namespace {

constexpr QLatin1StringView Marker("[*]");

} // namespace

QString CaptionText(const QString& text)
{
    if (!text.contains(Marker))
        return text;
    QString title = text;
    return title.replace(Marker, QLatin1StringView("[*][*]"));
}

void SetCaption(QWidget* window, const QString& text)
{
    window->setWindowTitle(CaptionText(text));
}

QString ShownCaption(const QString& title)
{
    if (!title.contains(Marker))
        return title;
    QString shown;
    shown.reserve(title.size());
    qsizetype at = 0;
    while (at < title.size()) {
        qsizetype run = 0;
        // Counts back-to-back markers starting at `at`; e.g. "a[*][*][*]b" gives a run of 3 at
        // index 1, and 3 / 2 keeps one "[*]".
        while (QStringView(title).mid(at + run * Marker.size()).startsWith(Marker))
            ++run;
        if (run == 0) {
            shown += title[at++];
            continue;
        }
        for (qsizetype i = 0; i < run / 2; ++i)
            shown += Marker;
        at += run * Marker.size();
    }
    return shown;
}

} // namespace kestrava
