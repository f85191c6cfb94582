#pragma once

#include <QIcon>

namespace kestrava {

// The two pictures of the tool windows' icons.
enum class ToolPicture {
    Images, // frmpbmp2bmp, frmvolextract
    Files,  // frmpba2bmp, frmbmp2pbmp, frmpplextract
};
// 32 x 32 pixels in 16 colours, painted by our own code.
QIcon ToolIcon(ToolPicture picture);

} // namespace kestrava
