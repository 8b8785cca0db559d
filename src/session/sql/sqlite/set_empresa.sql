select kerva_set_empresa(:empresa)
