#pragma once

// The about box: the application title, the client version and a "确定" button.

#include <QDialog>

class QLabel;
class QPushButton;

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* Parent = nullptr);

    QLabel* lblTitle;
    QLabel* lblVersion;
    QLabel* lblEdition;
    QPushButton* btnOk;
};

// Creates the about box, shows it modally and releases it.
void ShowAbout(QWidget* Parent);
