select kerva_set_role('%1')
