select KERVA.PKG_KERVA.Get_Empresa EMPRESA from dual
