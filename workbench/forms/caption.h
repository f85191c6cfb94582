#pragma once

// Captions that show outside text (a file's name, a page's title) as it is.
// Qt reads "[*]" in a window title as the place of the modified marker and
// drops it from what the frame shows; "[*][*]" shows one "[*]".

#include <QString>

class QWidget;

namespace kestrava {

// `text` as a window title that shows it as it is: every "[*]" doubled.
QString CaptionText(const QString& text);

// Sets the caption of `window` to show `text` as it is; windowTitle() then
// holds CaptionText(text).
void SetCaption(QWidget* window, const QString& text);

// What a frame shows for the window title `title` of a window that is not
// modified: of each run of "[*]", half (rounded down) stays.
QString ShownCaption(const QString& title);

} // namespace kestrava
