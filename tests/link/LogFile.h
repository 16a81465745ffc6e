#pragma once

// The log file of the test's bin folder, as text.

#include "shell/uGbk.h"
#include "shell/uPathInfo.h"

#include <QFile>

inline QString ReadLogText() {
    QFile file(PathInfo().LogFile());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return gbk::Decode(file.readAll());
}
