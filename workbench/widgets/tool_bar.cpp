/*
 * Each button is an action whose key is kept as both its object name and its data. A click emits
 * ButtonClick with that key. Keys, Button and SetImages all work through the toolbar's actions in
 * the order they were added.
 */
#include "widgets/tool_bar.h"

#include <QAction>
#include <QToolButton>

namespace kestrava {

// Buttons of 31 x 30 pixels around 24 x 24 images.
ToolBar::ToolBar(QWidget* parent) : QToolBar(parent)
{
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(24, 24));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void ToolBar::AddButton(const QString& key, const QString& tooltip)
{
    QAction* button = addAction(key);
    button->setObjectName(key);
    button->setData(key);
    button->setToolTip(tooltip);
    // If no tool button was created for the action, the cast gives null and its name and fixed
    // size are left unset.
    if (auto* widget = qobject_cast<QToolButton*>(widgetForAction(button))) {
        widget->setObjectName(key);
        widget->setFixedSize(31, 30);
    }
    connect(button, &QAction::triggered, this, [this, key] { emit ButtonClick(key); });
}

void ToolBar::SetImages(const QList<QIcon>& images)
{
    const QList<QAction*> buttons = actions();
    // The loop stops at the shorter list; buttons beyond the images keep their icons, and extra
    // images are ignored.
    for (int n = 0; n < buttons.size() && n < images.size(); ++n)
        buttons[n]->setIcon(images[n]);
}

QStringList ToolBar::Keys() const
{
    QStringList keys;
    for (const QAction* button : actions())
        keys.append(button->data().toString());
    return keys;
}

QAction* ToolBar::Button(const QString& key) const
{
    for (QAction* button : actions()) {
        // With duplicate keys, the first button added is the one returned.
        if (button->data().toString() == key)
            return button;
    }
    return nullptr;
}

} // namespace kestrava
