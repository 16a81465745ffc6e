-- Version 4: the goods test of the customer and expert searches, and indexes for the customer
-- search, follow-ups and login statistics (PostgreSQL). Kept in step with
-- db/sqlite/version/4/schema.sql.

-- ufn_GetTradeGoods(goods, chosen): how many codes of the comma list `chosen` the comma list
-- `goods` holds (blanks around codes ignored, letters compared without regard to case); 0 when
-- either is null.
CREATE OR REPLACE FUNCTION ufn_GetTradeGoods(goods text, chosen text) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN (SELECT count(*)::integer FROM unnest(string_to_array(chosen, ',')) AS c (code)
        WHERE btrim(c.code) <> ''
          AND lower(btrim(c.code)) IN (SELECT lower(btrim(g.code))
                                       FROM unnest(string_to_array(goods, ',')) AS g (code)));

CREATE INDEX IF NOT EXISTS ix_customer_boperid ON t_customer (BOperID, RegDate);
CREATE INDEX IF NOT EXISTS ix_custtrace_custno ON t_custtrace (CustNo, tracedate);
CREATE INDEX IF NOT EXISTS ix_login_log_operid ON t_login_log (operid, UpLoginDate);
CREATE INDEX IF NOT EXISTS ix_login_log_up ON t_login_log (UpLoginDate, operid);
CREATE INDEX IF NOT EXISTS ix_operator_dept ON t_operator (DeptID, OperID);
