#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <QToolBar>

namespace kestrava {

// A toolbar of image buttons, each with a key (also its tooltip); a click
// reports the key.
class ToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit ToolBar(QWidget* parent = nullptr);
    void AddButton(const QString& key, const QString& tooltip);
    // Button n shows image n.
    void SetImages(const QList<QIcon>& images);
    QStringList Keys() const;
    QAction* Button(const QString& key) const;

signals:
    void ButtonClick(const QString& key);
};

} // namespace kestrava
