-- Slaughter-lot key set (2): lots deboned for the production tables of key set 1, and
-- lots dated on the programmed day of a table whose line has process type M.
-- Key set 1 is joined rather than tested with EXISTS so that the small key set drives the
-- search: grouping, DISTINCT and UNION leave each lot once either way.
-- Dates are compared as dates (see q_insereop).
-- The plant's tables are named through main, the schema that holds the run's snapshot.
DELETE FROM kerva.clausula_in WHERE chave = 2;
INSERT INTO kerva.clausula_in (chave, numero)
SELECT 2 AS chave, la.id_lote_abate AS numero
  FROM kerva.clausula_in c,
       main.ordem_producao o,
       main.pesagem_desossa p,
       main.lote_entrada l,
       main.quarteio q,
       main.registro_abate r,
       main.lote_abate la
 WHERE c.chave = 1
   AND c.numero = o.id_tabela_pcp
   AND o.id_ordem_producao = p.id_ordem_producao
   AND p.id_lote_entrada = l.id_lote_entrada
   AND q.id_lote_entrada = l.id_lote_entrada
   AND r.id_registro_abate = q.id_registro_abate
   AND la.id_lote_abate = r.id_lote_abate
 GROUP BY la.id_lote_abate
UNION
SELECT DISTINCT 2 AS chave, la.id_lote_abate AS numero
  FROM kerva.clausula_in c,
       main.tabela_pcp t,
       main.linha_producao lp,
       main.lote_abate la,
       main.ordem_compra_gado oc
 WHERE c.chave = 1
   AND c.numero = t.id_tabela_pcp
   AND oc.id_ordem_compra_gado = la.id_ordem_compra_gado
   AND oc.codigo_empresa = lp.codigo_empresa
   AND kerva_data(t.data_programacao, 'kerva_pcp.tabela_pcp.data_programacao', t.id_tabela_pcp) IS NOT NULL
   AND la.data >= date(t.data_programacao)
   AND la.data < date(t.data_programacao, '+1 day')
   AND kerva_data(la.data, 'kerva_pec.lote_abate.data', la.id_lote_abate)
       = kerva_data(t.data_programacao, 'kerva_pcp.tabela_pcp.data_programacao', t.id_tabela_pcp)
   AND t.id_linha_producao = lp.id_linha_producao
   AND lp.tipo_processo = 'M';
-- The slaughter records of these lots are read again for every product of the report:
-- the values compared there must fit their columns' declared types (see q_relatorio),
-- checked once here rather than once per product.
SELECT count(*)
  FROM kerva.clausula_in c,
     main.registro_abate r
 WHERE c.chave = 2
   AND r.id_lote_abate = c.numero
   AND ((r.id_destino_abate > -1e10 AND r.id_destino_abate < 1e10
         AND r.id_destino_abate = CAST(r.id_destino_abate AS INTEGER))
        OR r.id_destino_abate IS NULL
        OR kerva_tipo_invalido('kerva_pec.registro_abate.id_destino_abate', r.id_registro_abate,
                               r.id_destino_abate))
   AND ((r.procedencia_curral > -1e10 AND r.procedencia_curral < 1e10
         AND r.procedencia_curral = CAST(r.procedencia_curral AS INTEGER))
        OR r.procedencia_curral IS NULL
        OR kerva_tipo_invalido('kerva_pec.registro_abate.procedencia_curral', r.id_registro_abate,
                               r.procedencia_curral))
   AND ((r.procedencia_calha > -1e10 AND r.procedencia_calha < 1e10
         AND r.procedencia_calha = CAST(r.procedencia_calha AS INTEGER))
        OR r.procedencia_calha IS NULL
        OR kerva_tipo_invalido('kerva_pec.registro_abate.procedencia_calha', r.id_registro_abate,
                               r.procedencia_calha))
   AND ((r.procedencia_final > -1e10 AND r.procedencia_final < 1e10
         AND r.procedencia_final = CAST(r.procedencia_final AS INTEGER))
        OR r.procedencia_final IS NULL
        OR kerva_tipo_invalido('kerva_pec.registro_abate.procedencia_final', r.id_registro_abate,
                               r.procedencia_final))
   AND ((r.procedencia_camara > -1e10 AND r.procedencia_camara < 1e10
         AND r.procedencia_camara = CAST(r.procedencia_camara AS INTEGER))
        OR r.procedencia_camara IS NULL
        OR kerva_tipo_invalido('kerva_pec.registro_abate.procedencia_camara', r.id_registro_abate,
                               r.procedencia_camara));
