-- Local message store, version 1: the three tables of received messages and instructions.
-- User ids compare without regard to case, as everywhere else in the client.
CREATE TABLE IF NOT EXISTS T_ImMessages (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    FromUser TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    ToUser TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    CreateTime TEXT NOT NULL DEFAULT '',
    Content TEXT NOT NULL DEFAULT '',
    font TEXT NOT NULL DEFAULT '',
    FromNickName TEXT NOT NULL DEFAULT ''
);

CREATE TABLE IF NOT EXISTS T_RoomMessages (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    FromUser TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    ToUser TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    CreateTime TEXT NOT NULL DEFAULT '',
    Content TEXT NOT NULL DEFAULT '',
    RoomID INTEGER NOT NULL DEFAULT 0,
    DeptID TEXT NOT NULL DEFAULT '',
    font TEXT NOT NULL DEFAULT '',
    FromNickName TEXT NOT NULL DEFAULT ''
);

CREATE TABLE IF NOT EXISTS T_OrderHistory (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    RoomID INTEGER NOT NULL DEFAULT 0,
    UserID TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    DeptID TEXT NOT NULL DEFAULT '',
    CreateTime TEXT NOT NULL DEFAULT '',
    Content TEXT NOT NULL DEFAULT '',
    ContentCode TEXT NOT NULL DEFAULT '',
    font TEXT NOT NULL DEFAULT '',
    FromNickName TEXT NOT NULL DEFAULT ''
);

-- The history viewer's selections, each read newest first.
CREATE INDEX IF NOT EXISTS IX_Room_Public ON T_RoomMessages (RoomID, DeptID, ToUser, CreateTime, ID);
CREATE INDEX IF NOT EXISTS IX_Room_Time ON T_RoomMessages (RoomID, DeptID, CreateTime, ID);
CREATE INDEX IF NOT EXISTS IX_Order_Time ON T_OrderHistory (RoomID, DeptID, CreateTime, ID);
CREATE INDEX IF NOT EXISTS IX_Im_Pair ON T_ImMessages (FromUser, ToUser, CreateTime, ID);
