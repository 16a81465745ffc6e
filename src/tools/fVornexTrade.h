#pragma once

// The trade model window ("交易模型"): the user's capital and risk settings, the entry and stop
// of a trade, and what follows from them (take-profit, lots, time exit, the order text), a clock
// with the once-per-window time-exit reminder, and the pre-fill of the trading terminal's order
// page. Each window has its own task-bar entry and frees itself when closed; the rules live in
// TTradeModel.

#include "tools/uTradeModel.h"

#include <QDateTime>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TGoodsLookup;

class TfrmTrade : public QWidget {
    Q_OBJECT
public:
    // Loads the saved settings; "下单" needs module 81 in EnumModule.
    explicit TfrmTrade(const QString& EnumModule);
    ~TfrmTrade() override;

    // Fills the window from a received machine-readable instruction.
    void ApplyCmdStr(const QString& CmdStr);
    // "执行".
    void Run();
    // One tick of the clock: the time shown and the reminder.
    void TimerTick();

    // The local clock; tests move it.
    std::function<QDateTime()> Clock = [] { return QDateTime::currentDateTime(); };

    QLineEdit* edCaptial;
    QLineEdit* edScale;
    QLineEdit* edScale2;
    QLineEdit* edTime;
    TGoodsLookup* dblcGoods;
    QLineEdit* edGoods;
    QLineEdit* edHeyue;
    QLineEdit* edAppNo;
    QPushButton* btnSave;
    QPushButton* btnRun;
    QPushButton* BitBtn1; // "清空"
    QPushButton* btnGo;   // "下单"
    QLineEdit* edGo;
    QLineEdit* edGoQuit;
    QLineEdit* edX;
    QLineEdit* edNum;
    QLineEdit* edQuit;
    QLineEdit* edQuit2;
    QLineEdit* edQuit3;
    QLineEdit* edGoTime;
    QLabel* lblTime;
    QLineEdit* edZhiLin;
    QTimer* Timer1;

protected:
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    struct TBinding {
        QLineEdit* Edit;
        QString TTradeModel::*Field;
    };

    void BuildControls();
    // The model takes the widgets' texts, or the widgets the model's.
    void Pull();
    void Push();
    void ShowError(const QString& Text);
    void Save();
    void Clear();
    void Prefill();

    TTradeModel FModel;
    QList<TBinding> FBindings;
    QString FEnumModule;
    bool FPushing = false;
};

// A new, empty trade model window from the menu, in front.
TfrmTrade* ShowTradeForm(const QString& EnumModule);
// A new trade model window for a received instruction from the room captioned CmdFrom, filled
// and computed.
TfrmTrade* ShowTradeForCmd(const QString& CmdStr, const QString& CmdFrom,
                           const QString& EnumModule);

// The newest trade model window while it is open.
extern TfrmTrade* frmTrade;
