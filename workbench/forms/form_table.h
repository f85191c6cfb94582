#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <span>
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
    const char* Font = nullptr; // family; nullptr keeps the form's font
    double Points = 0;          // 0 keeps the size
    bool Bold = false;
    Qt::Alignment Align = {};
    std::optional<QColor> Colour = {}; // text colour
    bool Wrap = false;                 // labels: wrap at word boundaries
};

enum class Kind {
    Button,
    CheckBox,
    Label,
    Frame,    // a group box; its caption may be empty
    ComboBox, // drop-down with an editable text field
    Picture,  // a container with a black background
    Other,    // made by the form's own maker (see BuildControls)
};

struct Control {
    const char* Name;
    Kind Type;
    Place At;
    const char* Text = "";
    const char* Inside = nullptr;
    Look Style = {};
};

// The widgets that BuildControls made, by design name.
class Controls {
public:
    QWidget* operator[](const std::string& name) const;
    template <class T>
    T* get(const std::string& name) const
    {
        return qobject_cast<T*>((*this)[name]);
    }
    void add(const std::string& name, QWidget* widget) { widgets_[name] = widget; }

private:
    std::map<std::string, QPointer<QWidget>> widgets_;
};

// Makes a widget for a control of Kind::Other; it gets parent, name and place.
using ControlMaker = std::function<QWidget*(const Control&, QWidget* parent)>;

// Turns a design table into widgets on `form`, in table order (which is also
// the tab order). Each widget's objectName is its design name.
Controls BuildControls(QWidget* form, std::span<const Control> table, const ControlMaker& makeOther = {});

} // namespace kestrava
