/*
 * Turns settings list indexes into timer intervals in milliseconds and starts or stops Qt timers
 * from them, a zero interval always meaning stopped.
 */
#include "core/timers.h"

#include <array>
#include <QTimer>

namespace vumo
{

int backupIntervalMs(int index)
{
    // Index 2 gives 300000 ms, five minutes.
    static constexpr std::array<int, 6> ms{0, 120000, 300000, 600000, 900000, 1200000};
    return index >= 0 && index < int(ms.size()) ? ms[size_t(index)] : -1;
}

int checkMailIntervalMs(int index)
{
    static constexpr std::array<int, 6> ms{0, 300000, 600000, 900000, 1200000, 1800000};
    return index >= 0 && index < int(ms.size()) ? ms[size_t(index)] : -1;
}

void setTimerInterval(QTimer* timer, int ms)
{
    if (!timer)
        return;
    if (ms <= 0) {
        timer->stop();
        // Storing 0 makes enableTimer leave this timer stopped later.
        timer->setInterval(0);
        return;
    }
    timer->start(ms);
}

void enableTimer(QTimer* timer)
{
    if (timer && timer->interval() > 0)
        timer->start();
}

} // namespace vumo
