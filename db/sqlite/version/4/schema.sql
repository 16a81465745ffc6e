-- Version 4: indexes for the back office's customer search, follow-ups and login statistics.
-- ufn_GetTradeGoods is not stored in SQLite: every connection of the back office registers it.

CREATE INDEX IF NOT EXISTS ix_customer_boperid ON t_customer (BOperID, RegDate);
CREATE INDEX IF NOT EXISTS ix_custtrace_custno ON t_custtrace (CustNo, tracedate);
CREATE INDEX IF NOT EXISTS ix_login_log_operid ON t_login_log (operid, UpLoginDate);
CREATE INDEX IF NOT EXISTS ix_login_log_up ON t_login_log (UpLoginDate, operid);
CREATE INDEX IF NOT EXISTS ix_operator_dept ON t_operator (DeptID, OperID);
