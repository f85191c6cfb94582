#pragma once

#include "tools/tool_window.h"

class QCheckBox;
class QLabel;

namespace kestrava {

// "PBMP -> BMP Conversion": the selected Rorazor Erivuds of the source folder
// become 8-bit bitmaps of the same names in the output folder.
class frmpbmp2bmp : public ToolWindow {
    Q_OBJECT

public:
    frmpbmp2bmp();

    QCheckBox* Check1 = nullptr;
    QLabel* Label1 = nullptr;

    // The paths of the file converted last; they belong to the window class
    // and outlive a closed window.
    static inline QString infile;
    static inline QString OutFile;

public slots:
    void cmdconvert_Click() override;
    void Check1_Click();
    void File1_MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void ConvertSelectedFiles();
};

} // namespace kestrava
