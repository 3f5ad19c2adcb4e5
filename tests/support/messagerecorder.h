// Answers message boxes without a modal loop and keeps what they said.
#pragma once

#include "core/messages.h"

#include <QList>
#include <QStringList>

namespace vumo::test
{

struct RecordedBox {
    msg::Kind kind;
    QString title;
    QString text;
};

class MessageRecorder
{
public:
    explicit MessageRecorder(msg::Button answer = QMessageBox::Ok);
    ~MessageRecorder();
    void setAnswer(msg::Button answer) { m_answer = answer; }
    // The next boxes get these answers in turn, the later ones the single answer.
    void setAnswers(const QList<msg::Button>& answers) { m_next = answers; }
    const QList<RecordedBox>& boxes() const { return m_boxes; }
    QStringList texts() const;
    void clear() { m_boxes.clear(); }

private:
    QList<RecordedBox> m_boxes;
    msg::Button m_answer;
    QList<msg::Button> m_next;
};

} // namespace vumo::test
