/*
 * Turns a form's design table into Qt widgets. BuildControls walks the table in order, takes each
 * parent from the widgets already made, creates the widget for its kind or through the caller's
 * maker, then names it, places it with twips turned to pixels, styles it and records it in a
 * Controls map. Controls looks widgets up by ControlKey and throws std::logic_error when one is
 * absent or destroyed. SetTabOrder then chains the named controls into the keyboard order.
 */
#include "widgets/form_table.h"

#include "forms/design_font.h"
#include "forms/twips.h"
#include "widgets/image_box.h"
#include "widgets/list_box.h"
#include "widgets/tool_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace kestrava {

std::string ControlKey(const std::string& name, int index)
{
    // Name "Label5" with index 3 gives "Label5(3)"; with NoIndex the plain name is the key.
    return index == NoIndex ? name : name + "(" + std::to_string(index) + ")";
}

QWidget* Controls::operator[](const std::string& key) const
{
    auto found = widgets_.find(key);
    // The stored QPointer turns null once its widget is deleted, so a destroyed control throws
    // just like an absent one.
    if (found == widgets_.end() || !found->second)
        throw std::logic_error("the design has no control " + key);
    return found->second.data();
}

namespace {

QWidget* MakeSlider(const Control& control, QWidget* parent)
{
    auto* slider = new QSlider(control.Set.Vertical ? Qt::Vertical : Qt::Horizontal, parent);
    slider->setRange(control.Set.Min, control.Set.Max);
    slider->setSingleStep(control.Set.Step);
    // Step serves as single step, page step and tick interval: Min 0, Max 10, Step 2 moves by 2 on
    // keys and page clicks, with a tick every 2.
    slider->setPageStep(control.Set.Step);
    slider->setTickInterval(control.Set.Step);
    slider->setTickPosition(control.Set.Vertical ? QSlider::TicksRight : QSlider::TicksBelow);
    // The minimum stands at the top of a vertical slider.
    slider->setInvertedAppearance(control.Set.Vertical);
    slider->setInvertedControls(control.Set.Vertical);
    // A new slider always starts at its minimum.
    slider->setValue(control.Set.Min);
    return slider;
}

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
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(control.Style.Wrap);
        // An empty Align falls back to left and top.
        label->setAlignment(control.Style.Align ? control.Style.Align : Qt::AlignLeft | Qt::AlignTop);
        return label;
    }
    case Kind::Frame:
        return new QGroupBox(text, parent);
    case Kind::ComboBox: {
        auto* combo = new QComboBox(parent);
        // Editable with NoInsert: typed text stays in the edit field and is never added as an
        // item.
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
    case Kind::Panel:
        return new QWidget(parent);
    case Kind::ListBox: {
        auto* list = new ListBox(parent);
        list->setSelectionMode(control.Set.Extended ? QAbstractItemView::ExtendedSelection
                                                    : QAbstractItemView::SingleSelection);
        return list;
    }
    case Kind::Slider:
        return MakeSlider(control, parent);
    case Kind::Image:
        return new ImageBox(parent);
    case Kind::ToolBar: {
        auto* bar = new ToolBar(parent);
        for (const ToolBarButton& button : control.Set.Buttons)
            bar->AddButton(QString::fromUtf8(button.Key), QString::fromUtf8(button.Key));
        return bar;
    }
    case Kind::DriveList:
    case Kind::FolderList:
    case Kind::FileList:
    case Kind::Other:
        // Kinds made by the caller give null when no maker is given, and BuildControls then
        // throws.
        return makeOther ? makeOther(control, parent) : nullptr;
    }
    // Reached only for a Type value outside the enum.
    return nullptr;
}

void ApplyLook(QWidget* widget, const Look& look)
{
    // The font is touched only when the look sets something; once it is, bold is always set, so a
    // look naming a face but not Bold clears any inherited bold.
    if (look.Font || look.Points > 0 || look.Bold) {
        QFont font = widget->font();
        if (look.Font)
            font.setFamilies(DesignFaces(look.Font));
        if (look.Points > 0)
            font.setPointSizeF(look.Points);
        font.setBold(look.Bold);
        widget->setFont(font);
    }
    // The colour goes to both WindowText and ButtonText, so labels and buttons alike take it.
    if (look.Colour) {
        QPalette palette = widget->palette();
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
        // The container is looked up among the widgets already made, and the lookup throws if it
        // is missing, which is why a container must come before what it holds.
        QWidget* parent = control.Inside ? made[control.Inside] : form;
        QWidget* widget = Make(control, parent, makeOther);
        // A null widget means no maker handled the kind, and is treated as a fault of the design.
        if (!widget)
            throw std::logic_error(std::string("no maker for the design's control ") + control.Name);
        widget->setObjectName(QString::fromUtf8(control.Name));
        // Only control array members get the Index property.
        if (control.Index != NoIndex)
            widget->setProperty("Index", control.Index);
        widget->setGeometry(TwipsToPixels(control.At.Left, control.At.Top, control.At.Width, control.At.Height));
        ApplyLook(widget, control.Style);
        if (control.Set.Disabled)
            widget->setEnabled(false);
        // add overwrites an existing key, so a repeated name and index keeps the later widget in
        // the map.
        made.add(ControlKey(control.Name, control.Index), widget);
    }
    return made;
}

void SetTabOrder(const Controls& controls, std::span<const char* const> order)
{
    // Consecutive names are chained, so {a, b, c} sets a before b and b before c; a list of fewer
    // than two names does nothing, and an unknown name throws.
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(controls[order[i - 1]], controls[order[i]]);
}

} // namespace kestrava
