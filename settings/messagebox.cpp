/*
 * Keeps static state shared by every box. exec counts each box and records its title and text,
 * runs the hook only when a preset answer is set, and then gives that answer or shows the box.
 * reset clears it all.
 */
#include "settings/messagebox.h"

QMessageBox::StandardButton MessageBox::nextAnswer = QMessageBox::NoButton;
QMessageBox::StandardButton MessageBox::autoAnswer = QMessageBox::NoButton;
int MessageBox::boxCount = 0;
std::function<void()> MessageBox::beforeAnswer;
QString MessageBox::recordedTitle;
QString MessageBox::recordedText;

QMessageBox::StandardButton MessageBox::exec(QMessageBox &box)
{
    ++boxCount;
    recordedTitle = box.windowTitle();
    recordedText = box.text();
    if ((nextAnswer != QMessageBox::NoButton || autoAnswer != QMessageBox::NoButton) && beforeAnswer) {
        // What happens while a user would still be reading the box.
        const std::function<void()> hook = beforeAnswer;
        hook();
    }
    if (nextAnswer != QMessageBox::NoButton) {
        const QMessageBox::StandardButton answer = nextAnswer;
        // Cleared at once, so only one box gets it; the automatic answer stays until changed.
        nextAnswer = QMessageBox::NoButton;
        return answer;
    }
    if (autoAnswer != QMessageBox::NoButton)
        return autoAnswer;
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void MessageBox::setNextAnswer(QMessageBox::StandardButton button)
{
    nextAnswer = button;
}

void MessageBox::setBeforeAnswer(std::function<void()> hook)
{
    beforeAnswer = std::move(hook);
}

void MessageBox::setAutoAnswer(QMessageBox::StandardButton button)
{
    autoAnswer = button;
}

void MessageBox::reset()
{
    nextAnswer = QMessageBox::NoButton;
    autoAnswer = QMessageBox::NoButton;
    boxCount = 0;
    beforeAnswer = nullptr;
    recordedTitle.clear();
    recordedText.clear();
}

int MessageBox::count()
{
    return boxCount;
}

QString MessageBox::lastTitle()
{
    return recordedTitle;
}

QString MessageBox::lastText()
{
    return recordedText;
}
