-- Version 2: the latest announcement of each department, handed to its users at login.
-- Kept in step with db/sqlite/version/2/schema.sql.

IF OBJECT_ID(N'vx_dept_notice', N'U') IS NULL CREATE TABLE vx_dept_notice (
    DeptID varchar(4) PRIMARY KEY,
    Content nvarchar(max) NOT NULL,
    SentBy nvarchar(6) NOT NULL DEFAULT '',
    SentAt datetime
);
