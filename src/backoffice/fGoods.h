#pragma once

// The goods picker ("交易品种"): every goods record with a tick box; the codes it was given are
// ticked. "  确认" writes the ticked codes (in list order) into the hidden code box and closes;
// "  退出" closes leaving the box as it was given.

#include <QDialog>
#include <QList>
#include <QStringList>

class QLineEdit;
class QPushButton;
class QTreeWidget;

class TfrmGoods : public QDialog {
    Q_OBJECT
public:
    explicit TfrmGoods(QWidget* Parent = nullptr);

    QLineEdit* edCodes; // hidden: the code list in and out
    QTreeWidget* lvGoods;
    QPushButton* btnOk;
    QPushButton* btnExit;
    QPushButton* btnAll;
    QPushButton* btnNone;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void SetAllTicks(bool Ticked);

    QList<QStringList> FGoods; // the code, name and exchange of each goods record
};
