#include "platform/uProcess.h"

#include <QDebug>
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

bool StartProgram(const QString& Program, const QStringList& Arguments) {
    if (!QFileInfo(Program).isExecutable()) {
        qDebug() << "[StartProgram] not an executable:" << Program;
        return false;
    }
    return QProcess::startDetached(Program, Arguments, QFileInfo(Program).absolutePath());
}

bool OpenWebAddress(const QString& Address) {
    const QUrl url(Address, QUrl::StrictMode);
    if (!url.isValid() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return false;
    return QDesktopServices::openUrl(url);
}

void HaltProgram(int ExitCode) {
    if (const THaltHook hook = Hook()) {
        hook(ExitCode);
        return;
    }
    std::fflush(nullptr);
    std::_Exit(ExitCode);
}

void SetHaltHook(THaltHook NewHook) {
    Hook() = std::move(NewHook);
}
