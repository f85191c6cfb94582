#pragma once

// The file system as the formats library uses it: reading inputs, writing
// outputs whole, and looking up names in a folder.

#include "file_reading.h"
#include "file_writing.h"
#include "folder_view.h"
