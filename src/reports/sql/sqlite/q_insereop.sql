-- Production-table key set (1): the production tables behind the chosen orders.
-- "x IS NOT NULL AND (:x = 0 OR x = :x)" is decode(:x, 0, x, :x) in a form the planner can use.
DELETE FROM kerva.clausula_in WHERE chave = 1;
INSERT INTO kerva.clausula_in (chave, numero)
SELECT DISTINCT 1, t.id_tabela_pcp
  FROM kerva_ven.pedido p,
       kerva_ven.item_pedido ip,
       kerva_ven.ordem_venda ov,
       kerva_pec.destino_abate d,
       kerva_ven.item_pedido_lote ipl,
       kerva_pcp.lote_entrada l,
       kerva_pcp.tabela_pcp t
 WHERE d.id_destino_abate = ov.id_destino_abate
   AND ov.id_ordem_venda = ip.id_ordem_venda
   AND p.sequencial_pedido = ip.sequencial_pedido
   AND ip.sequencial_item_pedido = ipl.sequencial_item_pedido
   AND l.id_item_pedido_lote = ipl.id_item_pedido_lote
   AND l.id_tabela_pcp = t.id_tabela_pcp
   AND p.codigo_empresa = :codigo_empresa
   AND p.data_faturamento = :data
   AND p.sequencial_pedido IS NOT NULL
   AND (:sequencial_pedido = 0 OR p.sequencial_pedido = :sequencial_pedido)
   AND ov.id_destino_abate IS NOT NULL
   AND (:id_destino_abate = 0 OR ov.id_destino_abate = :id_destino_abate);
