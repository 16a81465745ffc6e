#pragma once

// A fresh bin folder for one test: the paths and the log file point into it.

#include "shell/uGbk.h"
#include "shell/uPathInfo.h"

#include <QFile>
#include <QTemporaryDir>

class TTempBinDir {
public:
    TTempBinDir() { SetPathInfoBinPath(FDir.path()); }

    bool IsValid() const { return FDir.isValid(); }

    QString LogText() const {
        QFile file(PathInfo().LogFile());
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return gbk::Decode(file.readAll());
    }

private:
    QTemporaryDir FDir;
};
