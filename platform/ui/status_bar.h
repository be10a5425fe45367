// The class library's status bar with panels: a row of text cells of fixed
// widths along the bottom of a form, each addressed by its index.
#pragma once

#include <QList>
#include <QWidget>

class QLabel;

class TStatusBar : public QWidget {
  Q_OBJECT

 public:
  explicit TStatusBar(QWidget *parent = nullptr);

  // Replaces the panels by new empty ones of these widths.
  void SetPanelWidths(const QList<int> &widths);
  int PanelCount() const { return int(panels_.size()); }
  int PanelWidth(int index) const;
  void SetPanelWidth(int index, int width);
  // The panel's text; empty (and nothing set) for an index outside. A text
  // wider than its panel shows shortened in the middle, whole in the
  // panel's tooltip.
  QString PanelText(int index) const;
  void SetPanelText(int index, const QString &text);
  // The index of the panel under the x position (client coordinates), -1
  // beyond the last panel.
  int PanelAt(int x) const;

 private:
  QList<QLabel *> panels_;
};
