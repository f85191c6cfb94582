#pragma once

#include "tools/tool_window.h"

namespace kestrava {

// "PPL Extract": the selected palette list becomes one palette file per
// palette, named by its number, in the output folder.
class frmpplextract : public ToolWindow {
    Q_OBJECT

public:
    frmpplextract();

    // The input path of the list extracted last; it belongs to the window
    // class and outlives a closed window.
    static inline QString infile;

public slots:
    void cmdconvert_Click() override;
    void ExtractSelectedFiles();
};

} // namespace kestrava
