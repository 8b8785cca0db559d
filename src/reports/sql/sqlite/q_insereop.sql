-- Production-table key set (1): the production tables behind the chosen orders.
-- "x IS NOT NULL AND (:x = 0 OR x = :x)" is decode(:x, 0, x, :x) in a form the planner can use.
-- The plant's tables are named through main, the schema that holds the run's snapshot.
-- Dates are compared as dates: an invoice stored as 'YYYY-MM-DD' is the same day as one
-- stored with its time; the range on the stored text keeps the index in use, kerva_data
-- (which refuses a value that is no date) compares the candidates exactly.
DELETE FROM kerva.clausula_in WHERE chave = 1;
INSERT INTO kerva.clausula_in (chave, numero)
SELECT DISTINCT 1, t.id_tabela_pcp
  FROM main.pedido p,
       main.item_pedido ip,
       main.ordem_venda ov,
       main.destino_abate d,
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
   AND kerva_data(p.data_faturamento, 'kerva_ven.pedido.data_faturamento', p.sequencial_pedido) = datetime(:data)
   AND p.sequencial_pedido IS NOT NULL
   AND (:sequencial_pedido = 0 OR p.sequencial_pedido = :sequencial_pedido)
   AND ov.id_destino_abate IS NOT NULL
   AND (:id_destino_abate = 0 OR ov.id_destino_abate = :id_destino_abate);
