-- Traceability records of one product: slaughter-side types 1-4 from key set 2, the
-- product's deboning (5), shipping (6) and stock left (7) from key set 1.
-- Every group is kept (UNION ALL) and summed by the outer aggregation, so groups of one
-- type that share all columns are all counted. Weights are summed in whole grams so that
-- "stock left" is exactly zero when everything was shipped.
-- The plant's tables are named through main, the schema that holds the run's snapshot.
WITH
-- Slaughter records per day and company, with the four pairwise comparisons counted once
-- for all slaughter-side types: the outer sums make the finer grouping unnecessary.
-- The values compared were checked against their columns' declared types when key set 2
-- was filled (q_insereregistroabate). The day is read as a date once per group of equal
-- stored texts, and groups of the same day ('YYYY-MM-DD' and 'YYYY-MM-DD 00:00:00')
-- become one.
abate_texto AS MATERIALIZED (
  SELECT r.data_abate,
         emp.codigo_empresa,
         emp.sif,
         count(*) AS registros,
         sum(CASE WHEN r.id_destino_abate = r.procedencia_calha THEN 1 ELSE 0 END) AS destino_calha,
         sum(CASE WHEN r.procedencia_curral = r.procedencia_calha THEN 1 ELSE 0 END) AS curral_calha,
         sum(CASE WHEN r.procedencia_calha = r.procedencia_final THEN 1 ELSE 0 END) AS calha_final,
         sum(CASE WHEN r.procedencia_final = r.procedencia_camara THEN 1 ELSE 0 END) AS final_camara
    FROM kerva.clausula_in c,
         main.registro_abate r,
         main.lote_abate la,
         main.empresa emp
   WHERE c.chave = 2
     AND r.id_lote_abate = c.numero
     AND la.id_lote_abate = r.id_lote_abate
     AND emp.codigo_empresa = r.codigo_empresa
   GROUP BY r.data_abate, emp.codigo_empresa, emp.sif
),
abate AS MATERIALIZED (
  SELECT a.data_abate,
         a.codigo_empresa,
         formata_cod_rastreabilidade(a.codigo_empresa, a.sif, a.data_abate) AS codigo,
         sum(a.registros) AS registros,
         sum(a.destino_calha) AS destino_calha,
         sum(a.curral_calha) AS curral_calha,
         sum(a.calha_final) AS calha_final,
         sum(a.final_camara) AS final_camara
    FROM (SELECT kerva_data(t.data_abate, 'kerva_pec.registro_abate.data_abate', NULL) AS data_abate,
                 t.codigo_empresa, t.sif, t.registros, t.destino_calha, t.curral_calha,
                 t.calha_final, t.final_camara
            FROM abate_texto t
           WHERE ((t.sif > -1e6 AND t.sif < 1e6 AND t.sif = CAST(t.sif AS INTEGER))
                  OR t.sif IS NULL
                  OR kerva_tipo_invalido('kerva_fis.empresa.sif', t.codigo_empresa, t.sif))
             AND ((t.codigo_empresa > -1e4 AND t.codigo_empresa < 1e4
                   AND t.codigo_empresa = CAST(t.codigo_empresa AS INTEGER))
                  OR kerva_tipo_invalido('kerva_fis.empresa.codigo_empresa', t.codigo_empresa,
                                         t.codigo_empresa))) a
   GROUP BY a.data_abate, a.codigo_empresa, a.sif
),
-- Type 2 joins every plant-parameter row of the company, so each record counts once per row.
parametros AS MATERIALIZED (
  SELECT par.codigo_empresa, count(*) AS linhas
    FROM main.parametros par
   GROUP BY par.codigo_empresa
),
-- Entry lots of the product per slaughter day, code and print time (kept as a date for
-- the stock join): first per stored text, then per date.
desossa_texto AS MATERIALIZED (
  SELECT it.data_abate,
         it.rastreabilidade,
         l.data_impressa,
         count(*) AS volumes,
         ifnull(sum(CAST(round(l.peso * 1000) AS INTEGER)), 0) AS peso_g
    FROM main.lote_entrada l,
         main.item_tabela_pcp it,
         kerva.clausula_in c
   WHERE l.sequencial_produto = :sequencial_produto
     AND l.id_item_tabela_pcp = it.id_item_tabela_pcp
     AND it.id_tabela_pcp = c.numero
     AND c.chave = 1
     AND ((l.peso > -1e9 AND l.peso < 1e9) OR l.peso IS NULL
          OR kerva_tipo_invalido('kerva_pcp.lote_entrada.peso', l.id_lote_entrada, l.peso))
   GROUP BY it.data_abate, it.rastreabilidade, l.data_impressa
),
-- The same, for entry lots allocated to any order item.
expedicao_texto AS MATERIALIZED (
  SELECT it.data_abate,
         it.rastreabilidade,
         l.data_impressa,
         count(*) AS volumes,
         ifnull(sum(CAST(round(l.peso * 1000) AS INTEGER)), 0) AS peso_g
    FROM main.lote_entrada l,
         main.item_tabela_pcp it,
         main.item_pedido_lote ipl,
         kerva.clausula_in c
   WHERE l.sequencial_produto = :sequencial_produto
     AND ipl.id_item_pedido_lote = l.id_item_pedido_lote
     AND l.id_tabela_pcp = it.id_tabela_pcp
     AND l.id_item_tabela_pcp = it.id_item_tabela_pcp
     AND it.id_tabela_pcp = c.numero
     AND c.chave = 1
     AND ((l.peso > -1e9 AND l.peso < 1e9) OR l.peso IS NULL
          OR kerva_tipo_invalido('kerva_pcp.lote_entrada.peso', l.id_lote_entrada, l.peso))
   GROUP BY it.data_abate, it.rastreabilidade, l.data_impressa
),
desossa AS MATERIALIZED (
  SELECT datetime(x.data_abate, '-1 day') AS revisao_registro,
         x.rastreabilidade,
         x.data_impressa,
         sum(x.volumes) AS volumes,
         sum(x.peso_g) AS peso_g
    FROM (SELECT kerva_data(t.data_abate, 'kerva_pcp.item_tabela_pcp.data_abate', NULL) AS data_abate,
                 t.rastreabilidade,
                 kerva_data(t.data_impressa, 'kerva_pcp.lote_entrada.data_impressa', NULL) AS data_impressa,
                 t.volumes, t.peso_g
            FROM desossa_texto t
           WHERE t.rastreabilidade < x'' OR t.rastreabilidade IS NULL
              OR kerva_tipo_invalido('kerva_pcp.item_tabela_pcp.rastreabilidade', NULL,
                                     t.rastreabilidade)) x
   GROUP BY x.data_abate, x.rastreabilidade, x.data_impressa
),
expedicao AS MATERIALIZED (
  SELECT datetime(x.data_abate, '-1 day') AS revisao_registro,
         x.rastreabilidade,
         x.data_impressa,
         sum(x.volumes) AS volumes,
         sum(x.peso_g) AS peso_g
    FROM (SELECT kerva_data(t.data_abate, 'kerva_pcp.item_tabela_pcp.data_abate', NULL) AS data_abate,
                 t.rastreabilidade,
                 kerva_data(t.data_impressa, 'kerva_pcp.lote_entrada.data_impressa', NULL) AS data_impressa,
                 t.volumes, t.peso_g
            FROM expedicao_texto t
           WHERE t.rastreabilidade < x'' OR t.rastreabilidade IS NULL
              OR kerva_tipo_invalido('kerva_pcp.item_tabela_pcp.rastreabilidade', NULL,
                                     t.rastreabilidade)) x
   GROUP BY x.data_abate, x.rastreabilidade, x.data_impressa
),
rel AS (
  SELECT 1 AS tipo_relatorio, 'Escala Abate' AS descricao_tipo,
         datetime(a.data_abate, '-1 day') AS revisao_registro, a.codigo AS codigo_rastreabilidade,
         '-' AS data_producao, 0 AS volumes, 0 AS peso_g,
         a.registros - a.destino_calha AS habilitado, a.destino_calha AS nao_habilitado
    FROM abate a
  UNION ALL
  SELECT 2, 'Calha de Sangria',
         datetime(a.data_abate, '-1 day'), a.codigo,
         '-', 0, 0,
         a.curral_calha * par.linhas, (a.registros - a.curral_calha) * par.linhas
    FROM abate a, parametros par
   WHERE par.codigo_empresa = a.codigo_empresa
  UNION ALL
  SELECT 3, 'Síntese do Abate',
         datetime(a.data_abate, '-1 day'), a.codigo,
         '-', 0, 0,
         a.calha_final, a.registros - a.calha_final
    FROM abate a
  UNION ALL
  SELECT 4, 'Verificação de PH' || char(13) || 'PSO/PHS',
         datetime(a.data_abate, '-1 day'), a.codigo,
         '-', 0, 0,
         a.final_camara, a.registros - a.final_camara
    FROM abate a
  UNION ALL
  SELECT 5, 'Síntese de Desossa' || char(13) || '(Produção)',
         d.revisao_registro, d.rastreabilidade,
         to_char(d.data_impressa), d.volumes, d.peso_g,
         0, 0
    FROM desossa d
  UNION ALL
  SELECT 6, 'Conferência de ' || char(13) || 'Expedição',
         e.revisao_registro, e.rastreabilidade,
         to_char(e.data_impressa), e.volumes, e.peso_g,
         0, 0
    FROM expedicao e
  UNION ALL
  -- Stock left: deboning minus shipping, only where both sides have the same group.
  SELECT 7, 'Estoque de Produção',
         d.revisao_registro, d.rastreabilidade,
         to_char(d.data_impressa), d.volumes - e.volumes, d.peso_g - e.peso_g,
         0, 0
    FROM desossa d, expedicao e
   WHERE d.revisao_registro = e.revisao_registro
     AND d.rastreabilidade = e.rastreabilidade
     AND d.data_impressa = e.data_impressa
)
SELECT rel.tipo_relatorio AS TIPO_RELATORIO,
       rel.descricao_tipo AS DESCRICAO_TIPO,
       rel.revisao_registro AS REVISAO_REGISTRO,
       rel.codigo_rastreabilidade AS CODIGO_RASTREABILIDADE,
       rel.data_producao AS DATA_PRODUCAO,
       to_char(sum(rel.volumes)) AS VOLUMES,
       CASE WHEN sum(rel.peso_g) = 0 THEN '-'
            ELSE to_char(sum(rel.peso_g) / 1000.0, 'FM999G999G999G990D990') END AS PESO_LIQUIDO,
       CASE WHEN sum(rel.habilitado) = 0 THEN '-'
            ELSE to_char(sum(rel.habilitado)) END AS HABILITADO,
       CASE WHEN sum(rel.nao_habilitado) = 0 THEN '-'
            ELSE to_char(sum(rel.nao_habilitado)) END AS NAO_HABILITADO
  FROM rel
 GROUP BY rel.tipo_relatorio,
          rel.descricao_tipo,
          rel.revisao_registro,
          rel.codigo_rastreabilidade,
          rel.data_producao
 ORDER BY rel.tipo_relatorio,
          rel.revisao_registro NULLS LAST,
          rel.data_producao NULLS LAST,
          rel.codigo_rastreabilidade NULLS LAST
