/*
 * Defines the shared progress-window pointer, which stays null until it is assigned.
 */
#include "tools/progress_form.h"

namespace kestrava::Module1 {

frmProgress* ProgressForm = nullptr;

} // namespace kestrava::Module1
