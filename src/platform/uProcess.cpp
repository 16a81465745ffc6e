/*
 * Launches programs, opens web addresses and ends the process. A launch yields its failure reason
 * as text, empty on success, which the variant for user commands puts into a message box. Ending
 * asks a replaceable hook first and exits for real only when none is set.
 */
#include "platform/uProcess.h"

#include "platform/uMessageBox.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <cstdio>
#include <cstdlib>

namespace {

THaltHook& Hook() {
    static THaltHook hook;
    return hook;
}

} // namespace

bool StartProgram(const QString& Program, const QStringList& Arguments, QString* Error) {
    const QFileInfo file(Program);
    QString why;
    if (!file.exists())
        why = QStringLiteral("找不到这个文件。");
    else if (!file.isFile() || !file.isExecutable())
        why = QStringLiteral("这个文件不是可以运行的程序。");
    else if (!QProcess::startDetached(Program, Arguments, file.absolutePath()))
        why = QStringLiteral("系统没有让它运行。");
    // Written on success too, as an empty text, so a reason from an earlier call does not linger.
    if (Error)
        *Error = why;
    return why.isEmpty();
}

bool StartProgramOrTell(QWidget* Parent, const QString& What, const QString& Program,
                        const QStringList& Arguments) {
    QString why;
    if (StartProgram(Program, Arguments, &why))
        return true;
    ShowMessageBox(Parent,
                   QStringLiteral("无法启动") + What + QStringLiteral("：") + Program +
                       QLatin1Char('\n') + why,
                   QStringLiteral("提示"), TMsgIcon::Error);
    return false;
}

bool OpenWebAddress(const QString& Address) {
    const QUrl url(Address, QUrl::StrictMode);
    if (!url.isValid() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return false;
    return QDesktopServices::openUrl(url);
}

void HaltProgram(int ExitCode) {
    // Works on a copy, so the hook may call SetHaltHook while it runs.
    if (const THaltHook hook = Hook()) {
        hook(ExitCode);
        return;
    }
    // _Exit runs no destructors or exit handlers and need not write out buffered stdio output, so
    // that is flushed first.
    std::fflush(nullptr);
    std::_Exit(ExitCode);
}

void SetHaltHook(THaltHook NewHook) {
    Hook() = std::move(NewHook);
}
