// The Num Lock, Caps Lock state of the keyboard, where the platform lets a program read
// and change it (X11 through XKB). Elsewhere (Wayland, offscreen) the state is Unknown.
#pragma once

namespace vumo
{

struct KeyboardState {
    enum Lock { Unknown, Off, On };
    Lock numLock = Unknown;
    Lock capsLock = Unknown;

    static KeyboardState read();
    // Flips a lock; false where the platform does not allow it.
    static bool toggleNumLock();
    static bool toggleCapsLock();
};

} // namespace vumo
