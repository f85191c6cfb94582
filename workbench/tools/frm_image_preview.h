#pragma once

#include "formats/conversions.h"

#include <QImage>
#include <QWidget>

namespace kestrava {

class ImageBox;

// "Image Preview": a small tool window in the main window that shows the
// member the volume extractor previewed last, enlarged by its zoom. It knows
// nothing of the extractor: it is given its picture and says when it closes.
class frmImagePreview : public QWidget {
    Q_OBJECT

public:
    frmImagePreview();

    ImageBox* Image1 = nullptr;
    // The size of the picture Image1 shows, as the conversion gave it; 0 by 0
    // while it shows none.
    BitmapSize PictureSize;

    // Shows `picture`, `size` pixels as the conversion gave it (0 by 0: no
    // picture), enlarged `zoom` times, with Image1 at the top left.
    void ShowPicture(const QImage& picture, BitmapSize size, int zoom);
    // Image1 and the window's inside become PictureSize enlarged `zoom` times;
    // the window keeps its place, its frame is the one Qt draws around it.
    void ApplySizingRule(int zoom);

    QSize sizeHint() const override;

signals:
    // The window is closing, by its close box, by the toggle or with the main window.
    void Closed();

public slots:
    void Form_Unload(int& Cancel);

protected:
    void closeEvent(QCloseEvent* event) override;
};

} // namespace kestrava
