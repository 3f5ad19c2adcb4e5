// Enter in an entry window moves the focus on to the next control, as Tab does. The window
// sees the key before any of its controls (key preview), so a line edit never takes it as
// "done" and no button takes it as "press the default button".
#pragma once

class QEvent;
class QWidget;

namespace vumo
{

// Applies to window and to every control it holds now: call it once the window is built.
// The window's push buttons stop being default buttons.
void enterMovesOn(QWidget* window);

// A press of Return or of the keypad's Enter.
bool isEnterKey(const QEvent* event);

} // namespace vumo
