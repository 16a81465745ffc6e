// The desktop program: the data module, the hidden main window, then the visible main window
// with the login inside its start.
//   vornex-tessary [--debug]   --debug: traces of the server link on stderr

#include "backoffice/fdmMain.h"
#include "files/ufrmFileShare.h"
#include "link/uTrace.h"
#include "main/uDictData.h"
#include "main/uSysNotice.h"
#include "main/ufrmMain.h"
#include "microblog/ufrmSendWeibo.h"
#include "platform/uAccessibility.h"
#include "platform/uDesktopNotifier.h"
#include "platform/uQtTranslations.h"
#include "platform/uSoundPlayer.h"
#include "platform/uWebPane.h"
#include "render/uClientFuns.h"
#include "rooms/ufrmHintNotice.h"
#include "rooms/ufrmRoomPictures.h"
#include "rooms/ufrmRoomTools.h"
#include "shell/uAppConfig.h"
#include "shell/uPathInfo.h"
#include "shell/ufrmHideMainForm.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLoggingCategory>
#include <QSystemTrayIcon>
#include <cstdio>

namespace {

// Windows hold browser pages, which must go before the browser profile they use does (at the
// end of the application object): every window still open is released first.
void ReleaseWindows() {
    for (;;) {
        QWidget* owner = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (!window->parentWidget()) {
                owner = window;
                break;
            }
        if (!owner)
            return;
        delete owner;
    }
}

} // namespace

int main(int argc, char* argv[]) {
    PrepareWebEngine();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(ApplicationTitle));
    QCommandLineParser parser;
    const QCommandLineOption debug(QStringLiteral("debug"),
                                   QStringLiteral("Trace the server link on stderr."));
    parser.addOption(debug);
    parser.parse(QApplication::arguments());
    // The browser reports its start-up settings (and, run as root, its missing sandbox) as
    // information messages; they are shown only with --debug.
    QString rules = QStringLiteral("qt.webenginecontext.info=false\ndefault.info=false");
    if (parser.isSet(debug))
        rules = QLatin1String(DebugTraceRules);
    QLoggingCategory::setFilterRules(rules);
    for (const QString& missing : LoadQtTranslations())
        std::fprintf(stderr, "vornex-tessary: Qt translation %s not found\n", qPrintable(missing));
    // The program ends when the hidden main window closes or the main window quits, not when a
    // dialog closes before the main window is shown.
    QApplication::setQuitOnLastWindowClosed(false);
    InstallAccessibleWindows();
    SetSoundPlayer(PlayWaveFile);
    TfrmMain::SetFileShareFormOpener([](TfrmMain& Main, const QString& UserID) {
        return OpenFileShareForm(Main.AppClient(), UserID,
                                 [&Main](QWidget* Form) { Main.RemoveFileShareForm(Form); });
    });
    RegisterRoomPictureFeatures();
    RegisterRoomToolFeatures();
    WeiboNotice() = [](const QString& Text) {
        ShowHintNotice(QStringLiteral("微博"), Text.toHtmlEscaped());
    };
    SetSysNoticeReader(
        [](int PType) { return TDictData(PathInfo().DictFile()).SysNotices(PType); });

    TdmMain dataModule;
    new TfrmHideMainForm; // released with the other windows
    auto* mainForm = new TfrmMain;
    mainForm->setAttribute(Qt::WA_DeleteOnClose);
    mainForm->ShowHintNotice = [](const QString& Title, const QString& Html) -> QWidget* {
        return ShowHintNotice(Title, Html);
    };
    mainForm->RunLogin();
    mainForm->InstallTray(QSystemTrayIcon::isSystemTrayAvailable());
    mainForm->SetNotifier(CreateDesktopNotifier(mainForm->Tray()));
    mainForm->show();
    const int code = app.exec();
    ReleaseWindows();
    return code;
}
