/*
 * Builds the small shared pieces of the network dialogs from Qt widgets: a Cancel button wired to
 * reject its dialog, centring on the main window, a modal message box centred on the primary
 * screen, and address text. None of the functions keeps state between calls.
 */
#include "window/dialogs/net_dialogs.h"

#include "window/dialogs/dialog_kit.h"

#include <QApplication>
#include <QDialog>
#include <QHostAddress>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

QPushButton *NewCancelButton(QDialog *dialog, const QRect &geometry)
{
    auto *button = new QPushButton(dialog);
    button->setGeometry(geometry);
    // Enter on the focused button presses it, as on any button; Esc closes the dialog anyway.
    button->setAutoDefault(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(ClearGlyph());
    QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::reject);
    return button;
}

void CentreOn(QWidget *window, const QWidget *main)
{
    const QRect m = main->frameGeometry();
    const QRect w = window->frameGeometry();
    // A window wider than main gets a negative half: main at left 100 and 800 wide, window 1000
    // wide, gives 100 + (-200) / 2 = 0.
    window->move(m.left() + (m.width() - w.width()) / 2, m.top() + (m.height() - w.height()) / 2);
}

void ShowNetworkMessage(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Velto Reversi"), text, QMessageBox::Ok);
    box.setFont(DialogFont());
    if (const QScreen *screen = QApplication::primaryScreen()) {
        // adjustSize runs first so that rect() is the box's final size when the centre is taken;
        // with no primary screen the box stays where Qt places it.
        box.adjustSize();
        box.move(screen->availableGeometry().center() - box.rect().center());
    }
    box.exec();
}

QString PeerAddressText(const QHostAddress &address)
{
    bool ipv4 = false;
    // ipv4 is set for plain IPv4 and for IPv4-mapped IPv6 addresses; rebuilding from the 32-bit
    // value drops the ::ffff: prefix.
    const quint32 dotted = address.toIPv4Address(&ipv4);
    return ipv4 ? QHostAddress(dotted).toString() : address.toString();
}
