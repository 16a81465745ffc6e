/*
 * Works on field texts: numbers are parsed into TCurr for each calculation and written back as
 * text. UpdateStopDistance derives X from entry and stop, and Run reads X instead of working it
 * out again, so X has to be up to date before Run. Run in turn writes Quit3, the minute that
 * ReminderDue compares with the clock.
 */
#include "tools/uTradeModel.h"

#include "shell/uIniFile.h"
#include "tools/uCurrency.h"

#include <QStringList>
#include <optional>

namespace {

// Shared by the time Run fills in, the time exit and the reminder check, which compares texts and
// so needs one format on both sides.
const QString TimeFormat = QStringLiteral("hh:mm");

struct TSetting {
    const char* Key;
    QString TTradeModel::*Field;
};
// Load and Save both walk this table, so a setting added here is read and written alike. The keys
// are the names in the ini file; renaming one detaches the values already saved.
constexpr TSetting Settings[] = {
    {"AppNo", &TTradeModel::AppNo},    {"TypeEN", &TTradeModel::GoodsCode},
    {"Type", &TTradeModel::GoodsName}, {"Heyue", &TTradeModel::Heyue},
    {"Unit", &TTradeModel::Unit},      {"Captial", &TTradeModel::Captial},
    {"Scale", &TTradeModel::Scale},    {"Scale2", &TTradeModel::Scale2},
    {"Time", &TTradeModel::Time}};

bool Blank(const QString& Text) {
    return Text.trimmed().isEmpty();
}

QString Quoted(const char* Name, const QString& Text) {
    return QString::fromUtf8(Name) + QStringLiteral("“") + Text + QStringLiteral("”");
}

QString NotNumber(const char* Name, const QString& Text) {
    return Quoted(Name, Text) + QStringLiteral("不是有效的数字！");
}

QString OutOfRange() {
    return QStringLiteral("数值超出计算范围！");
}

// Reads one number of a computation; the error to show goes to Error.
std::optional<TCurr> Number(const char* Name, const QString& Text, QString& Error) {
    // Error is written only on failure, so a caller can pass the same string through several
    // reads.
    const auto value = TCurr::Parse(Text);
    if (!value)
        Error = NotNumber(Name, Text);
    return value;
}

// "h:m" or "h:m:s", as the entry time is typed.
QTime ParseTime(const QString& Text) {
    const QString t = Text.trimmed();
    // The whole text has to fit a format: "9:30" fails the first and matches the second. When
    // neither fits, the result is an invalid QTime.
    for (const char* format : {"h:m:s", "h:m"}) {
        const QTime time = QTime::fromString(t, QString::fromLatin1(format));
        if (time.isValid())
            return time;
    }
    return QTime();
}

QString DateTimeText(const QDateTime& Now) {
    return Now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// A percentage field left empty becomes 1; one above 100 is refused and reset.
QString LeavePercent(QString& Field, const char* Message) {
    if (Blank(Field)) {
        Field = QStringLiteral("1");
        return QString();
    }
    // Exactly 100 passes, while 100.5 is reset to 1 with the message. Text that is not a number
    // stays as typed; Run reports it once it needs the value.
    const auto value = TCurr::Parse(Field);
    if (value && *value > TCurr::FromWhole(100)) {
        Field = QStringLiteral("1");
        return QString::fromUtf8(Message);
    }
    return QString();
}

} // namespace

void TTradeModel::Load(const TIniFile& Ini) {
    for (const TSetting& s : Settings)
        this->*s.Field =
            Ini.ReadString(QString::fromLatin1(Section), QString::fromLatin1(s.Key), QString());
}

void TTradeModel::Save(TIniFile& Ini) const {
    for (const TSetting& s : Settings)
        Ini.WriteString(QString::fromLatin1(Section), QString::fromLatin1(s.Key), this->*s.Field);
}

bool TTradeModel::KeyAccepted(QChar Key) {
    // Checks single keys only, so "1.2.3" can still be typed; parsing the whole text settles
    // whether it is a number.
    return Key == u'\b' || Key == u'.' || (Key >= u'0' && Key <= u'9');
}

QString TTradeModel::Leave(TField Field) {
    switch (Field) {
    case TField::Captial:
        if (Blank(Captial))
            Captial = QStringLiteral("100000");
        break;
    case TField::Time:
        if (Blank(Time))
            Time = QStringLiteral("40");
        break;
    case TField::Scale:
        return LeavePercent(Scale, "止损系数不能超过100%！");
    case TField::Scale2:
        return LeavePercent(Scale2, "止盈系数不能超过100%！");
    case TField::Go:
    case TField::GoQuit:
        UpdateStopDistance();
        break;
    }
    return QString();
}

void TTradeModel::UpdateStopDistance() {
    // With either field blank, X keeps its former text. With both filled but no distance to be
    // had, X is cleared below.
    if (Blank(Go) || Blank(GoQuit))
        return;
    const auto go = TCurr::Parse(Go);
    const auto stop = TCurr::Parse(GoQuit);
    const auto distance = go && stop ? TCurr::Distance(*go, *stop) : std::nullopt;
    X = distance ? distance->ToString() : QString();
}

QString TTradeModel::Run(const QTime& Now) {
    // Without both entry and stop nothing is calculated, and the empty result shows no error.
    if (Blank(Go) || Blank(GoQuit))
        return QString();
    QString error;
    const auto go = Number("进场点", Go, error);
    if (!go)
        return error;
    const auto stop = Number("止损点", GoQuit, error);
    if (!stop)
        return error;

    // Take-profit: the stop distance times the take-profit multiple, beyond the entry.
    if (!(*go == *stop)) {
        const auto x = Number("止损空间", X, error);
        if (!x)
            return error;
        const auto scale2 = Number("止盈系数", Scale2, error);
        if (!scale2)
            return error;
        // With entry 70000, stop 69500, X 500 and multiple 2, the reach is 1000 and the target
        // 71000. With entry and stop swapped the target is 68500. When entry equals stop this
        // block is skipped and Quit2 keeps its text.
        const auto reach = TCurr::TruncProduct(*x, *scale2);
        const auto target = !reach        ? std::nullopt
                            : *go > *stop ? TCurr::Add(*go, *reach)
                                          : TCurr::Sub(*go, *reach);
        if (!target)
            return OutOfRange();
        Quit2 = target->ToString();
    }

    // Lots: the money at risk over the money one lot loses at the stop.
    if (!Blank(Captial) && !Blank(Scale) && !Blank(X)) {
        // Each number is read only if the one before it succeeded, so error holds the first
        // failure and a single test of x covers all four.
        const auto captial = Number("总资金", Captial, error);
        const auto scale = captial ? Number("止损系数", Scale, error) : std::nullopt;
        const auto unit = scale ? Number("交易单位", Unit, error) : std::nullopt;
        const auto x = unit ? Number("止损空间", X, error) : std::nullopt;
        if (!x)
            return error;
        // Unit and distance form the divisor, so zero in either is refused before the ratio is
        // taken.
        if (unit->Sign() == 0)
            return QStringLiteral("交易单位为0，无法计算开仓手数！");
        if (x->Sign() == 0)
            return QStringLiteral("止损空间为0，无法计算开仓手数！");
        // The 100 turns the percentage into a share: 100000 at 1 percent puts 1000 at risk, and
        // with unit 5 and distance 50 one lot loses 250, giving 4 lots.
        const auto lots = TCurr::TruncRatio(*captial, *scale, *unit, *x, 100);
        if (!lots)
            return OutOfRange();
        Num = lots->ToString();
    }

    Quit = GoQuit;

    // An entry time already present is kept, so running again does not move the time exit.
    if (GoTime.isEmpty())
        GoTime = Now.toString(TimeFormat);
    bool isInteger = false;
    const int minutes = Time.trimmed().toInt(&isInteger);
    if (!isInteger)
        return Quoted("止盈周期", Time) + QStringLiteral("不是有效的整数！");
    const QTime entered = ParseTime(GoTime);
    if (!entered.isValid())
        return Quoted("进场时间", GoTime) + QStringLiteral("不是有效的时间！");
    // The remainder by one day keeps the multiplication by 60 within int and does not change the
    // time of day. Entered at 23:50 with 40 minutes gives 00:30, as QTime wraps at midnight.
    Quit3 = entered.addSecs((minutes % (24 * 60)) * 60).toString(TimeFormat);

    // Built last, so a failed step above leaves the former order text. Zhiyin brings its own
    // closing comma and may be empty, hence no separator after it.
    ZhiLin = GoodsName + QStringLiteral("，") + GoodsCode + Heyue + QStringLiteral("，进场点：") +
             Go + QStringLiteral("，止损点：") + GoQuit + QStringLiteral("，") + Zhiyin +
             QStringLiteral("开仓手数：") + Num;
    return QString();
}

void TTradeModel::Clear() {
    for (QString* field : {&Go, &GoQuit, &X, &Num, &Quit, &Quit2, &Quit3, &GoTime, &ZhiLin})
        field->clear();
}

void TTradeModel::ApplyCmdStr(const QString& CmdStr) {
    for (const QString& entry : CmdStr.split(u',')) {
        // Only the first "=" separates name and value. An entry without one, such as the closing
        // "开仓", becomes a name that matches nothing below and is passed over. Fields the
        // instruction does not name keep their values.
        const qsizetype equals = entry.indexOf(u'=');
        const QString name = equals < 0 ? entry : entry.left(equals);
        const QString value = equals < 0 ? QString() : entry.mid(equals + 1);
        if (name == QStringLiteral("交易品种代码"))
            GoodsCode = value;
        else if (name == QStringLiteral("交易单位"))
            Unit = value;
        else if (name == QStringLiteral("交易品种"))
            GoodsName = value;
        else if (name == QStringLiteral("进场点"))
            Go = value;
        else if (name == QStringLiteral("止损点"))
            GoQuit = value;
        else if (name == QStringLiteral("止盈点"))
            Zhiyin = QStringLiteral("止盈点：") + value + QStringLiteral("，");
        else if (name == QStringLiteral("合约"))
            Heyue = value;
    }
    UpdateStopDistance();
}

bool TTradeModel::ReminderDue(const QTime& Now) const {
    // An exit equal to the entry time, as a period of 0 minutes gives, is no reason to remind.
    if (Quit3.isEmpty() || Quit3 == GoTime)
        return false;
    // True only during the one matching minute, so it must be asked at least once a minute. The
    // caller has to call CountReminder, or it stays true for that whole minute.
    return FTimePrompt == 0 && Now.toString(TimeFormat) == Quit3;
}

bool TTradeModel::IsLong() const {
    const auto go = TCurr::Parse(Go);
    const auto stop = TCurr::Parse(GoQuit);
    // Equal prices, or a text that is not a number, give false.
    return go && stop && *go > *stop;
}

QString TTradeModel::MenuCaption(const QDateTime& Now) {
    return QStringLiteral("交易模型") + DateTimeText(Now);
}

QString TTradeModel::CmdCaption(const QString& CmdFrom, const QDateTime& Now) {
    return QStringLiteral("交易模型  来自【") + CmdFrom + QStringLiteral("】的交易指令") +
           DateTimeText(Now);
}
