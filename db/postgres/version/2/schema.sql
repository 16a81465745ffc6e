-- Version 2: the latest announcement of each department, handed to its users at login.
-- Kept in step with db/sqlite/version/2/schema.sql.

CREATE TABLE IF NOT EXISTS vx_dept_notice (
    DeptID citext PRIMARY KEY,
    Content text NOT NULL,
    SentBy varchar(6) NOT NULL DEFAULT '',
    SentAt timestamp
);
