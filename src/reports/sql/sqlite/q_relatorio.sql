-- Report rows: one per product and order, with the product's totals over all its orders.
-- Weights are summed in whole grams so that totals are exact, as with decimal numbers.
-- Each value the report shows or sums must fit its column's declared type, as Oracle
-- would have it: "x between the type's bounds (and whole) OR x IS NULL OR
-- kerva_tipo_invalido(...)" lets it through or fails the run naming the table, the
-- column and the row's key (a blob in a text column: "x < x''" fails). Keys and filters
-- are left to the joins, which keep their indexes.
-- Dates are compared as dates (see q_insereop).
-- The plant's tables are named through main, the schema that holds the run's snapshot.
SELECT v.sequencial_produto AS AGRUPAMENTO,
       v.estabelecimento AS ESTABELECIMENTO,
       v.localizacao AS LOCALIZACAO,
       v.sif AS SIF,
       v.sequencial_pedido AS SEQUENCIAL_PEDIDO,
       v.sequencial_produto AS SEQUENCIAL_PRODUTO,
       v.codigo_produto AS CODIGO_PRODUTO,
       v.descricao_produto AS DESCRICAO_PRODUTO,
       v.especie_volume AS ESPECIE_VOLUME,
       v.descricao_destino AS DESCRICAO_DESTINO,
       v.quantidade_caixa AS QUANTIDADE_CAIXA,
       v.quantidade_caixa_total AS QUANTIDADE_CAIXA_TOTAL,
       v.peso_g / 1000.0 AS PESO,
       v.peso_total_g / 1000.0 AS PESO_TOTAL,
       v.descricao_destino AS TITULO_RELATORIO,
       kerva_user() AS USUARIO
  FROM (SELECT emp.razao_social AS estabelecimento,
               ifnull(emp.cidade, '') || '-' || ifnull(emp.uf, '') AS localizacao,
               'SIF ' || ifnull(emp.sif, '') AS sif,
               g.sequencial_pedido,
               g.sequencial_produto,
               pr.codigo_produto,
               pr.descricao AS descricao_produto,
               pr.especie_volume,
               g.descricao_destino,
               g.quantidade_caixa,
               sum(g.quantidade_caixa) OVER (PARTITION BY g.sequencial_produto) AS quantidade_caixa_total,
               g.peso_g,
               sum(g.peso_g) OVER (PARTITION BY g.sequencial_produto) AS peso_total_g
          -- Boxes are counted per order, product and destination name first: product and
          -- company columns follow from their keys, so they need not widen the grouping.
          FROM (SELECT p.codigo_empresa,
                       p.sequencial_pedido,
                       ipl.sequencial_produto,
                       d.descricao AS descricao_destino,
                       count(1) AS quantidade_caixa,
                       sum(CAST(round(ipl.peso * 1000) AS INTEGER)) AS peso_g
                  FROM main.ordem_venda ov,
                       main.destino_abate d,
                       main.pedido p,
                       main.item_pedido ip,
                       main.item_pedido_lote ipl,
                       main.lote_entrada l,
                       main.tabela_pcp t
                 WHERE d.id_destino_abate = ov.id_destino_abate
                   AND ov.id_ordem_venda = ip.id_ordem_venda
                   AND p.sequencial_pedido = ip.sequencial_pedido
                   AND ip.sequencial_item_pedido = ipl.sequencial_item_pedido
                   AND l.id_item_pedido_lote = ipl.id_item_pedido_lote
                   AND l.id_tabela_pcp = t.id_tabela_pcp
                   AND p.codigo_empresa = :codigo_empresa
                   AND p.data_faturamento >= date(:data)
                   AND p.data_faturamento < date(:data, '+1 day')
                   AND kerva_data(p.data_faturamento, 'kerva_ven.pedido.data_faturamento',
                                  p.sequencial_pedido) = datetime(:data)
                   AND p.sequencial_pedido IS NOT NULL
                   AND (:sequencial_pedido = 0 OR p.sequencial_pedido = :sequencial_pedido)
                   AND ov.id_destino_abate IS NOT NULL
                   AND (:id_destino_abate = 0 OR ov.id_destino_abate = :id_destino_abate)
                   AND EXISTS (SELECT 1 FROM kerva.clausula_in c
                                WHERE c.chave = 1 AND c.numero = t.id_tabela_pcp)
                   AND ((ipl.peso > -1e9 AND ipl.peso < 1e9) OR ipl.peso IS NULL
                        OR kerva_tipo_invalido('kerva_ven.item_pedido_lote.peso',
                                               ipl.id_item_pedido_lote, ipl.peso))
                   AND ((ipl.sequencial_produto > -1e10 AND ipl.sequencial_produto < 1e10
                         AND ipl.sequencial_produto = CAST(ipl.sequencial_produto AS INTEGER))
                        OR ipl.sequencial_produto IS NULL
                        OR kerva_tipo_invalido('kerva_ven.item_pedido_lote.sequencial_produto',
                                               ipl.id_item_pedido_lote, ipl.sequencial_produto))
                   AND (d.descricao < x'' OR d.descricao IS NULL
                        OR kerva_tipo_invalido('kerva_pec.destino_abate.descricao',
                                               d.id_destino_abate, d.descricao))
                 GROUP BY p.codigo_empresa, p.sequencial_pedido, ipl.sequencial_produto, d.descricao) g,
               main.produto pr,
               main.empresa emp
         WHERE pr.sequencial_produto = g.sequencial_produto
           AND emp.codigo_empresa = g.codigo_empresa
           AND ((pr.codigo_produto > -1e10 AND pr.codigo_produto < 1e10
                 AND pr.codigo_produto = CAST(pr.codigo_produto AS INTEGER))
                OR pr.codigo_produto IS NULL
                OR kerva_tipo_invalido('kerva_ven.produto.codigo_produto', pr.sequencial_produto,
                                       pr.codigo_produto))
           AND (pr.descricao < x'' OR pr.descricao IS NULL
                OR kerva_tipo_invalido('kerva_ven.produto.descricao', pr.sequencial_produto,
                                       pr.descricao))
           AND (pr.especie_volume < x'' OR pr.especie_volume IS NULL
                OR kerva_tipo_invalido('kerva_ven.produto.especie_volume', pr.sequencial_produto,
                                       pr.especie_volume))
           AND (emp.razao_social < x'' OR emp.razao_social IS NULL
                OR kerva_tipo_invalido('kerva_fis.empresa.razao_social', emp.codigo_empresa,
                                       emp.razao_social))
           AND (emp.cidade < x'' OR emp.cidade IS NULL
                OR kerva_tipo_invalido('kerva_fis.empresa.cidade', emp.codigo_empresa, emp.cidade))
           AND (emp.uf < x'' OR emp.uf IS NULL
                OR kerva_tipo_invalido('kerva_fis.empresa.uf', emp.codigo_empresa, emp.uf))
           AND ((emp.sif > -1e6 AND emp.sif < 1e6 AND emp.sif = CAST(emp.sif AS INTEGER))
                OR emp.sif IS NULL
                OR kerva_tipo_invalido('kerva_fis.empresa.sif', emp.codigo_empresa, emp.sif))) v
 ORDER BY v.descricao_produto NULLS LAST, v.sequencial_pedido NULLS LAST
