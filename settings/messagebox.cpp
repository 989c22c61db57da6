#include "settings/messagebox.h"

QMessageBox::StandardButton MessageBox::nextAnswer = QMessageBox::NoButton;
QMessageBox::StandardButton MessageBox::autoAnswer = QMessageBox::NoButton;
int MessageBox::boxCount = 0;
QString MessageBox::recordedTitle;
QString MessageBox::recordedText;

QMessageBox::StandardButton MessageBox::exec(QMessageBox &box)
{
    ++boxCount;
    recordedTitle = box.windowTitle();
    recordedText = box.text();
    if (nextAnswer != QMessageBox::NoButton) {
        const QMessageBox::StandardButton answer = nextAnswer;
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

void MessageBox::setAutoAnswer(QMessageBox::StandardButton button)
{
    autoAnswer = button;
}

void MessageBox::reset()
{
    nextAnswer = QMessageBox::NoButton;
    autoAnswer = QMessageBox::NoButton;
    boxCount = 0;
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
