// The desktop program: the data module, the hidden main window, then the visible main window
// with the login inside its start.

#include "backoffice/fdmMain.h"
#include "main/uDictData.h"
#include "main/uSysNotice.h"
#include "main/ufrmMain.h"
#include "platform/uSoundPlayer.h"
#include "platform/uWebPane.h"
#include "render/uClientFuns.h"
#include "rooms/ufrmHintNotice.h"
#include "shell/uAppConfig.h"
#include "shell/uPathInfo.h"
#include "shell/ufrmHideMainForm.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    PrepareWebEngine();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(ApplicationTitle));
    // The program ends when the hidden main window closes or the main window quits, not when a
    // dialog closes before the main window is shown.
    QApplication::setQuitOnLastWindowClosed(false);
    SetSoundPlayer(PlayWaveFile);
    SetSysNoticeReader(
        [](int PType) { return TDictData(PathInfo().DictFile()).SysNotices(PType); });

    TdmMain dataModule;
    TfrmHideMainForm hideMainForm;
    auto* mainForm = new TfrmMain;
    mainForm->setAttribute(Qt::WA_DeleteOnClose);
    mainForm->ShowHintNotice = [](const QString& Title, const QString& Html) -> QWidget* {
        return ShowHintNotice(Title, Html);
    };
    mainForm->RunLogin();
    mainForm->show();
    return app.exec();
}
