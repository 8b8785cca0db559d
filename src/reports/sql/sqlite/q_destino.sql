-- Destination list of the parameter form.
SELECT /*PRG# 8469*/ d.id_destino_abate AS ID_DESTINO_ABATE,
       ifnull(d.descricao, '') || '  (' || d.id_destino_abate || ')' AS DESCRICAO,
       d.sigla AS SIGLA
  FROM main.destino_abate d
 WHERE d.tipo_destino = 'D'
   -- The texts shown must be texts (see q_relatorio).
   AND (d.descricao < x'' OR d.descricao IS NULL
        OR kerva_tipo_invalido('kerva_pec.destino_abate.descricao', d.id_destino_abate, d.descricao))
   AND (d.sigla < x'' OR d.sigla IS NULL
        OR kerva_tipo_invalido('kerva_pec.destino_abate.sigla', d.id_destino_abate, d.sigla))
 ORDER BY d.descricao NULLS LAST
