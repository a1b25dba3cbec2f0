/*
 * Shows this computer's IPv4 addresses in a read-only memo, one per line. The list comes from
 * LocalAddressSource, which by default asks the network interfaces. It is read again each time the
 * dialog shows, so it is current at every opening. The default button copies the whole memo to the
 * clipboard and closes the dialog; the second button only closes it.
 */
#include "window/dialogs/ShowIPDlg.h"

#include "window/dialogs/dialog_kit.h"
#include "window/dialogs/net_dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QPlainTextEdit>
#include <QPushButton>

namespace
{
// Asking the interfaces needs no name lookup, so nothing goes out on the network.
QStringList InterfaceAddresses()
{
    QStringList out;
    for (const QNetworkInterface &i : QNetworkInterface::allInterfaces()) {
        const auto flags = i.flags();
        // Interfaces that are down, and loopback interfaces, are skipped whole. Loopback addresses
        // on other interfaces are dropped by the address check below.
        if (!(flags & QNetworkInterface::IsUp) || (flags & QNetworkInterface::IsLoopBack)) continue;
        for (const QNetworkAddressEntry &e : i.addressEntries())
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol && !e.ip().isLoopback())
                out << e.ip().toString();
    }
    return out;
}
} // namespace

// Can be replaced or emptied; an empty function leaves the list empty.
std::function<QStringList()> LocalAddressSource = InterfaceAddresses;

void ListLocalIPAddresses(QStringList &lines)
{
    // Cleared first, so an empty source never leaves old lines behind.
    lines.clear();
    if (LocalAddressSource) lines = LocalAddressSource();
}

TShowIPDlg::TShowIPDlg(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setModal(true);
    setFont(DialogFont());
    setFixedSize(300, 136);
    // Made by the shared cancel helper and labelled Cancel, so it closes without copying, whatever
    // its name says.
    OkBitBtn = NewCancelButton(this, QRect(192, 101, 89, 25));
    IPMemo = new QPlainTextEdit(this);
    IPMemo->setGeometry(17, 16, 265, 65);
    IPMemo->setReadOnly(true);
    IPDlgBevel = new QFrame(this);
    IPDlgBevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    IPDlgBevel->setGeometry(9, 8, 281, 81);
    // The frame is made after the memo, so lower() puts it behind the memo it borders.
    IPDlgBevel->lower();
    // The default button: Enter anywhere copies and closes, Esc closes.
    CopyToClipboardBitBtn = new QPushButton(this);
    CopyToClipboardBitBtn->setGeometry(16, 101, 161, 25);
    CopyToClipboardBitBtn->setDefault(true);
    CopyToClipboardBitBtn->setCursor(Qt::PointingHandCursor);
    CopyToClipboardBitBtn->setIcon(OkGlyph());
    connect(CopyToClipboardBitBtn, &QPushButton::clicked, this, &TShowIPDlg::CopyToClipboardBitBtnClick);
    FormCreate();
}

void TShowIPDlg::FormCreate()
{
    setWindowTitle(QStringLiteral("Assigned IP address for this computer is ..."));
    OkBitBtn->setText(QStringLiteral("Cancel"));
    CopyToClipboardBitBtn->setText(QStringLiteral("Copy and close"));
    IPMemo->clear();
}

void TShowIPDlg::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TShowIPDlg::FormShow()
{
    QStringList lines;
    // Read again on each opening, so addresses that appeared or went away since the last opening
    // show up.
    ListLocalIPAddresses(lines);
    IPMemo->setPlainText(lines.join(QLatin1Char('\n')));
    CopyToClipboardBitBtn->setFocus();
}

void TShowIPDlg::CopyToClipboardBitBtnClick()
{
    // The selection only marks the text on screen. The clipboard gets the whole memo in either
    // case, one address per line.
    IPMemo->selectAll();
    QApplication::clipboard()->setText(IPMemo->toPlainText());
    accept();
}
