select kerva_sysdate() "Data"
