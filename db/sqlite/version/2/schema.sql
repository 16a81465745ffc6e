-- Version 2: the latest announcement of each department, handed to its users at login.

CREATE TABLE IF NOT EXISTS vx_dept_notice (
    DeptID varchar(4) COLLATE NOCASE PRIMARY KEY,
    Content text NOT NULL,
    SentBy varchar(6) NOT NULL DEFAULT '',
    SentAt datetime
);
