#pragma once

// The formatted-instruction dialog ("创建格式化指令"): goods, contract, position share, entry,
// stop and target, direction, opening or closing; it composes the readable instruction and its
// machine-readable form, and shows them as the customers will receive them. One dialog serves
// the whole program: it keeps the goods, the contract, the share and the choices, while the
// prices start empty each time, so an earlier instruction's prices never go out again.

#include "tools/uZhiLinRules.h"
#include "tools/uZhiLinText.h"

#include <QDialog>
#include <QTimer>
#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TGoodsLookup;
class TWebPane;

// The HTML the customers' instruction pane will show for the instruction.
using TZhiLinPreview = std::function<QString(const QString& ZhiLin, const QString& HeYue)>;

class TfrmCreateZhiLin : public QDialog {
    Q_OBJECT
public:
    // Reads the goods of the dictionary database at DictFile.
    explicit TfrmCreateZhiLin(const QString& DictFile, QWidget* Parent = nullptr);
    ~TfrmCreateZhiLin() override;

    bool IsOk() const { return FIsOk; }
    QString ZhiLin() const { return BuildZhiLin(Fields()); }
    QString HeYue() const { return BuildHeYue(Fields()); }
    // Without a preview the preview area is hidden.
    void SetPreview(TZhiLinPreview Preview);

    TGoodsLookup* dblcGoods;
    QLineEdit* edGoods;
    QLineEdit* edtHeYue;
    QLineEdit* edtCangwei;
    QLineEdit* edtJin;
    QLineEdit* edtSun;
    QLineEdit* edtYing;
    QRadioButton* rbLong;  // "多头"
    QRadioButton* rbShort; // "空头"
    QRadioButton* rbOpen;  // "开仓"
    QRadioButton* rbClose; // "平仓"
    QGroupBox* GbPreview;
    TWebPane* WebPreview;
    QLabel* lblTradeModel; // the machine-readable form a linked trade model receives
    QPushButton* BtnCreate;
    QPushButton* BtnClose;

protected:
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    TZhiLinFields Fields() const;
    TZhiLinRules Rules() const;
    TZhiLinSide Side() const;
    void BtnCreateClick();
    void UpdatePreview();

    QString FUnit;                     // of the goods last chosen
    QObject* FSelectOnPress = nullptr; // the field a click has just entered
    bool FIsOk = false;
    TZhiLinPreview FPreview;
    QTimer FPreviewSoon;
};

struct TCreateZhiLinResult {
    bool IsOk = false;
    QString ZhiLin; // the readable instruction
    QString HeYue;  // its machine-readable form
};

// Shows the program's one instruction dialog modally, creating it on first use.
TCreateZhiLinResult ShowCreateZhiLin(QWidget* Parent = nullptr, TZhiLinPreview Preview = {});

// The dialog once it exists.
extern TfrmCreateZhiLin* frmCreateZhiLin;
