// The local addresses dialog: this computer's IPv4 addresses, one a line, to tell a caller, with a button
// that copies them all to the clipboard.
#pragma once

#include "window/window_layer.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QFrame;
class QPlainTextEdit;
class QPushButton;

// Fills lines with the addresses, in the order the system lists its network interfaces: the IPv4
// addresses of the interfaces that are up, loopback left out. No failure is reported; the list simply
// stays empty or short.
void ListLocalIPAddresses(QStringList &lines);
// Where the addresses come from; tests put a fixed list here.
extern std::function<QStringList()> LocalAddressSource;

class TShowIPDlg : public QDialog
{
    Q_OBJECT

  public:
    explicit TShowIPDlg(QWidget *parent = nullptr);

    void CopyToClipboardBitBtnClick();

    QPushButton *OkBitBtn;
    QPlainTextEdit *IPMemo;
    QFrame *IPDlgBevel;
    QPushButton *CopyToClipboardBitBtn;

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    void FormCreate();
    void FormShow();
};
