// The data module's two timers take their intervals from settings list choices.
#pragma once

class QTimer;

namespace vumo
{

// Interval of the backup timer for backup list index 0..5 (0 = off); -1 for any other index.
int backupIntervalMs(int index);
// Interval of the check-mail timer for check-mail list index 0..5 (0 = off); -1 otherwise.
int checkMailIntervalMs(int index);

// Sets the interval; 0 (or less) stops the timer, since a Qt timer started with 0 would
// fire on every pass of the event loop. A positive interval (re)starts it.
void setTimerInterval(QTimer* timer, int ms);

// Starts the timer when its interval is above 0 (the tray click enables both timers).
void enableTimer(QTimer* timer);

} // namespace vumo
