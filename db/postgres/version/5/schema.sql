-- Version 5: shared files' passwords are stored as salted hashes, longer than the passwords were.
-- Kept in step with db/sqlite/version/5/schema.sql.

ALTER TABLE vx_file_share ALTER COLUMN Pwd TYPE varchar(200);
