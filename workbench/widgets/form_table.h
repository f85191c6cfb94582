#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

namespace kestrava {

// One control of a form's design, as the design tables give it. Places are in
// twips from the corner of the form's client area, or of the control named in
// `Inside` when it sits in a frame or picture box.
struct Place {
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
};

struct Look {
    const char* Font = nullptr; // family (DesignFaces); nullptr keeps the form's font
    double Points = 0;          // 0 keeps the size
    bool Bold = false;
    Qt::Alignment Align = {};
    std::optional<QColor> Colour = {}; // text colour
    bool Wrap = false;                 // labels: wrap at word boundaries
};

// The looks that several forms share.
inline constexpr Look HeadingLook = {.Font = "MS Sans Serif", .Points = 12, .Bold = true,
                                     .Align = Qt::AlignHCenter | Qt::AlignTop};
inline constexpr Look StartButtonLook = {.Font = "Arial", .Points = 9.75, .Bold = true};

enum class Kind {
    Button,
    CheckBox,
    Label,
    Frame,    // a group box; its caption may be empty
    ComboBox, // drop-down with an editable text field
    Picture,  // a container with a black background
    Panel,    // a borderless container
    ListBox,  // ListBox; Options.Extended for several marked rows
    Slider,   // QSlider; Options.Min, Max, Step, Vertical
    Image,    // ImageBox: stretches its picture to its own size
    ToolBar,  // ToolBar; Options.Buttons
    // The tool windows' drive, folder and file lists, made by the form's own
    // maker (see BuildControls), like any kind below:
    DriveList,
    FolderList,
    FileList,
    Other,
};

struct ToolBarButton {
    const char* Key; // also the tooltip
};

// What some kinds need beyond place and text.
struct Options {
    bool Extended = false; // list boxes: extended selection
    int Min = 0;           // sliders: positions Min to Max in steps of Step
    int Max = 0;
    int Step = 1;
    bool Vertical = false;
    std::span<const ToolBarButton> Buttons = {};
    bool Disabled = false;
};

// A control array member carries its index: Label5(0) to Label5(4).
inline constexpr int NoIndex = -1;

struct Control {
    const char* Name;
    Kind Type;
    Place At;
    const char* Text = "";
    const char* Inside = nullptr;
    Look Style = {};
    Options Set = {};
    int Index = NoIndex;
};

// The key of a control in a form: "Label5(3)" for index 3 of Label5, the
// plain name otherwise.
std::string ControlKey(const std::string& name, int index = NoIndex);

// The widgets that BuildControls made, by design name (and index). Asking for
// a control that the design does not have, or for the wrong kind, is a fault
// of the form's code: it throws std::logic_error at once.
class Controls {
public:
    QWidget* operator[](const std::string& key) const;
    template <class T>
    T* get(const std::string& name, int index = NoIndex) const
    {
        const std::string key = ControlKey(name, index);
        T* widget = qobject_cast<T*>((*this)[key]);
        if (!widget)
            throw std::logic_error("the design's control " + key + " is not of the kind asked for");
        return widget;
    }
    bool has(const std::string& key) const { return widgets_.count(key) != 0; }
    void add(const std::string& key, QWidget* widget) { widgets_[key] = widget; }

private:
    std::map<std::string, QPointer<QWidget>> widgets_;
};

// Makes a widget for a control of a kind that BuildControls does not make
// itself; it gets parent, name and place.
using ControlMaker = std::function<QWidget*(const Control&, QWidget* parent)>;

// Turns a design table into widgets on `form`, in table order: a container
// comes before what it holds. Each widget's objectName is its design name;
// a control array member also has the property "Index". Without an explicit
// tab order (SetTabOrder), the table order is the tab order.
Controls BuildControls(QWidget* form, std::span<const Control> table, const ControlMaker& makeOther = {});

// The keyboard order of the named controls, first to last, where it differs
// from the order in which the table creates them.
void SetTabOrder(const Controls& controls, std::span<const char* const> order);

} // namespace kestrava
