// Small pieces shared by the network dialogs: the Cancel button, centring a window on the main window,
// the plain "NETWORK: " message box and the peer's address as text.
#pragma once

#include "window/window_layer.h"

#include <QRect>
#include <QString>

class QDialog;
class QHostAddress;
class QPushButton;
class QWidget;

// A button with the cross glyph and the hand cursor that rejects dialog.
QPushButton *NewCancelButton(QDialog *dialog, const QRect &geometry);
// Places window centred on main: its left at main's left + (main's width - its width) / 2, the top likewise,
// halves rounded toward zero. Outer frames count where the window system has them.
void CentreOn(QWidget *window, const QWidget *main);
// A plain message: no icon, the application's title as caption, one OK button, centred on the screen.
void ShowNetworkMessage(const QString &text);
// A peer's address as the player reads it: an IPv4 peer in dotted form ("127.0.0.1"), also when the socket
// gives it as an IPv4-mapped IPv6 address ("::ffff:127.0.0.1"), as a server listening on both protocols does.
QString PeerAddressText(const QHostAddress &address);
