// A way back to the state of a fresh process, for test programs that run many
// tests (each with its own engine, windows and replay) in one process. Not for
// engine code.
#pragma once

namespace os {

// Destroys every window still alive and unregisters its class, empties the
// message queue, forgets the replay or recording, the back-end choice (the
// next use looks at M2D_HEADLESS again), whether SDL's video was found
// usable (SDL's video itself stays up), the time source, the
// message-box hook with its pending reports and a quit signal not yet taken.
// Every window class is unregistered too. The signal handlers, the fault
// translation and named locks stay as they are.
void ResetForTests();

}  // namespace os

namespace os::detail {

// The parts of ResetForTests that live beside their state.
void ResetQueueForTests();
void ResetCommonForTests();
void ForgetWindowClassesForTests();

}  // namespace os::detail
