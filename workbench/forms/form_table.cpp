/*
 * Builds widgets from a static design table. Each row is made by its kind, named, placed by
 * converting its twips to pixels, styled, and then recorded by name in Controls. A row can name an
 * earlier row as its parent, so a parent must come before its children in the table. Controls
 * holds QPointer entries, so a widget that is deleted later reads back as nullptr.
 */
#include "forms/form_table.h"

#include "forms/twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace kestrava {

QWidget* Controls::operator[](const std::string& name) const
{
    auto found = widgets_.find(name);
    // Uses find rather than map's operator[], so an unknown name gives nullptr without adding an
    // entry.
    return found == widgets_.end() ? nullptr : found->second.data();
}

namespace {

QWidget* Make(const Control& control, QWidget* parent, const ControlMaker& makeOther)
{
    const QString text = QString::fromUtf8(control.Text);
    switch (control.Type) {
    case Kind::Button:
        return new QPushButton(text, parent);
    case Kind::CheckBox:
        return new QCheckBox(text, parent);
    case Kind::Label: {
        auto* label = new QLabel(text, parent);
        // Plain text makes design text that contains markup characters show as written.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(control.Style.Wrap);
        // An empty alignment falls back to the top-left corner.
        label->setAlignment(control.Style.Align ? control.Style.Align : Qt::AlignLeft | Qt::AlignTop);
        return label;
    }
    case Kind::Frame:
        return new QGroupBox(text, parent);
    case Kind::ComboBox: {
        auto* combo = new QComboBox(parent);
        // Editable with NoInsert, so the design text shows in the field and typed text is never
        // added as an item.
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setEditText(text);
        return combo;
    }
    case Kind::Picture: {
        auto* picture = new QWidget(parent);
        picture->setAutoFillBackground(true);
        QPalette palette = picture->palette();
        palette.setColor(QPalette::Window, Qt::black);
        picture->setPalette(palette);
        return picture;
    }
    case Kind::Other:
        // Without a maker, a row of kind Other gives nullptr and BuildControls skips it.
        return makeOther ? makeOther(control, parent) : nullptr;
    }
    // Reached only for a Kind value outside the enumerators.
    return nullptr;
}

void ApplyLook(QWidget* widget, const Look& look)
{
    // The font is changed only when the look asks for it, so a plain row keeps the font it
    // inherits from its parent.
    if (look.Font || look.Points > 0 || look.Bold) {
        QFont font = widget->font();
        if (look.Font)
            font.setFamily(QString::fromUtf8(look.Font));
        if (look.Points > 0)
            font.setPointSizeF(look.Points);
        font.setBold(look.Bold);
        widget->setFont(font);
    }
    if (look.Colour) {
        QPalette palette = widget->palette();
        // Both roles are set so that labels and buttons alike take the colour.
        palette.setColor(QPalette::WindowText, *look.Colour);
        palette.setColor(QPalette::ButtonText, *look.Colour);
        widget->setPalette(palette);
    }
}

} // namespace

Controls BuildControls(QWidget* form, std::span<const Control> table, const ControlMaker& makeOther)
{
    Controls made;
    for (const Control& control : table) {
        // A parent name that is missing, not yet built, or whose widget was deleted falls back to
        // the form itself.
        QWidget* parent = control.Inside ? made[control.Inside] : form;
        if (!parent)
            parent = form;
        QWidget* widget = Make(control, parent, makeOther);
        // A row with no widget is not recorded, so later rows that name it land on the form.
        if (!widget)
            continue;
        widget->setObjectName(QString::fromUtf8(control.Name));
        widget->setGeometry(TwipsToPixels(control.At.Left, control.At.Top, control.At.Width, control.At.Height));
        ApplyLook(widget, control.Style);
        // A later row with the same name replaces the earlier entry, and both widgets stay on the
        // form.
        made.add(control.Name, widget);
    }
    return made;
}

} // namespace kestrava
