select kerva_get_empresa() EMPRESA
