// The peer's position in a small window of its own (asked for with the first hidden key sequence), and the
// peer's host name and address (the second one).
#pragma once

#include "window/window_layer.h"

#include <QDialog>
#include <string>

class QLabel;

class TRemoteField : public QDialog
{
    Q_OBJECT

  public:
    explicit TRemoteField(QWidget *parent = nullptr);

    // s: the whole board message, kind letter included, in wire bytes.
    void setbrd(const std::string &s);
    const std::string &Board() const { return brd; }

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

  private:
    void FormPaint();
    void FormClick();

    std::string brd;
};

class TIPConfForm : public QDialog
{
    Q_OBJECT

  public:
    explicit TIPConfForm(QWidget *parent = nullptr);

    QLabel *Label1; // the peer's host name
    QLabel *Label2; // the peer's address
};
