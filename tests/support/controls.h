// Finding a window's controls by their names.
#pragma once

#include <QObject>
#include <QtGlobal>

namespace vumo::test
{

// The named control under w; a missing one (or no window) ends the run with its name, since
// every later check would only fail for that reason.
template <typename T> T* child(const QObject* w, const char* name)
{
    T* c = w ? w->findChild<T*>(QLatin1String(name)) : nullptr;
    if (!c)
        qFatal("no control %s", name);
    return c;
}

} // namespace vumo::test
