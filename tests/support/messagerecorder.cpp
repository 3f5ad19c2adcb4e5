/*
 * Swaps in a message-box handler for the recorder's lifetime that logs every box and answers it at
 * once; the destructor clears the handler again.
 */
#include "messagerecorder.h"

namespace vumo::test
{

MessageRecorder::MessageRecorder(msg::Button answer) : m_answer(answer)
{
    msg::setHandler(
        [this](QWidget*, msg::Kind kind, const QString& title, const QString& text, msg::Buttons) {
            m_boxes.append({kind, title, text});
            // Queued answers are used in order; once they run out, every box gets m_answer.
            return m_next.isEmpty() ? m_answer : m_next.takeFirst();
        });
}

MessageRecorder::~MessageRecorder()
{
    msg::setHandler({});
}

QStringList MessageRecorder::texts() const
{
    QStringList out;
    for (const auto& b : m_boxes)
        out << b.text;
    return out;
}

} // namespace vumo::test
