-- Version 3: indexes for the contact lists handed out at every login (SQL Server).

IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N't_operator_dept_type') CREATE INDEX t_operator_dept_type ON t_operator (DeptID, Type, OperID);
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N't_operator_upoperid') CREATE INDEX t_operator_upoperid ON t_operator (UpOperID, DeptID, Type);
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N't_userrel_custid') CREATE INDEX t_userrel_custid ON t_userrel (custid, expertid);
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N't_userrel_expertid') CREATE INDEX t_userrel_expertid ON t_userrel (expertid, custid);
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N't_customer_operid') CREATE INDEX t_customer_operid ON t_customer (OperID);
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N't_customer_boperid') CREATE INDEX t_customer_boperid ON t_customer (BOperID);
