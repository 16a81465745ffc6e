-- Version 4: the goods test of the customer and expert searches, and indexes for the customer
-- search, follow-ups and login statistics. Kept in step with db/sqlite/version/4/schema.sql.

-- ufn_GetTradeGoods(goods, chosen): one row per code of the comma list `chosen` that the comma
-- list `goods` holds (blanks ignored); no row when they share none.
IF OBJECT_ID(N'dbo.ufn_GetTradeGoods') IS NOT NULL DROP FUNCTION dbo.ufn_GetTradeGoods;

CREATE FUNCTION dbo.ufn_GetTradeGoods (@Goods varchar(300), @Chosen varchar(300))
RETURNS TABLE AS RETURN
WITH digits (d) AS (
    SELECT d FROM (VALUES (0), (1), (2), (3), (4), (5), (6), (7), (8), (9)) AS v (d)
), positions (i) AS (
    SELECT a.d * 100 + b.d * 10 + c.d + 1 FROM digits a CROSS JOIN digits b CROSS JOIN digits c
), lists (chosen, goods) AS (
    SELECT REPLACE(ISNULL(@Chosen, ''), ' ', ''), ',' + REPLACE(ISNULL(@Goods, ''), ' ', '') + ','
), codes (code, goods) AS (
    SELECT SUBSTRING(l.chosen, p.i, CHARINDEX(',', l.chosen + ',', p.i) - p.i), l.goods
    FROM lists l JOIN positions p ON p.i <= LEN(l.chosen)
    WHERE p.i = 1 OR SUBSTRING(l.chosen, p.i - 1, 1) = ','
)
SELECT code FROM codes WHERE code <> '' AND CHARINDEX(',' + code + ',', goods) > 0;

IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'ix_customer_boperid') CREATE INDEX ix_customer_boperid ON t_customer (BOperID, RegDate);
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'ix_custtrace_custno') CREATE INDEX ix_custtrace_custno ON t_custtrace (CustNo, tracedate);
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'ix_login_log_operid') CREATE INDEX ix_login_log_operid ON t_login_log (operid, UpLoginDate);
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'ix_login_log_up') CREATE INDEX ix_login_log_up ON t_login_log (UpLoginDate, operid);
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'ix_operator_dept') CREATE INDEX ix_operator_dept ON t_operator (DeptID, OperID);
