-- How the session writes numbers and dates as text.
SELECT to_char(1234.5, 'FM9G990D0') AS NUMERO, to_char('2033-11-22') AS DATA
