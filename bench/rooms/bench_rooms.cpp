// A live room all day: room messages arrive over a loopback socket at 200 per second for 60
// seconds and go through the room list into a real room window. Measures each message from the
// packet's write to the page's answer to the script that put its HTML into the public pane, and
// the memory the program (with its browser processes) gains from message 2,000 to message
// 12,000 (the pages the processes hold of their own: the share of the libraries they map with
// other programs on the host changes with those programs; the resident size is printed beside).

#include "link/uKestAppClient.h"
#include "link/uProtocolConstant.h"
#include "link/uProtocolData.h"
#include "link/uWireJson.h"
#include "platform/uWebPane.h"
#include "render/uDataManage.h"
#include "rooms/ufrmChat.h"
#include "rooms/ufrmChatMain.h"
#include "shell/uGbk.h"
#include "shell/uIniFile.h"
#include "shell/uPathInfo.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <deque>
#include <thread>
#include <utility>
#include <vector>

namespace {

const int PerSecond = 200;
const int Seconds = 60;
const int Total = PerSecond * Seconds;
const int RoomID = 1;

void Figure(const char* Name, double Value, const char* Unit) {
    std::printf("figure: %s %.2f %s\n", Name, Value, Unit);
    std::fflush(stdout);
}

struct TMemory {
    qint64 UssKb = 0; // pages of its own
    qint64 RssKb = 0;
};

TMemory MemoryOf(int Pid) {
    TMemory m;
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(Pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return m;
    for (const QByteArray& line : rollup.readAll().split('\n')) {
        const qint64 kb = line.mid(line.indexOf(':') + 1).trimmed().split(' ').first().toLongLong();
        if (line.startsWith("Private_Clean:") || line.startsWith("Private_Dirty:"))
            m.UssKb += kb;
        else if (line.startsWith("Rss:"))
            m.RssKb = kb;
    }
    return m;
}

// The process and everything it started (the browser's own processes).
TMemory TreeMemory(int Pid) {
    TMemory sum = MemoryOf(Pid);
    const QStringList tasks =
        QDir(QStringLiteral("/proc/%1/task").arg(Pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& task : tasks) {
        QFile children(QStringLiteral("/proc/%1/task/%2/children").arg(Pid).arg(task));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& child : children.readAll().split(' '))
            if (!child.trimmed().isEmpty()) {
                const TMemory m = TreeMemory(child.trimmed().toInt());
                sum.UssKb += m.UssKb;
                sum.RssKb += m.RssKb;
            }
    }
    return sum;
}

QByteArray Packet(int Seq) {
    const QString font = QStringLiteral("{\"name\":\"宋体\",\"size\":12,\"color\":8388736,"
                                        "\"bold\":false,\"italic\":false,\"underline\":false}");
    const QString inner =
        wire::TJsonWriter()
            .Add("roomid", RoomID)
            .Add("deptid", "01")
            .Add("fromuser", "zj01")
            .Add("touser", "")
            .Add("fromusertype", 2)
            .Add("fromuseribteach", false)
            .Add("fromnickname", QStringLiteral("王专家"))
            .Add("createdate", "2024-03-01 10:00:00")
            .Add("content",
                 QStringLiteral("第%1条：螺纹钢日内多单持有，止损3620，"
                                "注意午后回调风险[face:01.gif]&nbsp;<br>\n关注成交量变化。")
                     .arg(Seq))
            .Add("font", font)
            .Add("imgdata", "")
            .Add("isalone", false)
            .Add("Ishistory", false)
            .Text();
    return gbk::Encode(BuildProtocolData(protocol::SEND_MES, inner)) + QByteArray(1, '\0');
}

double Percentile(std::vector<double> Values, double P) {
    if (Values.empty())
        return -1;
    std::sort(Values.begin(), Values.end());
    return Values[size_t(std::min<double>(Values.size() - 1, P * (Values.size() - 1) + 0.5))];
}

} // namespace

int main(int argc, char** argv) {
    PrepareWebEngine();
    QApplication app(argc, argv);
    // Every packet is traced at debug level; the trace is not what is measured.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QTemporaryDir bin;
    if (!bin.isValid())
        return 1;
    SetPathInfoBinPath(bin.path());
    // The messages carry an emoticon; an installed client has its picture.
    QImage face(24, 24, QImage::Format_ARGB32);
    face.fill(QColor(255, 200, 0));
    if (!face.save(PathInfo().FacePath() + QStringLiteral("01.Gif"), "PNG"))
        return 1;

    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost))
        return 1;
    TIniFile ini(PathInfo().ConfigFile());
    ini.WriteString("Server", "Host", QStringLiteral("127.0.0.1"));
    ini.WriteInteger("Server", "Port", server.serverPort());
    QTcpSocket* peer = nullptr;
    // Waits run the event loop as the program does, without spinning: a busy loop here would
    // take a core from the program and its browser.
    QEventLoop waiting;
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &waiting, &QEventLoop::quit);
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        peer = server.nextPendingConnection();
        // As the chat server does: each packet leaves at once.
        peer->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        waiting.quit();
    });

    TKestAppClient client;
    client.MeInfo.UserId = QStringLiteral("kh01");
    client.MeInfo.UserType = 1;
    client.MeInfo.NickName = QStringLiteral("客户张三");
    TDataManage store;
    store.SetUserID(client.MeInfo.UserId);
    TfrmChatMain rooms(client, store);
    rooms.resize(1200, 800);
    rooms.show();
    client.Login();
    giveUp.start(10000);
    waiting.exec();
    if (!peer)
        return 1;

    TRoomHub& hub = rooms.Hub();
    auto room = std::make_unique<TRoomItem>();
    room->RoomID = RoomID;
    room->RoomName = QStringLiteral("【实盘指导】王专家的互动区");
    room->CreateUser = QStringLiteral("zj01");
    room->Deptid = QStringLiteral("01");
    hub.DoAddRoomItem(std::move(room));
    hub.EnterRoom(0);
    TRoomItem entered;
    entered.RoomID = RoomID;
    entered.CreateUser = QStringLiteral("zj01");
    auto me = std::make_unique<TMeInfo>(client.MeInfo);
    hub.DoEnterRoom(std::move(me), entered, true, QString());
    TfrmChat* window = rooms.FindRoomForm(RoomID);
    if (!window)
        return 1;
    // The day's load begins once the room shows: its panes have their pages and the public pane
    // has nothing left to send.
    QTimer settle;
    settle.setInterval(50);
    QObject::connect(&settle, &QTimer::timeout, [&] {
        for (TWebPane* pane :
             {window->WebPublic, window->WebAlone, window->WebZhilin, window->WebNotice})
            if (pane->IsLoading())
                return;
        settle.stop();
        window->WebPublic->Evaluate(QStringLiteral("1"), [&](const QVariant&) { waiting.quit(); });
    });
    settle.start();
    giveUp.start(20000);
    waiting.exec();
    if (settle.isActive())
        return 1;

    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> sentNs(Total + 1, 0);
    std::vector<double> latencies;
    latencies.reserve(Total);
    TMemory at2000;
    TMemory atEnd;
    std::thread sampling;
    int received = 0;
    int sent = 0;
    int appended = 0;
    // A message counts as appended when the pane's page has answered the script that carried
    // its block.
    std::deque<std::pair<qint64, int>> unanswered; // append number, message
    bool lost = false;
    const TKestAppClient::TOnRecMes route = client.OnRecMes;
    client.OnRecMes = [&](QObject* Sender, const TMessageItem& Item) {
        const qint64 before = window->WebPublic->AppendCount();
        route(Sender, Item);
        ++received;
        if (window->WebPublic->AppendCount() == before) {
            lost = true;
            waiting.quit();
        }
        unanswered.emplace_back(window->WebPublic->AppendCount(), received);
    };
    QObject::connect(window->WebPublic, &TWebPane::AppendsShown, [&](qint64 Last) {
        const qint64 now = clock.nsecsElapsed();
        while (!unanswered.empty() && unanswered.front().first <= Last) {
            latencies.push_back((now - sentNs[size_t(unanswered.front().second)]) / 1e6);
            unanswered.pop_front();
            if (++appended == 2000)
                // Reading the process tables takes long: not on the thread that is measured.
                sampling = std::thread(
                    [&] { at2000 = TreeMemory(int(QCoreApplication::applicationPid())); });
        }
        if (appended == Total)
            waiting.quit();
    });

    QTimer feeder;
    feeder.setTimerType(Qt::PreciseTimer);
    feeder.setInterval(1000 / PerSecond);
    QObject::connect(&feeder, &QTimer::timeout, [&] {
        // Keeps the rate even when a tick comes late.
        const qint64 due = clock.elapsed() * PerSecond / 1000 + 1;
        while (sent < Total && sent < due) {
            ++sent;
            sentNs[size_t(sent)] = clock.nsecsElapsed();
            peer->write(Packet(sent));
        }
        if (sent >= Total)
            feeder.stop();
    });
    clock.restart();
    feeder.start();
    // A pane that falls behind still gets every message; the wait for it shows in the worst time.
    giveUp.start((Seconds + 240) * 1000);
    waiting.exec();
    atEnd = TreeMemory(int(QCoreApplication::applicationPid()));
    if (sampling.joinable())
        sampling.join();
    if (appended < Total) {
        std::fprintf(stderr, "only %d of %d messages reached the pane%s\n", appended, Total,
                     lost ? " (a message added no block)" : "");
        return 1;
    }
    Figure("room_pane_msgs_per_s", Total / (clock.elapsed() / 1000.0), "msgs/s");
    Figure("room_append_p50_ms", Percentile(latencies, 0.5), "ms");
    Figure("room_append_p99_ms", Percentile(latencies, 0.99), "ms");
    Figure("room_append_max_ms", *std::max_element(latencies.begin(), latencies.end()), "ms");
    Figure("room_pane_growth_mb", (atEnd.UssKb - at2000.UssKb) / 1024.0, "MB");
    // Counts the shared library once per process, and the host's page cache comes into it.
    Figure("room_pane_rss_growth_mb", (atEnd.RssKb - at2000.RssKb) / 1024.0, "MB");
    client.DisConnect();
    return 0;
}
