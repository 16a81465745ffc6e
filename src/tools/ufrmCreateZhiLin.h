#pragma once

// The formatted-instruction dialog ("创建格式化指令"): goods, contract, position share, entry,
// stop and target, opening or closing; it composes the readable instruction and its
// machine-readable form. One dialog serves the whole program and keeps its last values.

#include "tools/uZhiLinText.h"

#include <QDialog>

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TGoodsLookup;

class TfrmCreateZhiLin : public QDialog {
    Q_OBJECT
public:
    // Reads the goods of the dictionary database at DictFile.
    explicit TfrmCreateZhiLin(const QString& DictFile, QWidget* Parent = nullptr);
    ~TfrmCreateZhiLin() override;

    bool IsOk() const { return FIsOk; }
    QString ZhiLin() const { return BuildZhiLin(Fields()); }
    QString HeYue() const { return BuildHeYue(Fields()); }

    TGoodsLookup* dblcGoods;
    QLineEdit* edGoods;
    QLineEdit* edtHeYue;
    QLineEdit* edtCangwei;
    QLineEdit* edtJin;
    QLineEdit* edtSun;
    QLineEdit* edtYing;
    QRadioButton* rbOpen;  // "开仓"
    QRadioButton* rbClose; // "平仓"
    QPushButton* BtnCreate;
    QPushButton* BtnClose;

protected:
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    TZhiLinFields Fields() const;
    void BtnCreateClick();

    QString FUnit; // of the goods last chosen
    bool FIsOk = false;
};

struct TCreateZhiLinResult {
    bool IsOk = false;
    QString ZhiLin; // the readable instruction
    QString HeYue;  // its machine-readable form
};

// Shows the program's one instruction dialog modally, creating it on first use.
TCreateZhiLinResult ShowCreateZhiLin(QWidget* Parent = nullptr);

// The dialog once it exists.
extern TfrmCreateZhiLin* frmCreateZhiLin;
