/*
 * Picks a random row from an installed reader function and wraps it in HTML.
 */
#include "main/uSysNotice.h"

#include <QRandomGenerator>

namespace {

TSysNoticeReader& Reader() {
    // Created on first use, so it is ready however early SetSysNoticeReader is called.
    static TSysNoticeReader reader;
    return reader;
}

} // namespace

void SetSysNoticeReader(TSysNoticeReader NewReader) {
    Reader() = std::move(NewReader);
}

QString PickSysNotice(int PType) {
    const QStringList rows = Reader() ? Reader()(PType) : QStringList();
    // Must precede the draw, as an empty list has no valid index.
    if (rows.isEmpty())
        return QString();
    return SysNoticeHtml(rows.at(int(QRandomGenerator::global()->bounded(qsizetype(rows.size())))));
}

QString SysNoticeHtml(const QString& Content) {
    return QStringLiteral(
               "<div style=\"line-height:20px;margin:10 5 0 10;font-size:13px;color:#ff0000\">") +
           Content + QStringLiteral("</div>");
}
