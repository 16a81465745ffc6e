#pragma once

// The trade model's values and rules without a window: the saved settings, the field defaults,
// the stop distance, "执行" (take-profit, lot size, stop, time exit, order text), a received
// instruction, and the once-per-window time-exit reminder. Every value is the text of its field,
// so the window mirrors them one to one; numbers are read as four-decimal fixed-point values.

#include <QChar>
#include <QDateTime>
#include <QString>
#include <QTime>

class TIniFile;

class TTradeModel {
public:
    // Fields with a rule when the user leaves them.
    enum class TField { Captial, Scale, Scale2, Time, Go, GoQuit };

    // Settings ("基本设置区"); section "TradeParam" of VXOption.ini.
    QString AppNo;     // 交易账号
    QString GoodsCode; // 交易品种 (code)
    QString GoodsName; // its name
    QString Heyue;     // 交易合约
    QString Unit;      // contract unit of the goods (no field of its own)
    QString Captial;   // 总资金
    QString Scale;     // 止损系数, percent of the capital risked
    QString Scale2;    // 止盈系数, multiple of the stop distance
    QString Time;      // 止盈周期, minutes

    // Trading area.
    QString Go;     // 进场点
    QString GoQuit; // 止损点
    QString X;      // 止损空间
    QString Num;    // 开仓手数
    QString Quit;   // 按止损系数止损
    QString Quit2;  // 按止盈系数止盈
    QString Quit3;  // 按时间止盈, "hh:mm"
    QString GoTime; // 进场时间
    QString ZhiLin; // the order text
    QString Zhiyin; // the target part of the order text, from a received instruction

    static constexpr const char* Section = "TradeParam";

    void Load(const TIniFile& Ini);
    void Save(TIniFile& Ini) const;

    // Digits, backspace and "." pass the numeric fields; other keys get NotNumberMessage.
    static bool KeyAccepted(QChar Key);
    static QString NotNumberMessage() { return QStringLiteral("请输入数字！"); }

    // The default or reset of a field the user leaves; returns the message to show, if any.
    QString Leave(TField Field);
    // Entry or stop changed: the stop distance, when both are given; blank while one of them is
    // not a number yet.
    void UpdateStopDistance();
    // "执行" at the local time Now. Returns the conversion or arithmetic error to show, empty when
    // done; fields set before the failing step keep their new values.
    QString Run(const QTime& Now);
    // "清空": the trading area, the exit points and the order text.
    void Clear();
    // Fills the fields from a received machine-readable instruction ("name=value,...").
    void ApplyCmdStr(const QString& CmdStr);

    // The time exit is due at Now and this window has not reminded yet.
    bool ReminderDue(const QTime& Now) const;
    void CountReminder() { ++FTimePrompt; }
    int TimePrompt() const { return FTimePrompt; }

    // Entry above stop: a long position.
    bool IsLong() const;

    static QString ReminderText() { return QStringLiteral("止盈时间已到，请尽快平仓止盈！"); }
    static QString SavedText() { return QStringLiteral("保存成功！"); }
    // Captions of a window opened from the menu and of one opened for a received instruction.
    static QString MenuCaption(const QDateTime& Now);
    static QString CmdCaption(const QString& CmdFrom, const QDateTime& Now);

private:
    int FTimePrompt = 0;
};
