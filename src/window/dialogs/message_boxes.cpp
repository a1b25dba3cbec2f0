#include "window/dialogs/message_boxes.h"

#include <QApplication>
#include <QMessageBox>

namespace
{
int Show(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
         QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, title, text, buttons, parent);
    return box.exec();
}
} // namespace

bool AskYesNo(QWidget *parent, const QString &text)
{
    return Show(parent, QMessageBox::Question, QStringLiteral("Confirm"), text,
                QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void ShowMessage(QWidget *parent, const QString &text)
{
    Show(parent, QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok);
}

void ShowError(QWidget *parent, const QString &text)
{
    Show(parent, QMessageBox::Critical, QApplication::applicationName(), text, QMessageBox::Ok);
}
