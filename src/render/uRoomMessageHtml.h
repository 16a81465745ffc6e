#pragma once

// A received room message made ready for its two places: the HTML its pane shows, where a
// picture still on its way shows the waiting picture, and the HTML the local store keeps, where
// it points at the image web root. Both are made safe; only the pictures the sender listed (by
// digest and extension) replace their codes.

#include <QString>

class TMessageItem;

struct TRoomMessageHtml {
    QString Display;
    QString Stored;
};

TRoomMessageHtml RoomMessageHtml(const TMessageItem& Item, const QString& ImageWebRoot);
