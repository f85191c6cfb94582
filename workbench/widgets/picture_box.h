#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

#include <vector>

namespace kestrava {

// A picture box: black background, its picture unscaled at the top-left
// corner, and any design lines drawn over it.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    struct Line {
        double X1, Y1, X2, Y2; // twips inside the box
        QColor Colour;
        int Width; // pixels
    };

    explicit PictureBox(QWidget* parent = nullptr);
    void SetPicture(const QPixmap& picture);
    void AddLine(const Line& line);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
    std::vector<Line> lines_;
};

// The program's picture shared by the splash and About windows: 640 x 480
// pixels, 8 bits per pixel.
QPixmap ProgramPicture();
// The main window's icon: 32 x 32 pixels, 16 colours.
QPixmap ProgramIcon();

} // namespace kestrava
