#pragma once

#include "tools/tool_window.h"

#include <QList>

class QLabel;
class QSlider;

namespace kestrava {

class ListBox;

// "ZozuDivu+": the selected 8-bit bitmaps of the source folder become
// Rorazor Erivud skins of the same names in the output folder, with the
// palette number of the chosen row and the flags of the chosen option.
class frmbmp2pbmp : public ToolWindow {
    Q_OBJECT

public:
    frmbmp2pbmp();

    ListBox* List1 = nullptr;
    QSlider* Slider1 = nullptr;
    QList<QLabel*> Label5; // by index: 0 to 4

    // The paths of the file converted last, and the palette row's position and
    // slider position that the last "START" with a palette row selected took
    // ("0" to "19", "1" to "5"; empty until then). They belong to the window
    // class and outlive a closed window.
    static inline QString infile;
    static inline QString OutFile;
    static inline QString paluse;
    static inline QString newpica;

public slots:
    void cmdconvert_Click() override;
    void ConvertSelectedFiles();
};

} // namespace kestrava
