#pragma once

#include "tools/tool_window.h"

class QLabel;

namespace kestrava {

// "PBA -> BMP": the selected Rorazor Erivud Array becomes numbered 8-bit
// bitmaps in the output folder, named after the array.
class frmpba2bmp : public ToolWindow {
    Q_OBJECT

public:
    frmpba2bmp();

    QLabel* Label2 = nullptr;
    QLabel* Label7 = nullptr; // the bitmaps the last "START" wrote

    // The input path and output prefix of the array extracted last; they
    // belong to the window class and outlive a closed window.
    static inline QString infile;
    static inline QString OutFile;

public slots:
    void cmdconvert_Click() override;
    void ExtractSelectedFiles();
};

} // namespace kestrava
