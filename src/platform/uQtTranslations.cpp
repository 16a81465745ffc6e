#include "platform/uQtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

QStringList LoadQtTranslations() {
    QStringList missing;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // "qt" gathers the catalogues of the Qt modules (qtbase, qtmultimedia, ...); the browser
    // keeps its own.
    for (const char* catalogue : {"qt_zh_CN", "qtwebengine_zh_CN"}) {
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(QString::fromLatin1(catalogue), folder))
            QCoreApplication::installTranslator(translator);
        else {
            missing << QString::fromLatin1(catalogue);
            delete translator;
        }
    }
    return missing;
}
