-- Version 1: the shared back-office tables and the chat server's own tables (SQL Server).
-- Kept in step with db/sqlite/version/1/schema.sql. Each statement ends with a semicolon at the
-- end of a line; the server runs them one by one.

IF OBJECT_ID(N'T_OperType', N'U') IS NULL CREATE TABLE T_OperType (
    TypeID int PRIMARY KEY,
    TypeName varchar(50)
);

IF OBJECT_ID(N'T_Dept', N'U') IS NULL CREATE TABLE T_Dept (
    DeptID varchar(4) PRIMARY KEY,
    DeptName varchar(100),
    DeptEnumModule varchar(100),
    ChatRoomNums int,
    ChatManNums int,
    Notes varchar(100),
    SmsNum int NOT NULL DEFAULT 0
);

IF OBJECT_ID(N't_operator', N'U') IS NULL CREATE TABLE t_operator (
    OperID varchar(6) PRIMARY KEY,
    OperName varchar(30),
    OperSex bit,
    Type int REFERENCES T_OperType (TypeID),
    EnumModule varchar(100),
    DeptID varchar(4) REFERENCES T_Dept (DeptID),
    Notes varchar(500),
    Mobile1 varchar(20),
    UseFlag bit NOT NULL DEFAULT 1,
    IBTeach bit NOT NULL DEFAULT 0,
    SmsNum int NOT NULL DEFAULT 0,
    RegDate datetime DEFAULT CURRENT_TIMESTAMP,
    logintimes int NOT NULL DEFAULT 0,
    LoginDate datetime,
    UpOperID varchar(6),
    IBOperID varchar(6),
    VipSDate datetime,
    VipEDate datetime,
    Password varchar(200)
);

IF OBJECT_ID(N't_customer', N'U') IS NULL CREATE TABLE t_customer (
    No int IDENTITY(1,1) PRIMARY KEY,
    OperID varchar(6),
    BOperID varchar(6),
    Property int,
    CustName varchar(60),
    Sex bit,
    Trait int,
    IdCard varchar(30),
    Phone1 varchar(30),
    Phone2 varchar(30),
    Mobile1 varchar(30),
    Mobile2 varchar(30),
    Birthday datetime,
    Age int,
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
    Moneys int,
    TradeNotes varchar(500),
    RegDate datetime,
    OpenDate datetime,
    IfTrade bit,
    IfVornex bit,
    TradeMethod int,
    Mo int,
    IfCapiManage bit,
    IfStock bit,
    MarketType int,
    qq varchar(50)
);

IF OBJECT_ID(N't_custtrace', N'U') IS NULL CREATE TABLE t_custtrace (
    No int IDENTITY(1,1) PRIMARY KEY,
    CustNo int,
    tracedate datetime,
    tracecont varchar(500)
);

IF OBJECT_ID(N't_expert', N'U') IS NULL CREATE TABLE t_expert (
    No int IDENTITY(1,1) PRIMARY KEY,
    operid varchar(6),
    DeptID varchar(4),
    ExpName varchar(60),
    Intro varchar(500),
    Sex bit,
    IdCard varchar(30),
    Phone1 varchar(30),
    Mobile1 varchar(30),
    Birthday datetime,
    Age int,
    Addr varchar(100),
    TradeMethod int,
    TradeGoods varchar(300),
    Photo varchar(200),
    RegDate datetime,
    Notes varchar(500),
    ExpCard varchar(30)
);

IF OBJECT_ID(N't_userrel', N'U') IS NULL CREATE TABLE t_userrel (
    expertid varchar(6),
    custid varchar(6),
    GetSms int
);

IF OBJECT_ID(N'T_SmsManage_Dept', N'U') IS NULL CREATE TABLE T_SmsManage_Dept (
    PID int IDENTITY(1,1) PRIMARY KEY,
    IDate datetime,
    IDeptID varchar(4),
    INums int,
    IRemark varchar(500)
);

IF OBJECT_ID(N'T_SmsManage_Operator', N'U') IS NULL CREATE TABLE T_SmsManage_Operator (
    PID int IDENTITY(1,1) PRIMARY KEY,
    IDate datetime,
    IOperID varchar(6),
    INums int,
    IRemark varchar(500)
);

IF OBJECT_ID(N't_login_log', N'U') IS NULL CREATE TABLE t_login_log (
    ID int IDENTITY(1,1) PRIMARY KEY,
    operid varchar(6),
    UpLoginDate datetime,
    DownLoginDate datetime,
    OnLineTimes int
);

IF OBJECT_ID(N'T_ChatRoom', N'U') IS NULL CREATE TABLE T_ChatRoom (
    RoomID int IDENTITY(1,1) PRIMARY KEY,
    RoomName varchar(50),
    UserID varchar(6),
    CreateTime varchar(50),
    SDate datetime,
    EDate datetime
);

IF OBJECT_ID(N't_goods', N'U') IS NULL CREATE TABLE t_goods (
    typeen varchar(20),
    type varchar(50),
    belong varchar(50)
);

IF OBJECT_ID(N'T_DeptService', N'U') IS NULL CREATE TABLE T_DeptService (
    DeptID varchar(4),
    Quotation varchar(200),
    Research varchar(200),
    Knowledge varchar(200),
    Activities varchar(200)
);

IF OBJECT_ID(N'T_PubType', N'U') IS NULL CREATE TABLE T_PubType (
    TypeID int PRIMARY KEY,
    TypeName varchar(50)
);

IF OBJECT_ID(N'T_Writer', N'U') IS NULL CREATE TABLE T_Writer (
    PID int IDENTITY(1,1) PRIMARY KEY,
    DeptID varchar(4),
    OperID varchar(6),
    PDate datetime,
    PCont varchar(3000),
    PGoodsType int,
    PType int REFERENCES T_PubType (TypeID)
);

-- The chat server's own tables (national text: messages carry any character).

-- Room state beyond T_ChatRoom: department, password, remark, notice and the two id lists.
IF OBJECT_ID(N'vx_room', N'U') IS NULL CREATE TABLE vx_room (
    RoomID int PRIMARY KEY REFERENCES T_ChatRoom (RoomID) ON DELETE CASCADE,
    DeptID nvarchar(4),
    RoomPwd nvarchar(50) NOT NULL DEFAULT '',
    Mark nvarchar(400) NOT NULL DEFAULT '',
    Notice nvarchar(max) NOT NULL DEFAULT '',
    AssistantList nvarchar(max) NOT NULL DEFAULT '',
    BackList nvarchar(max) NOT NULL DEFAULT '',
    WorkUser nvarchar(6) NOT NULL DEFAULT ''
);

-- Public messages (10006) and instructions (10007) replayed to whoever enters a room.
IF OBJECT_ID(N'vx_room_history', N'U') IS NULL CREATE TABLE vx_room_history (
    ID int IDENTITY(1,1) PRIMARY KEY,
    RoomID int NOT NULL,
    Code int NOT NULL,
    DeptID nvarchar(4),
    FromUser nvarchar(6),
    FromUserType int,
    FromNickName nvarchar(30),
    FromIBTeach bit,
    CreateDate nvarchar(20),
    Content nvarchar(max),
    Font nvarchar(max),
    ImgData nvarchar(max),
    HideStr nvarchar(max),
    Kuaixun nvarchar(50),
    GoodsType nvarchar(50)
);
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'vx_room_history_room') CREATE INDEX vx_room_history_room ON vx_room_history (RoomID, ID);

IF OBJECT_ID(N'vx_file_share', N'U') IS NULL CREATE TABLE vx_file_share (
    ID int IDENTITY(1,1) PRIMARY KEY,
    UserID nvarchar(6) NOT NULL,
    FileName nvarchar(260) NOT NULL,
    FileSize bigint NOT NULL DEFAULT 0,
    SaveName nvarchar(64) NOT NULL,
    Pwd nvarchar(50) NOT NULL DEFAULT '',
    Mark nvarchar(400) NOT NULL DEFAULT '',
    IsOk bit NOT NULL DEFAULT 0,
    Date nvarchar(20)
);
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'vx_file_share_user') CREATE INDEX vx_file_share_user ON vx_file_share (UserID);

-- Phone messages waiting for (or handed to) the gateway; State 0 queued, 1 sent, 2 failed.
IF OBJECT_ID(N'vx_sms_outbox', N'U') IS NULL CREATE TABLE vx_sms_outbox (
    ID int IDENTITY(1,1) PRIMARY KEY,
    FromUser nvarchar(6),
    PhoneNum nvarchar(20) NOT NULL,
    Content nvarchar(max) NOT NULL,
    IsOnTime bit NOT NULL DEFAULT 0,
    SendDate nvarchar(14),
    CreatedAt datetime,
    State int NOT NULL DEFAULT 0,
    DoneAt datetime
);

-- Replies from phones; Delivered once handed to the online addressee.
IF OBJECT_ID(N'vx_sms_inbox', N'U') IS NULL CREATE TABLE vx_sms_inbox (
    ID int IDENTITY(1,1) PRIMARY KEY,
    ToUser nvarchar(6) NOT NULL,
    PhoneNum nvarchar(20) NOT NULL,
    Content nvarchar(max) NOT NULL,
    ReceivedAt datetime,
    Delivered bit NOT NULL DEFAULT 0
);

IF OBJECT_ID(N'vx_oauth_token', N'U') IS NULL CREATE TABLE vx_oauth_token (
    UserID nvarchar(6) PRIMARY KEY,
    Token nvarchar(200) NOT NULL DEFAULT '',
    TokenSecret nvarchar(200) NOT NULL DEFAULT ''
);

-- Whether two comma-separated goods code lists share a code; one row per shared code.
IF OBJECT_ID(N'ufn_GetTradeGoods', N'IF') IS NULL EXEC(N'CREATE FUNCTION ufn_GetTradeGoods (@List1 varchar(300), @List2 varchar(300)) RETURNS TABLE AS RETURN (SELECT a.value AS Code FROM STRING_SPLIT(@List1, '','') a JOIN STRING_SPLIT(@List2, '','') b ON LTRIM(RTRIM(a.value)) = LTRIM(RTRIM(b.value)) WHERE LTRIM(RTRIM(a.value)) <> '''')');

IF OBJECT_ID(N'vx_schema_version', N'U') IS NULL CREATE TABLE vx_schema_version (
    Version int NOT NULL
);
