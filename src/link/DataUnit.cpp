#include "link/DataUnit.h"

bool TRoomItem::IsHaveCourse() const {
    return IsHaveCourseAt(QDateTime::currentDateTime());
}

bool TRoomItem::IsHaveCourseAt(const QDateTime& Now) const {
    // The lesson times count seconds of the local wall clock, so the local fields are read as UTC.
    const QDateTime local = Now.toLocalTime();
    const QDateTime wall(local.date(), local.time(), Qt::UTC);
    const qint64 now = (wall.toMSecsSinceEpoch() + 500) / 1000;
    return qint64(ZelBeginTime) <= now && now < qint64(ZelEndTime);
}
