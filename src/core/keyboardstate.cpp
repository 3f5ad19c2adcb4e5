/*
 * Reads and flips the Num Lock and Caps Lock indicators through XKB, on the X11 display held by
 * Qt's application object. With no QGuiApplication or no X11 connection, every reading stays
 * Unknown and every toggle returns false. A toggle reads the named indicator first, then locks the
 * modifier if it is off and unlocks it if it is on.
 */
#include "core/keyboardstate.h"

#include <QGuiApplication>

#include <X11/keysym.h>
#include <X11/XKBlib.h>

namespace vumo
{

namespace
{

Display* x11Display()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

KeyboardState::Lock indicator(Display* d, const char* name)
{
    Atom atom = XInternAtom(d, name, False);
    Bool on = False;
    // A failed indicator query gives Unknown, which makes toggle give up rather than guess the
    // direction.
    if (!XkbGetNamedIndicator(d, atom, nullptr, &on, nullptr, nullptr))
        return KeyboardState::Unknown;
    return on ? KeyboardState::On : KeyboardState::Off;
}

bool toggle(const char* name, unsigned int mask)
{
    Display* d = x11Display();
    if (!d || mask == 0)
        return false;
    const KeyboardState::Lock cur = indicator(d, name);
    if (cur == KeyboardState::Unknown)
        return false;
    // The modifier mask is always affected; passing the mask as the value sets the lock, and
    // passing 0 clears it.
    const bool ok = XkbLockModifiers(d, XkbUseCoreKbd, mask, cur == KeyboardState::Off ? mask : 0);
    // Sends the request to the server now instead of leaving it in Xlib's output buffer.
    XFlush(d);
    return ok;
}

} // namespace

KeyboardState KeyboardState::read()
{
    KeyboardState s;
    if (Display* d = x11Display()) {
        s.numLock = indicator(d, "Num Lock");
        s.capsLock = indicator(d, "Caps Lock");
    }
    return s;
}

bool KeyboardState::toggleNumLock()
{
    Display* d = x11Display();
    // Num Lock has no fixed core modifier bit, so its mask is looked up from the keysym; a
    // keyboard with no modifier bound to it gives 0, and toggle refuses.
    return d && toggle("Num Lock", XkbKeysymToModifiers(d, XK_Num_Lock));
}

bool KeyboardState::toggleCapsLock()
{
    return toggle("Caps Lock", LockMask);
}

} // namespace vumo
