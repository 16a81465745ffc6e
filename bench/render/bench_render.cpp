// Local store saves, history page loads and received-message rendering.

#include "link/DataUnit.h"
#include "render/uClientFuns.h"
#include "render/uDataManage.h"
#include "render/uHistoryPager.h"
#include "shell/uPathInfo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {

const int Messages = 100000;

void Figure(const char* name, double value, const char* unit) {
    std::printf("figure: %s %.2f %s\n", name, value, unit);
    std::fflush(stdout);
}

// The room, department and sender are the same for every message; the date and the number in the
// text follow i.
TMessageItem RoomMessage(int i) {
    TMessageItem m;
    m.FromUser = QStringLiteral("expert1");
    m.FromNickName = QStringLiteral("专家一");
    m.RoomID = 1;
    m.Deptid = QStringLiteral("d1");
    // A hundred messages share each second: i = 12345 gives minute 2 and second 3, "10:02:03". The
    // last message falls at 10:16:39, so the hour never has to change.
    m.CreateDate = QStringLiteral("2024-03-01 10:%1:%2")
                       .arg(i / 6000 % 60, 2, 10, QLatin1Char('0'))
                       .arg(i / 100 % 60, 2, 10, QLatin1Char('0'));
    m.Content = QStringLiteral("今日行情分析第%1条&nbsp;<br>\n多单持有，注意回调风险。").arg(i);
    m.FontString = QStringLiteral("{\"name\":\"宋体\",\"size\":10,\"color\":255,\"bold\":false,"
                                  "\"italic\":false,\"underline\":false}");
    return m;
}

// Average milliseconds over 20 loads of the same page. A page that isn't full gives -1, which main
// prints as the figure.
double PageMs(const THistoryPager& pager, int page) {
    const int rounds = 20;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < rounds; ++i) {
        if (pager.LoadPage(page).size() != THistoryPager::PageSize)
            return -1;
    }
    return t.nsecsElapsed() / 1e6 / rounds;
}

// About 2 KB of typed text as the sending client encodes it: links, line breaks, emoticon and
// picture markups. `Foreign` adds markup the encoder never writes, which takes the full parser.
QString TwoKilobyteMessage(bool Foreign) {
    QString text;
    // Measured in UTF-8 bytes, not characters. Whole rounds are added, so the text ends somewhat
    // above 2048.
    while (text.toUtf8().size() < 2048) {
        text += EncodeMesText(
            QStringLiteral("看盘 http://x.cn/a?b=1 今日多单[face:01.gif] 止损 3520\r\n"), true);
        // Added after the encoding step, as markup that is already in its final form.
        text += QStringLiteral("[img:0123456789abcdef0123456789abcdef][face:15.GIF]");
        if (Foreign)
            text += QStringLiteral("<b>要点</b>");
    }
    return text;
}

double RendersPerSecond(const QString& Message) {
    const int renders = 20000;
    // Summing the shown lengths keeps the results in use; if every render showed nothing, the rate
    // is reported as 0.
    qsizetype sink = 0;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < renders; ++i)
        sink += RenderReceivedMessage(Message).Shown.size();
    return sink > 0 ? renders / (t.nsecsElapsed() / 1e9) : 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir bin;
    if (!bin.isValid())
        return 1;
    // Comes before the store is created, so that its paths lead into the temporary directory.
    SetPathInfoBinPath(bin.path());

    TDataManage store;
    store.SetUserID(QStringLiteral("bench"));
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < Messages; ++i) {
        if (!store.SaveRoomMessage(RoomMessage(i)))
            return 1;
    }
    Figure("store_saves_per_s", Messages / (t.nsecsElapsed() / 1e9), "saves/s");

    THistoryPager pager(store);
    // These three have to match what RoomMessage saved, or the pages come back short and PageMs
    // returns -1.
    pager.HistoryType = HT_PubMes;
    pager.RoomID = 1;
    pager.DeptID = QStringLiteral("d1");
    Figure("history_page1_ms", PageMs(pager, 1), "ms");
    // The middle of the history. The figure's name holds for a page size of 10: 100000 / 10 / 2 =
    // 5000.
    Figure("history_page5000_ms", PageMs(pager, Messages / THistoryPager::PageSize / 2), "ms");

    Figure("render_msgs_per_s", RendersPerSecond(TwoKilobyteMessage(false)), "msgs/s");
    Figure("render_foreign_markup_msgs_per_s", RendersPerSecond(TwoKilobyteMessage(true)),
           "msgs/s");
    return 0;
}
