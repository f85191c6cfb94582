#pragma once

namespace kestrava {

class frmProgress;

namespace Module1 {

// The one progress window of the run: created by Main, loaded and hidden
// except during a batch. It lives apart from the start-up module so that the
// tool windows and the callbacks need nothing else of it.
extern frmProgress* ProgressForm;

} // namespace Module1
} // namespace kestrava
