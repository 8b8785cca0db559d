select kerva_set_nls_parameters()
