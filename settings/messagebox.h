#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

// Runs the program's modal message boxes. A test (or any caller that must not
// block, such as a first start without a user) can say in advance what the
// next box, or every box, is answered with; the box is then not shown and
// exec() returns that answer at once.
class MessageBox
{
public:
    // Shows box modally, or answers it from a preset answer without showing it.
    static QMessageBox::StandardButton exec(QMessageBox &box);

    // Answers only the next box; it takes precedence over the automatic answer.
    static void setNextAnswer(QMessageBox::StandardButton button);
    // Answers every box until changed; QMessageBox::NoButton switches it off.
    static void setAutoAnswer(QMessageBox::StandardButton button);
    // Runs before a preset answer is given, in place of the time a user
    // spends reading the box (events go on meanwhile, as under a modal box).
    static void setBeforeAnswer(std::function<void()> hook);
    // Forgets the preset answers and what was recorded so far.
    static void reset();

    // Boxes that went through exec() since the last reset(), shown or answered.
    static int count();
    // Title and text of the last such box.
    static QString lastTitle();
    static QString lastText();

private:
    static QMessageBox::StandardButton nextAnswer;
    static QMessageBox::StandardButton autoAnswer;
    static int boxCount;
    static std::function<void()> beforeAnswer;
    static QString recordedTitle;
    static QString recordedText;
};
