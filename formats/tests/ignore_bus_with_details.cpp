// Preloaded into formats-driver by its tests: the action for SIGBUS that a
// library may leave before main, ignored with SA_SIGINFO set.
#include <csignal>

namespace {

[[gnu::constructor]] void IgnoreBusWithDetails()
{
    struct sigaction ignored {};
    ignored.sa_handler = SIG_IGN;
    ignored.sa_flags = SA_SIGINFO;
    sigemptyset(&ignored.sa_mask);
    sigaction(SIGBUS, &ignored, nullptr);
}

} // namespace
