#pragma once

#include <QLabel>
#include <QPixmap>

namespace kestrava {

// An image control: shows its picture stretched to its own width and height,
// and nothing when it has none.
class ImageBox : public QLabel {
    Q_OBJECT
public:
    explicit ImageBox(QWidget* parent = nullptr);
    void SetPicture(const QPixmap& picture);
    QPixmap Picture() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kestrava
