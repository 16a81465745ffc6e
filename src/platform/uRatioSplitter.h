#pragma once

// A splitter in percentage mode: the first pane keeps its share of the space when the splitter
// is resized; dragging the handle sets a new share.

#include <QSplitter>

class TRatioSplitter : public QSplitter {
    Q_OBJECT
public:
    TRatioSplitter(Qt::Orientation Orientation, int FirstPercent, QWidget* Parent = nullptr);

    int FirstPercent() const { return FPercent; }

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    void ApplyRatio();

    int FPercent;
};
