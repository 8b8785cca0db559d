select 'oracle' from dual
