#pragma once

// The read-only expert view ("专家信息") of the expert window's current record: page "基本资料"
// with the expert's details and photo, the certificate number only when there is one, and an
// empty page "我的互动区". Also the photo pane the expert editor shares.

#include <QDialog>

class QLabel;
class QTabWidget;
class TDataSet;
class TWebPane;

// A 128×128 pane for an expert's photo, without a context menu.
TWebPane* MakePhotoPane(QWidget* Parent);
// Shows the photo `Photo` (the stand-in photo when empty) in the pane.
void ShowPhotoView(TWebPane* Pane, const QString& Photo);

class TfrmExpInfo : public QDialog {
    Q_OBJECT
public:
    // The current record of `Expert`.
    explicit TfrmExpInfo(const TDataSet& Expert, QWidget* Parent = nullptr);

    QTabWidget* pcInfo;
    TWebPane* wbPhoto;
    QLabel* lblExpCard; // "从业资格证号：" and the number; hidden without one
};
