select to_char(1234.5, 'FM9G990D0') numero, to_char(date '2033-11-22') data from dual
