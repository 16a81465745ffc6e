-- Version 3: indexes for the contact lists handed out at every login (SQLite).

CREATE INDEX IF NOT EXISTS t_operator_dept_type ON t_operator (DeptID, Type, OperID);
CREATE INDEX IF NOT EXISTS t_operator_upoperid ON t_operator (UpOperID, DeptID, Type);
CREATE INDEX IF NOT EXISTS t_userrel_custid ON t_userrel (custid, expertid);
CREATE INDEX IF NOT EXISTS t_userrel_expertid ON t_userrel (expertid, custid);
CREATE INDEX IF NOT EXISTS t_customer_operid ON t_customer (OperID);
CREATE INDEX IF NOT EXISTS t_customer_boperid ON t_customer (BOperID);
