-- Version 1: the shared back-office tables and the chat server's own tables (SQLite).
-- Account ids compare without regard to case, as they do on SQL Server.

CREATE TABLE IF NOT EXISTS T_OperType (
    TypeID integer PRIMARY KEY,
    TypeName varchar(50)
);

CREATE TABLE IF NOT EXISTS T_Dept (
    DeptID varchar(4) COLLATE NOCASE PRIMARY KEY,
    DeptName varchar(100),
    DeptEnumModule varchar(100),
    ChatRoomNums integer,
    ChatManNums integer,
    Notes varchar(100),
    SmsNum integer NOT NULL DEFAULT 0
);

CREATE TABLE IF NOT EXISTS t_operator (
    OperID varchar(6) COLLATE NOCASE PRIMARY KEY,
    OperName varchar(30),
    OperSex bit,
    Type integer REFERENCES T_OperType (TypeID),
    EnumModule varchar(100),
    DeptID varchar(4) COLLATE NOCASE REFERENCES T_Dept (DeptID),
    Notes varchar(500),
    Mobile1 varchar(20),
    UseFlag bit NOT NULL DEFAULT 1,
    IBTeach bit NOT NULL DEFAULT 0,
    SmsNum integer NOT NULL DEFAULT 0,
    RegDate datetime DEFAULT CURRENT_TIMESTAMP,
    logintimes integer NOT NULL DEFAULT 0,
    LoginDate datetime,
    UpOperID varchar(6) COLLATE NOCASE,
    IBOperID varchar(6) COLLATE NOCASE,
    VipSDate datetime,
    VipEDate datetime,
    Password varchar(200)
);

CREATE TABLE IF NOT EXISTS t_customer (
    No integer PRIMARY KEY AUTOINCREMENT,
    OperID varchar(6) COLLATE NOCASE,
    BOperID varchar(6) COLLATE NOCASE,
    Property integer,
    CustName varchar(60),
    Sex bit,
    Trait integer,
    IdCard varchar(30),
    Phone1 varchar(30),
    Phone2 varchar(30),
    Mobile1 varchar(30),
    Mobile2 varchar(30),
    Birthday datetime,
    Age integer,
    Place varchar(30),
    Addr varchar(100),
    PNotes varchar(500),
    Corp varchar(100),
    CorpCustName varchar(60),
    CorpConName varchar(60),
    CorpAddr varchar(100),
    CorpPhone1 varchar(30),
    CorpPhone2 varchar(30),
    CorpMobile1 varchar(30),
    CNotes varchar(500),
    TradeGoods varchar(100),
    Moneys integer,
    TradeNotes varchar(500),
    RegDate datetime,
    OpenDate datetime,
    IfTrade bit,
    IfVornex bit,
    TradeMethod integer,
    Mo integer,
    IfCapiManage bit,
    IfStock bit,
    MarketType integer,
    qq varchar(50)
);

CREATE TABLE IF NOT EXISTS t_custtrace (
    No integer PRIMARY KEY AUTOINCREMENT,
    CustNo integer,
    tracedate datetime,
    tracecont varchar(500)
);

CREATE TABLE IF NOT EXISTS t_expert (
    No integer PRIMARY KEY AUTOINCREMENT,
    operid varchar(6) COLLATE NOCASE,
    DeptID varchar(4) COLLATE NOCASE,
    ExpName varchar(60),
    Intro varchar(500),
    Sex bit,
    IdCard varchar(30),
    Phone1 varchar(30),
    Mobile1 varchar(30),
    Birthday datetime,
    Age integer,
    Addr varchar(100),
    TradeMethod integer,
    TradeGoods varchar(300),
    Photo varchar(200),
    RegDate datetime,
    Notes varchar(500),
    ExpCard varchar(30)
);

CREATE TABLE IF NOT EXISTS t_userrel (
    expertid varchar(6) COLLATE NOCASE,
    custid varchar(6) COLLATE NOCASE,
    GetSms integer
);

CREATE TABLE IF NOT EXISTS T_SmsManage_Dept (
    PID integer PRIMARY KEY AUTOINCREMENT,
    IDate datetime,
    IDeptID varchar(4) COLLATE NOCASE,
    INums integer,
    IRemark varchar(500)
);

CREATE TABLE IF NOT EXISTS T_SmsManage_Operator (
    PID integer PRIMARY KEY AUTOINCREMENT,
    IDate datetime,
    IOperID varchar(6) COLLATE NOCASE,
    INums integer,
    IRemark varchar(500)
);

CREATE TABLE IF NOT EXISTS t_login_log (
    ID integer PRIMARY KEY AUTOINCREMENT,
    operid varchar(6) COLLATE NOCASE,
    UpLoginDate datetime,
    DownLoginDate datetime,
    OnLineTimes integer
);

CREATE TABLE IF NOT EXISTS T_ChatRoom (
    RoomID integer PRIMARY KEY AUTOINCREMENT,
    RoomName varchar(50),
    UserID varchar(6) COLLATE NOCASE,
    CreateTime varchar(50),
    SDate datetime,
    EDate datetime
);

CREATE TABLE IF NOT EXISTS t_goods (
    typeen varchar(20),
    type varchar(50),
    belong varchar(50)
);

CREATE TABLE IF NOT EXISTS T_DeptService (
    DeptID varchar(4) COLLATE NOCASE,
    Quotation varchar(200),
    Research varchar(200),
    Knowledge varchar(200),
    Activities varchar(200)
);

CREATE TABLE IF NOT EXISTS T_PubType (
    TypeID integer PRIMARY KEY,
    TypeName varchar(50)
);

CREATE TABLE IF NOT EXISTS T_Writer (
    PID integer PRIMARY KEY AUTOINCREMENT,
    DeptID varchar(4) COLLATE NOCASE,
    OperID varchar(6) COLLATE NOCASE,
    PDate datetime,
    PCont varchar(3000),
    PGoodsType integer,
    PType integer REFERENCES T_PubType (TypeID)
);

-- The chat server's own tables.

-- Room state beyond T_ChatRoom: department, password, remark, notice and the two id lists.
CREATE TABLE IF NOT EXISTS vx_room (
    RoomID integer PRIMARY KEY REFERENCES T_ChatRoom (RoomID) ON DELETE CASCADE,
    DeptID varchar(4) COLLATE NOCASE,
    RoomPwd varchar(50) NOT NULL DEFAULT '',
    Mark varchar(400) NOT NULL DEFAULT '',
    Notice text NOT NULL DEFAULT '',
    AssistantList text NOT NULL DEFAULT '',
    BackList text NOT NULL DEFAULT '',
    WorkUser varchar(6) COLLATE NOCASE NOT NULL DEFAULT ''
);

-- Public messages (10006) and instructions (10007) replayed to whoever enters a room.
CREATE TABLE IF NOT EXISTS vx_room_history (
    ID integer PRIMARY KEY AUTOINCREMENT,
    RoomID integer NOT NULL,
    Code integer NOT NULL,
    DeptID varchar(4),
    FromUser varchar(6),
    FromUserType integer,
    FromNickName varchar(30),
    FromIBTeach bit,
    CreateDate varchar(20),
    Content text,
    Font text,
    ImgData text,
    HideStr text,
    Kuaixun varchar(50),
    GoodsType varchar(50)
);
CREATE INDEX IF NOT EXISTS vx_room_history_room ON vx_room_history (RoomID, ID);

CREATE TABLE IF NOT EXISTS vx_file_share (
    ID integer PRIMARY KEY AUTOINCREMENT,
    UserID varchar(6) COLLATE NOCASE NOT NULL,
    FileName varchar(260) NOT NULL,
    FileSize bigint NOT NULL DEFAULT 0,
    SaveName varchar(64) NOT NULL,
    Pwd varchar(50) NOT NULL DEFAULT '',
    Mark varchar(400) NOT NULL DEFAULT '',
    IsOk bit NOT NULL DEFAULT 0,
    Date varchar(20)
);
CREATE INDEX IF NOT EXISTS vx_file_share_user ON vx_file_share (UserID);

-- Phone messages waiting for (or handed to) the gateway; State 0 queued, 1 sent, 2 failed.
CREATE TABLE IF NOT EXISTS vx_sms_outbox (
    ID integer PRIMARY KEY AUTOINCREMENT,
    FromUser varchar(6) COLLATE NOCASE,
    PhoneNum varchar(20) NOT NULL,
    Content text NOT NULL,
    IsOnTime bit NOT NULL DEFAULT 0,
    SendDate varchar(14),
    CreatedAt datetime,
    State integer NOT NULL DEFAULT 0,
    DoneAt datetime
);

-- Replies from phones; Delivered once handed to the online addressee.
CREATE TABLE IF NOT EXISTS vx_sms_inbox (
    ID integer PRIMARY KEY AUTOINCREMENT,
    ToUser varchar(6) COLLATE NOCASE NOT NULL,
    PhoneNum varchar(20) NOT NULL,
    Content text NOT NULL,
    ReceivedAt datetime,
    Delivered bit NOT NULL DEFAULT 0
);

CREATE TABLE IF NOT EXISTS vx_oauth_token (
    UserID varchar(6) COLLATE NOCASE PRIMARY KEY,
    Token varchar(200) NOT NULL DEFAULT '',
    TokenSecret varchar(200) NOT NULL DEFAULT ''
);

CREATE TABLE IF NOT EXISTS vx_schema_version (
    Version integer NOT NULL
);
