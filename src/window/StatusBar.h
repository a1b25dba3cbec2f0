// The main window's status bar: three centred panels (whose turn, score, move number), or one simple
// panel while a hint is shown. 20 pixels high, fixed-pitch font, no size grip.
#pragma once

#include "window/window_layer.h"

#include <QString>
#include <QWidget>
#include <array>

class TStatusBar : public QWidget
{
  public:
    static constexpr int BarHeight = 20;
    static constexpr int PanelCount = 3;

    explicit TStatusBar(QWidget *parent = nullptr);

    void SetPanelText(int panel, const QString &text);
    QString PanelText(int panel) const;
    void SetPanelWidth(int panel, int width);
    int PanelWidth(int panel) const;

    // The single simple panel replaces the three panels while it is on.
    void SetSimplePanel(bool on);
    bool SimplePanel() const { return simple; }
    void SetSimpleText(const QString &text);
    QString SimpleText() const { return simpleText; }

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    std::array<QString, PanelCount> texts;
    std::array<int, PanelCount> widths{50, 50, 50};
    bool simple = false;
    QString simpleText;
};
